#!/bin/sh
# Installs what the builds and tests need on Debian 12; does nothing when all of it is there.
set -eu
packages="cmake make g++ libgtest-dev googletest libfreeimage-dev clang libclang-rt-14-dev
 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
 wine wine32:i386 xvfb xauth xdotool x11-apps imagemagick xserver-xephyr libxinerama1:i386
 nsis"
missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in *"install ok installed"*) ;; *) missing="$missing $p" ;; esac
done
# Node.js may come from elsewhere than Debian; any npm serves.
command -v npm >/dev/null 2>&1 || missing="$missing npm"
[ -z "$missing" ] && exit 0
echo "setup: installing$missing"
as_root=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "setup: run as root (or install sudo) to install:$missing" >&2; exit 1; }
    as_root=sudo
fi
case " $(dpkg --print-foreign-architectures | tr '\n' ' ') " in
    *" i386 "*) ;;
    *) $as_root dpkg --add-architecture i386 ;;
esac
$as_root apt-get update -q
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
