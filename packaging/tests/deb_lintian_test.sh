#!/usr/bin/env bash
# lintian on the .deb: no errors. Warnings are printed, not failed on. To show that the check can fail,
# the same package without its copyright file must draw an error.
#
#   deb_lintian_test.sh DEB
set -euo pipefail
deb=$(realpath "$1")
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed (scripts/bootstrap installs it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

errors_of() {  # prints lintian's tags for the package; the exit status says nothing, the E: lines do
    lintian --no-cfg --fail-on none "$1" 2>&1 | grep -v 'running with root privileges' || true
}

report=$(errors_of "$deb")
[ -z "$report" ] || echo "$report"
if grep -q '^E: ' <<<"$report"; then
    echo "FAIL: lintian reports errors"; exit 1
fi

dpkg-deb -R "$deb" "$work/tree"
rm "$work/tree/usr/share/doc/orvane-monetization/copyright"
dpkg-deb --root-owner-group -b "$work/tree" "$work/broken.deb" >/dev/null
if ! errors_of "$work/broken.deb" | grep -q '^E: .*no-copyright-file'; then
    echo "FAIL: lintian did not report the missing copyright file; the check cannot see errors"; exit 1
fi
echo "ok: no lintian errors"
