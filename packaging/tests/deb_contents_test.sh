#!/usr/bin/env bash
# Checks a built .deb without installing it: its control fields, exactly the files it ships, the link
# handler declaration, the AppStream metadata and the icon sizes.
#
#   deb_contents_test.sh DEB VERSION
set -euo pipefail
deb="$1"
version="$2"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

[ "$(dpkg-deb -f "$deb" Package)" = orvane-monetization ] || problem "Package is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || problem "Version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libwebkit2gtk-4.1-0 libgtk-3-0 fonts-noto-cjk; do
    # A whole package name in the list, with or without a version.
    grep -Eq "(^|, )$dep( \(|,|$)" <<<"$depends" || problem "Depends lacks $dep: $depends"
done

# Exactly these files: anything more (the stand-in server, a debug file) is a packaging mistake too.
expected=(
    usr/bin/orvane_monetization
    usr/bin/orvane-session
    usr/share/applications/orvane-monetization.desktop
    usr/share/metainfo/com.orvane.monetization.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/orvane-monetization.svg
    usr/share/man/man1/orvane_monetization.1.gz
    usr/share/man/man1/orvane-session.1.gz
    usr/share/doc/orvane-monetization/changelog.gz
    usr/share/doc/orvane-monetization/copyright
)
sizes=(16 22 24 32 48 64 128 256 512)
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/orvane-monetization.png"); done
dpkg-deb -x "$deb" "$stage"
actual=$(cd "$stage" && find . ! -type d | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
while IFS= read -r f; do [ -n "$f" ] && problem "MISSING: $f"; done < <(comm -13 <(echo "$actual") <(echo "$wanted"))
while IFS= read -r f; do [ -n "$f" ] && problem "unexpected file: $f"; done < <(comm -23 <(echo "$actual") <(echo "$wanted"))
for f in usr/bin/orvane_monetization usr/bin/orvane-session; do
    [ ! -f "$stage/$f" ] || [ -x "$stage/$f" ] || problem "$f is not executable"
done

desktop="$stage/usr/share/applications/orvane-monetization.desktop"
if [ -f "$desktop" ]; then
    grep -qx 'MimeType=x-scheme-handler/orvane-monetization;' "$desktop" || problem "no scheme handler in the .desktop file"
    grep -qx 'Exec=orvane_monetization %u' "$desktop" || problem "the .desktop file's Exec does not take the URL"
    grep -qx 'Icon=orvane-monetization' "$desktop" || problem "the .desktop file names another icon"
    desktop-file-validate "$desktop" || problem "desktop-file-validate refused the .desktop file"
fi

metainfo="$stage/usr/share/metainfo/com.orvane.monetization.metainfo.xml"
if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net --pedantic "$metainfo" || problem "appstreamcli validate refused the metainfo"
    grep -q '<launchable type="desktop-id">orvane-monetization.desktop</launchable>' "$metainfo" \
        || problem "the metainfo does not launch orvane-monetization.desktop"
    newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
    [ "$newest" = "$version" ] || problem "the metainfo's newest release is $newest, the package's version $version"
fi

# A PNG's width and height are the big-endian words at bytes 16 and 20 of its header.
for size in "${sizes[@]}"; do
    png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/orvane-monetization.png"
    [ -f "$png" ] || continue
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || problem "the ${size}x${size} icon is ${w}x${h}"
done

changelog_version=$(zcat "$stage/usr/share/doc/orvane-monetization/changelog.gz" 2>/dev/null | head -n1 | sed -n 's/^[^ ]* (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || problem "the changelog's newest entry is ${changelog_version:-missing}, not $version"

[ $fail -eq 0 ] && echo "ok: $(echo "$actual" | wc -l) files, Depends: $depends"
exit $fail
