#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop needs to find the program.
set -euo pipefail
build="$1"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Only the desktop program and its integration files.
cmake --install "$build" --prefix "$stage/usr" --component desktop >/dev/null
fail=0
for f in bin/orvane_monetization \
         share/applications/orvane-monetization.desktop \
         share/icons/hicolor/32x32/apps/orvane-monetization.png \
         share/icons/hicolor/128x128/apps/orvane-monetization.png \
         share/icons/hicolor/256x256/apps/orvane-monetization.png \
         share/icons/hicolor/scalable/apps/orvane-monetization.svg; do
    if [ -e "$stage/usr/$f" ]; then echo "ok: $f"; else echo "MISSING: $f"; fail=1; fi
done
desktop="$stage/usr/share/applications/orvane-monetization.desktop"
grep -qx 'MimeType=x-scheme-handler/orvane-monetization;' "$desktop" || { echo "no scheme handler in $desktop"; fail=1; }
grep -q '^Exec=orvane_monetization %u$' "$desktop" || { echo "Exec does not take the URL"; fail=1; }
exit $fail
