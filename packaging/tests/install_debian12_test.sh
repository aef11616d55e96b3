#!/usr/bin/env bash
# Installs the .deb into a fresh Debian 12 root with apt, opens an orvane-monetization: link there with
# xdg-open and checks that the running program received it, then removes the package and checks that every
# file it installed is gone.
#
#   install_debian12_test.sh DEB WORKDIR
#
# Needs root (debootstrap, chroot, mounts), debootstrap, Xvfb and node with the e2e packages. Downloads are
# kept in WORKDIR/cache between runs; the root itself is made anew each time.
set -euo pipefail
deb=$(realpath "$1")
work=$(realpath -m "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the install test needs root (debootstrap, chroot and mounts)"
    exit 77
fi
for tool in debootstrap chroot Xvfb node; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/bootstrap installs it)"; exit 77; }
done

root="$work/root"
cache="$work/cache"
log="$work/log"
mounts=()
pids=()
mkdir -p "$work" "$cache/debootstrap" "$cache/apt/partial"
: > "$log"

step_started=0
step() { step_started=$(date +%s); echo "== $*"; }
took() { echo "   took $(( $(date +%s) - step_started )) s"; }

# Processes running inside our root (the program, its web processes, the driver), by id.
root_pids() {
    local pid link
    for pid in /proc/[0-9]*; do
        link=$(readlink "$pid/root" 2>/dev/null) || continue
        [ "$link" = "$root" ] && echo "${pid#/proc/}"
    done
}

cleanup() {
    local status=$?
    set +e
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    for pid in $(root_pids); do kill -KILL "$pid" 2>/dev/null; done
    local i
    for (( i=${#mounts[@]}-1; i>=0; i-- )); do
        umount "${mounts[$i]}" 2>/dev/null || umount -l "${mounts[$i]}"
    done
    if [ $status -ne 0 ]; then
        echo "-- last lines of $log (the root is kept in $root):"
        tail -n 40 "$log"
    elif ! grep -q " $root/" /proc/mounts; then
        rm -rf "$root"
    fi
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_in_root() {  # mount_in_root TARGET MOUNT-ARGS...
    local target="$root/$1"; shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounts+=("$target")
}

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
# The same with a limit in seconds: a step that hangs fails here, with the trap's cleanup, instead of
# being killed by the test runner without it.
in_root_within() {
    local limit=$1; shift
    timeout "$limit" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

case "$work" in
    /|/tmp|"$HOME"|"") echo "FAIL: $work is not a directory of its own for the test"; exit 1 ;;
esac

# A run that was killed (a time-out kills without running the trap) may have left processes and mounts
# in the root: both are ours, found by their root directory and mount point, and go before the root does.
if [ -d "$root" ]; then
    for pid in $(root_pids); do kill -KILL "$pid" 2>/dev/null || true; done
    grep -o " $root/[^ ]*" /proc/mounts | sed 's/^ //' | sort -r | while IFS= read -r target; do
        umount "$target" 2>/dev/null || umount -l "$target"
    done
    if grep -q " $root/" /proc/mounts; then
        echo "FAIL: $root still has mounts from an earlier run:"; grep " $root/" /proc/mounts; exit 1
    fi
    rm -rf "$root"
fi

# The same archive (and suites: updates and security) as this machine's own apt sources.
mirror=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && $3 ~ /^bookworm$/ { print $2; exit }' /etc/apt/sources.list)
fi
[ -n "$mirror" ] || { echo "FAIL: no Debian mirror found in this machine's apt sources"; exit 1; }

total_started=$(date +%s)
step "debootstrap bookworm (minbase) into $root"
timeout 900 debootstrap --variant=minbase --cache-dir="$cache/debootstrap" bookworm "$root" "$mirror" >>"$log" 2>&1
took
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    rm -f "$root/etc/apt/sources.list"
    cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
fi

mount_in_root proc -t proc proc
mount_in_root sys -t sysfs sysfs
mount_in_root dev --bind /dev
mount_in_root dev/shm -t tmpfs -o mode=1777 shm
mount_in_root var/cache/apt/archives --bind "$cache/apt"

step "apt-get install of the package (Depends resolved by apt) and a desktop's link tools"
cp "$deb" "$root/tmp/package.deb"
in_root_within 300 apt-get update -q >>"$log" 2>&1
# xdg-utils and desktop-file-utils stand for the desktop environment (xdg-open, the MIME cache);
# webkit2gtk-driver lets the test look inside the running program.
in_root_within 900 apt-get install -y -q --no-install-recommends /tmp/package.deb xdg-utils \
    desktop-file-utils webkit2gtk-driver >>"$log" 2>&1
took
echo "   debootstrap + install: $(( $(date +%s) - total_started )) s"
package=$(dpkg-deb -f "$deb" Package)
in_root dpkg-query -L "$package" > "$work/installed-paths"
grep -q 'x-scheme-handler/orvane-monetization=orvane-monetization.desktop' \
    "$root/usr/share/applications/mimeinfo.cache" \
    || { echo "FAIL: the MIME cache does not name the program as the scheme's handler"; exit 1; }

step "xdg-open of an SSO link inside the root reaches the running program"
displayfile="$work/display"
: > "$displayfile"
Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp 5>"$displayfile" >>"$log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$displayfile" ] && break; sleep 0.1; done
[ -s "$displayfile" ] || { echo "FAIL: Xvfb reported no display"; exit 1; }
display=":$(tr -d '\n' < "$displayfile")"
mount_in_root tmp/.X11-unix --bind /tmp/.X11-unix
mkdir -p "$root/run/user/0"
chmod 700 "$root/run/user/0"
desktop_env=(DISPLAY="$display" XDG_RUNTIME_DIR=/run/user/0 NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11)

port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
in_root "${desktop_env[@]}" WebKitWebDriver --port="$port" >>"$log" 2>&1 &
pids+=($!)

timeout 400 node "$here/route_link.mjs" \
    --driver "http://127.0.0.1:$port" --program /usr/bin/orvane_monetization \
    --e2e-modules "$repo/e2e/node_modules" \
    -- chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "${desktop_env[@]}" xdg-open
took
for pid in $(root_pids); do kill -KILL "$pid" 2>/dev/null || true; done

step "dpkg -r removes every file the package installed"
# Paths of the package still present; a directory may stay when another package owns it as well.
present() {
    local path
    while IFS= read -r path; do
        [ "$path" = "/." ] && continue
        [ -e "$root$path" ] || [ -L "$root$path" ] || continue
        if [ -d "$root$path" ] && in_root dpkg-query -S "$path" 2>/dev/null | grep -qv "^$package:"; then continue; fi
        echo "$path"
    done < "$work/installed-paths"
}
files=$(grep -vc '^/\.$' "$work/installed-paths")
before=$(present | wc -l)
# The same look before removal sees the package's files, so an empty answer afterwards means something.
shipped=$(dpkg-deb -c "$deb" | grep -vc '^d')
[ "$before" -ge "$shipped" ] || { echo "FAIL: only $before paths found while installed, the package ships $shipped files"; exit 1; }
in_root_within 300 dpkg -r "$package" >>"$log" 2>&1
if in_root dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$'; then
    echo "FAIL: $package is still installed"; exit 1
fi
left=$(present)
[ -z "$left" ] || { echo "FAIL: files of the package are still there after dpkg -r:"; echo "$left"; exit 1; }
if grep -q 'orvane-monetization' "$root/usr/share/applications/mimeinfo.cache" 2>/dev/null; then
    echo "FAIL: the MIME cache still names the program after dpkg -r"; exit 1
fi
echo "   $before of $files paths present while installed, none of them after dpkg -r"
took
echo "PASS: installed, routed a link and removed cleanly in $(( $(date +%s) - total_started )) s"
