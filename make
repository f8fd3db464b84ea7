#!/bin/sh
# ./make TARGET (run, test, dist, screenshots, ...): installs what the builds need, make
# included, then runs that make target. Works on a bare Debian 12 machine as root.
set -eu
cd "$(dirname "$0")"
tools/setup.sh
exec make "$@"
