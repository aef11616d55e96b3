#!/usr/bin/env bash
# The contents check must refuse a package with a typical packaging mistake. Each row rebuilds the good
# .deb with one mistake and expects the check to fail with the matching message.
#
#   deb_contents_refusal_test.sh DEB VERSION
set -euo pipefail
deb=$(realpath "$1")
version="$2"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

apps=usr/share/applications/orvane-monetization.desktop
meta=usr/share/metainfo/com.orvane.monetization.metainfo.xml
icons=usr/share/icons/hicolor
# mistake | what it does to the unpacked tree (run in it) | expected text in the check's output
cases=(
    "no scheme handler|sed -i '/^MimeType=/d' $apps|no scheme handler in the .desktop file"
    "Exec drops the URL|sed -i 's/^Exec=.*/Exec=orvane_monetization/' $apps|Exec does not take the URL"
    "an icon size missing|rm $icons/48x48/apps/orvane-monetization.png|MISSING: $icons/48x48/apps/orvane-monetization.png"
    "a wrong-size icon|cp $icons/16x16/apps/orvane-monetization.png $icons/32x32/apps/|the 32x32 icon is 16x16"
    "the stand-in server shipped|cp usr/bin/orvane-session usr/bin/orvane-platform-sandbox|unexpected file: usr/bin/orvane-platform-sandbox"
    "no CJK font in Depends|sed -i 's/fonts-noto-cjk, //' DEBIAN/control|Depends lacks fonts-noto-cjk"
    "Depends names a look-alike|sed -i 's/libgtk-3-0 /libgtk-3-0-extra /' DEBIAN/control|Depends lacks libgtk-3-0"
    "metainfo without a summary|sed -i '/<summary>/d' $meta|appstreamcli validate refused the metainfo"
    "metainfo of an older release|sed -i 's/<release version=\"[^\"]*\"/<release version=\"0.0.1\"/' $meta|the metainfo's newest release is 0.0.1"
)

fail=0
for row in "${cases[@]}"; do
    IFS='|' read -r name mutate expect <<<"$row"
    tree="$work/tree"
    rm -rf "$tree"
    dpkg-deb -R "$deb" "$tree"
    (cd "$tree" && eval "$mutate")
    dpkg-deb --root-owner-group -b "$tree" "$work/broken.deb" >/dev/null
    if output=$(bash "$here/deb_contents_test.sh" "$work/broken.deb" "$version" 2>&1); then
        echo "FAIL: $name: the check passed"; fail=1
    elif ! grep -qF -- "$expect" <<<"$output"; then
        echo "FAIL: $name: expected \"$expect\" in:"; echo "$output"; fail=1
    else
        echo "ok: $name"
    fi
done
exit $fail
