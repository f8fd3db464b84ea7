#!/bin/sh
# Installs what the builds and tests need on Debian 12; does nothing when all of it is there.
# fonts-wine and the German locale are for the README's pictures: Wine's own controls as a German
# Windows draws them (make screenshots).
set -eu
packages="cmake make g++ libgtest-dev googletest libfreeimage-dev clang clang-format libclang-rt-14-dev
 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
 wine wine32:i386 xvfb xauth xdotool x11-apps imagemagick xserver-xephyr libxinerama1:i386
 nsis fonts-wine locales"
locale=de_DE.UTF-8
missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in *"install ok installed"*) ;; *) missing="$missing $p" ;; esac
done
# Node.js may come from elsewhere than Debian; any npm serves.
command -v npm >/dev/null 2>&1 || missing="$missing npm"
has_locale() { locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\{0,1\}8'; }
if [ -z "$missing" ] && has_locale; then exit 0; fi
as_root=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "setup: run as root (or install sudo) to install:$missing $locale" >&2; exit 1; }
    as_root=sudo
fi
if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    case " $(dpkg --print-foreign-architectures | tr '\n' ' ') " in
        *" i386 "*) ;;
        *) $as_root dpkg --add-architecture i386 ;;
    esac
    $as_root apt-get update -q
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
fi
if ! has_locale; then
    # Named in locale.gen, so that the locales package's own regeneration keeps it.
    echo "setup: generating the locale $locale"
    if grep -q "^# *$locale UTF-8" /etc/locale.gen 2>/dev/null; then
        $as_root sed -i "s/^# *$locale UTF-8/$locale UTF-8/" /etc/locale.gen
    elif ! grep -q "^$locale UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "$locale UTF-8" | $as_root tee -a /etc/locale.gen >/dev/null
    fi
    $as_root locale-gen >/dev/null
fi
