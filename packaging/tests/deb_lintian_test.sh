#!/usr/bin/env bash
# lintian on the .deb: no errors and no hardening tags. Other warnings are printed, not failed on. To
# show that the checks can fail, the same package without its copyright file and with an unhardened
# program must draw an error and a hardening tag.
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

# The programs are built hardened as Debian builds its own (fortified calls, stack protector, full RELRO
# with immediate binding, PIE): no hardening tag at all, informational ones included.
hardening_of() {
    lintian --no-cfg --fail-on none --display-info "$1" 2>&1 | grep 'hardening-' || true
}
hardening=$(hardening_of "$deb")
if [ -n "$hardening" ]; then
    echo "$hardening"
    echo "FAIL: lintian reports programs built without hardening"; exit 1
fi

dpkg-deb -R "$deb" "$work/tree"
rm "$work/tree/usr/share/doc/orvane-monetization/copyright"
# A program built without hardening in place of orvane-session: the hardening check must see it.
if command -v cc >/dev/null; then
    printf '#include <stdio.h>\n#include <string.h>\nint main(int c, char** v) { char b[16]; strcpy(b, v[0]); puts(b); return c; }\n' \
        > "$work/plain.c"
    cc -O2 -U_FORTIFY_SOURCE -fno-stack-protector -no-pie -Wl,-z,norelro -o "$work/tree/usr/bin/orvane-session" "$work/plain.c"
    strip "$work/tree/usr/bin/orvane-session"
fi
dpkg-deb --root-owner-group -b "$work/tree" "$work/broken.deb" >/dev/null
if ! errors_of "$work/broken.deb" | grep -q '^E: .*no-copyright-file'; then
    echo "FAIL: lintian did not report the missing copyright file; the check cannot see errors"; exit 1
fi
if command -v cc >/dev/null && [ -z "$(hardening_of "$work/broken.deb")" ]; then
    echo "FAIL: lintian did not report an unhardened program; the hardening check cannot see one"; exit 1
fi
echo "ok: no lintian errors, no hardening tags"
