#!/bin/sh
# Runs a command in a network namespace of its own with only loopback, up. Every end-to-end file that
# needs the stand-in server on the port the UI is built for (4200) can then have that port to itself, so
# such files run side by side instead of taking turns. As root a bare network namespace will do; a normal
# user gets one inside a user namespace of its own (mapped to itself).
#
#   e2e/tools/own_network.sh COMMAND [ARG...]
set -eu
if [ "$(id -u)" -eq 0 ]; then
    userns=""
else
    userns="--user --map-current-user"
fi
# shellcheck disable=SC2086 # $userns is a list of options or nothing
exec unshare $userns --net -- sh -c 'ip link set lo up && exec "$@"' own_network "$@"
