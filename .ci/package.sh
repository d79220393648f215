#!/usr/bin/env bash
# The packages as a user gets them:
#   1. lintian on the .deb and its debug symbols: no error, no warning
#   2. the desktop entry and the AppStream data, as the .deb carries them, through their validators;
#      the libraries the binaries open when they run, declared; the .tar.gz holds the same files
#   3. the .deb and its debug symbols installed with apt, as a user installs them: the demo rendered
#      by /usr/bin/wump-render, both LV2 plug-ins found by lv2ls, the VST3 in /usr/lib/vst3, each
#      binary's debug information, the manual pages, the bash completion and the desktop's "Open with"
#      in place; then removed, leaving the machine as it was
#   4. an older Wump package installed, and this one over it: nothing of the older one left
#   5. the .deb installed into a fresh Debian root, its dependencies from the archive, where the
#      programs run and the Standalone opens its window
# Each step installs and removes promptly: other work on the machine scans /usr/lib/lv2 and /usr/lib/vst3.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${WUMP_BUILD_DIR:-build}
SUITE=${WUMP_PACKAGE_SUITE:-bookworm}

say() { echo "package: $*"; }
die() {
    echo "package: FAIL: $*" >&2
    exit 1
}
started=$EPOCHREALTIME
lap=$started
# A step's line, with the seconds since the last.
timed() {
    say "$(awk -v a="$lap" -v b="$EPOCHREALTIME" -v what="$1" 'BEGIN { printf "%-48s %6.1f s", what, b - a }')"
    lap=$EPOCHREALTIME
}
apt_quiet() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -qq --no-install-recommends "$@"; }

./wump package
timed "packages made"
deb=$(ls -t "$BUILD_DIR"/wump_*.deb | head -n 1)
ddeb=$(ls -t "$BUILD_DIR"/wump-dbgsym_*.ddeb | head -n 1)
tgz=$(ls -t "$BUILD_DIR"/wump-*.tar.gz | head -n 1)
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
deb=$(realpath "$deb")
ddeb=$(realpath "$ddeb")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' installed$'; }
installed wump && die "Wump is installed on this machine already: remove it first"
scratch=$(mktemp -d)
fresh=""
cleanup() {
    # Never leave Wump installed on the machine, whatever failed.
    for package in wump-dbgsym wump; do
        if installed $package; then
            apt_quiet purge $package >/dev/null 2>&1 || true
        fi
    done
    if [ -n "$fresh" ]; then
        umount -R "$fresh/proc" 2>/dev/null || true
        umount -R "$fresh/tmp/.X11-unix" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# 1. lintian, at its default profile, with its notes (I:) and the one override the package ships (O:, with
# its reason); any error or warning fails.
lintian --allow-root --fail-on none --display-info --show-overrides "$deb" "$ddeb" | tee "$scratch/lintian.txt" ||
    die "lintian did not run"
! grep -q '^[EW]:' "$scratch/lintian.txt" || die "lintian reports errors or warnings"
timed "lintian: no error, no warning"

# 2. What the .deb carries, through the desktop's own validators; the .tar.gz holds the same tree.
dpkg-deb -x "$deb" "$scratch/root"
app_id=$(basename "$(ls "$scratch"/root/usr/share/applications/*.desktop)" .desktop)
validated=$(desktop-file-validate "$scratch/root/usr/share/applications/$app_id.desktop" 2>&1) ||
    die "desktop-file-validate: $validated"
[ -z "$validated" ] || die "desktop-file-validate: $validated"
appstreamcli validate --no-net --pedantic "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml" ||
    die "appstreamcli validate"
appstreamcli validate-tree --no-net "$scratch/root" || die "appstreamcli validate-tree"
# The copyright file read as Debian's tools read it: every licence a file is under is given, none idles.
/usr/bin/python3 - "$scratch/root/usr/share/doc/wump/copyright" <<'EOF' || die "the copyright file is not machine-readable"
import re, sys
import debian.copyright as dep5
with open(sys.argv[1]) as f:
    document = dep5.Copyright(f, strict=True)
used = {name for p in document.all_files_paragraphs() for name in re.split(r"\s+(?:or|and)\s+", p.license.synopsis)}
given = {p.license.synopsis for p in document.all_license_paragraphs()}
sys.exit(0 if used == given else "licences used but not given: %s; given but not used: %s" % (used - given, given - used))
EOF
(cd "$scratch/root/usr" && find . -type f -o -type l | sort) >"$scratch/deb-files"
tar tzf "$tgz" | sed -n 's|^[^/]*/\(.*[^/]\)$|./\1|p' | sort >"$scratch/tgz-files"
diff "$scratch/deb-files" "$scratch/tgz-files" || die "the .tar.gz and the .deb hold different files"
# The libraries a binary opens by name when it runs, which the package's shared-library dependencies
# cannot see: the field of the control file that must name each, and its package.
opened_at_run_time="libX11.so.6 Depends libx11-6
libXext.so.6 Depends libxext6
libXcursor.so.1 Depends libxcursor1
libXinerama.so.1 Depends libxinerama1
libXrandr.so.2 Depends libxrandr2
libjack.so.0 Recommends libjack-jackd2-0"
for binary in usr/bin/wump usr/bin/wump-render usr/lib/lv2/Wump.lv2/Wump.so \
    usr/lib/vst3/Wump.vst3/Contents/*-linux/Wump.so; do
    file -L "$scratch/root/"$binary | grep -q ', stripped' || die "$binary is not stripped"
    while read -r soname field package; do
        grep -qaF "$soname" "$scratch/root/"$binary || continue
        ! readelf -d "$scratch/root/"$binary | grep -qF "[$soname]" || die "$binary links $soname, meant to be opened when it runs"
        dpkg-deb -f "$deb" "$field" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | grep -qx "$package" ||
            die "$binary opens $soname when it runs, and the package's $field does not name $package"
    done <<<"$opened_at_run_time"
done
timed "copyright, desktop entry, AppStream data, run-time libraries, .tar.gz"

# The machine as files, for before and after: what is new and owned by no package, or what has gone,
# was left or taken by Wump's install.
snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var/tmp \
        -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /work \
        -o -path /root -o -path /home -o -path "$ROOT" -o -path "$scratch" \) -prune -o -print | sort
}
packages() { dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' | grep ' installed$' | cut -d' ' -f1 | sort; }
left_behind() {
    local before=$1 what=$2 path gone=""
    snapshot >"$scratch/after"
    while read -r path; do
        dpkg -S "$path" >/dev/null 2>&1 || die "$what left $path behind"
    done < <(comm -13 "$before" "$scratch/after")
    gone=$(comm -23 "$before" "$scratch/after" | head -n 5)
    [ -z "$gone" ] || die "$what took away what was there before: $gone"
}
# Wump purged, and the packages its install pulled in with it.
purge_with_pulled() {
    apt_quiet purge $(comm -13 "$scratch/packages-before" <(packages) | cut -d: -f1) >/dev/null
}
wump_plugins() { LV2_PATH=/usr/lib/lv2 lv2ls | grep -F "${lv2_uri%/*}/" | sort; }

# 3. Installed as a user installs it.
lv2_uri=$(sed -n 's/^<\(https:[^#>]*\)>$/\1/p' "$scratch/root/usr/lib/lv2/Wump.lv2/manifest.ttl" | head -n 1)
declared=$(awk '/^</ { subject = $1 } /a lv2:Plugin/ { print substr(subject, 2, length(subject) - 2) }' \
    "$scratch/root/usr/lib/lv2/Wump.lv2/manifest.ttl" | sort)
[ "$(wc -l <<<"$declared")" -eq 2 ] || die "the LV2 manifest declares $(wc -l <<<"$declared") plug-ins, not 2"
snapshot >"$scratch/before"
packages >"$scratch/packages-before"
apt_quiet install "$deb" "$ddeb" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; die "apt-get install $deb $ddeb"; }
say "installed $(basename "$deb") and $(basename "$ddeb"), and $(comm -13 "$scratch/packages-before" <(packages) |
    grep -vc '^wump') packages with them"
(cd "$scratch" && /usr/bin/wump-render --quiet -o demo.wav) || die "/usr/bin/wump-render did not render the demo"
[ -s "$scratch/demo.wav" ] || die "/usr/bin/wump-render wrote no demo"
[ "$(wump_plugins)" = "$declared" ] || die "lv2ls finds '$(wump_plugins | tr '\n' ' ')', not the two of the manifest"
ls /usr/lib/vst3/Wump.vst3/Contents/*-linux/Wump.so >/dev/null || die "no VST3 in /usr/lib/vst3"
for binary in /usr/bin/wump /usr/bin/wump-render /usr/lib/lv2/Wump.lv2/Wump.so /usr/lib/vst3/Wump.vst3/Contents/*/Wump.so; do
    ! ldd "$binary" | grep 'not found' || die "$binary misses a library"
done
[ "$(/usr/bin/wump --version)" = "wump ${version%-*}" ] || die "wump --version says $(/usr/bin/wump --version)"
# Each stripped binary's debug information, functions and lines, where its build ID leads a debugger.
for binary in /usr/bin/wump /usr/bin/wump-render /usr/lib/lv2/Wump.lv2/Wump.so /usr/lib/vst3/Wump.vst3/Contents/*/Wump.so; do
    id=$(readelf -n "$binary" | sed -n 's/^ *Build ID: //p')
    readelf -S "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" 2>/dev/null | grep -q '\.debug_line' ||
        die "no debug information for $binary (build ID $id) in wump-dbgsym"
done
man -w wump wump-render >/dev/null || die "man finds no page for wump or wump-render"
for command in wump wump-render; do
    bash -c "source /usr/share/bash-completion/bash_completion && __load_completion $command && complete -p $command" \
        >/dev/null || die "bash-completion loads no completion for $command"
done
if [ -f /usr/share/applications/mimeinfo.cache ]; then
    grep -q "^audio/flac=.*$app_id.desktop" /usr/share/applications/mimeinfo.cache ||
        die "the desktop's MIME cache does not offer Wump to open FLAC files"
fi
say "/usr/bin/wump-render rendered the demo; lv2ls finds $(echo $declared); the VST3, the debug symbols, the manual pages, completion and Open with are in place"
purge_with_pulled
left_behind "$scratch/before" "the install and removal"
for cache in /usr/share/applications/mimeinfo.cache /usr/share/icons/hicolor/icon-theme.cache; do
    [ ! -f "$cache" ] || ! grep -aqF "$app_id" "$cache" || die "$cache still names $app_id"
done
timed "installed, checked and removed: nothing left"

# 4. Over an older package: the same tree at the version the first package had, with a file in the
# VST3 bundle that the newer one does not ship.
old_version=${version%-*}
dpkg --compare-versions "$old_version" lt "$version" || die "$old_version is not older than $version"
old_only=usr/lib/vst3/Wump.vst3/Contents/Resources/older-only.txt
dpkg-deb --raw-extract "$deb" "$scratch/old"
sed -i "s/^Version: .*/Version: $old_version/" "$scratch/old/DEBIAN/control"
mkdir -p "$scratch/old/$(dirname "$old_only")"
echo "only the older package has this file" >"$scratch/old/$old_only"
(cd "$scratch/old" && md5sum "$old_only" >>DEBIAN/md5sums)
old_deb="$scratch/wump_${old_version}_$arch.deb"
# Uncompressed: it is only unpacked once, here.
dpkg-deb --root-owner-group -Znone --build "$scratch/old" "$old_deb" >/dev/null
apt_quiet install "$old_deb" >/dev/null 2>&1 || die "the older package does not install"
[ -f "/$old_only" ] || die "the older package did not install /$old_only"
apt_quiet install "$deb" >"$scratch/upgrade.log" 2>&1 || { cat "$scratch/upgrade.log"; die "the upgrade failed"; }
grep -q "Unpacking wump ($version) over ($old_version)" "$scratch/upgrade.log" || die "no upgrade: $(cat "$scratch/upgrade.log")"
[ "$(dpkg-query -W -f='${Version}' wump)" = "$version" ] || die "wump is not at $version after the upgrade"
[ ! -e "/$old_only" ] && [ ! -d "/$(dirname "$old_only")" ] || die "/$old_only of the older package is left"
dpkg -L wump | sort >"$scratch/owned"
(cd / && find /usr/lib/vst3/Wump.vst3 /usr/lib/lv2/Wump.lv2 | sort) | comm -23 - "$scratch/owned" >"$scratch/strays"
[ ! -s "$scratch/strays" ] || die "after the upgrade the bundles hold files no package owns: $(cat "$scratch/strays")"
cmp -s /usr/bin/wump "$scratch/root/usr/bin/wump" || die "the upgrade left the older /usr/bin/wump"
say "upgraded $old_version -> $version: the older package's own file went, the new binaries are in place"
purge_with_pulled
left_behind "$scratch/before" "the upgrade and removal"
timed "upgraded over an older package and removed"

# 5. A fresh Debian root, as a new machine is: apt brings every dependency from the archive.
fresh="$scratch/fresh"
mmdebstrap --variant=apt --quiet "$SUITE" "$fresh" >"$scratch/mmdebstrap.log" 2>&1 ||
    { cat "$scratch/mmdebstrap.log"; die "mmdebstrap could not make a $SUITE root"; }
cp "$deb" "$fresh/tmp/"
mount -t proc proc "$fresh/proc"
cp /etc/resolv.conf "$fresh/etc/resolv.conf"
chroot "$fresh" apt-get -qq update >/dev/null
chroot "$fresh" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" >"$scratch/fresh.log" 2>&1 || { cat "$scratch/fresh.log"; die "no install in a fresh root"; }
pulled=$(sed -n 's/^Setting up \([^: ]*\).*/\1/p' "$scratch/fresh.log" | grep -vx wump | sort)
say "a fresh $SUITE root: apt pulled $(wc -l <<<"$pulled") packages with wump: $(echo $pulled)"
chroot "$fresh" sh -c 'cd /tmp && wump-render --quiet -o demo.wav --plot demo.png && test -s demo.wav && test -s demo.png' ||
    die "wump-render does not render in a fresh root"
for binary in /usr/bin/wump /usr/bin/wump-render /usr/lib/lv2/Wump.lv2/Wump.so /usr/lib/vst3/Wump.vst3/Contents/*/Wump.so; do
    missing=$(chroot "$fresh" sh -c "ldd $binary | grep 'not found'" || true)
    [ -z "$missing" ] || die "$binary misses a library in a fresh root: $missing"
done
# The Standalone runs for a few seconds on a display and shows its window: the X11 libraries that the
# framework opens itself and the fonts are there.
mkdir -p "$fresh/tmp/.X11-unix"
cat >"$scratch/standalone.sh" <<EOF
mount --bind /tmp/.X11-unix "$fresh/tmp/.X11-unix"
cp "\$XAUTHORITY" "$fresh/tmp/xauthority"
chroot "$fresh" env DISPLAY="\$DISPLAY" XAUTHORITY=/tmp/xauthority HOME=/tmp/home sh -c 'mkdir -p /tmp/home && timeout 6 wump /tmp/demo.wav' &
running=\$!
shown=no
for i in \$(seq 50); do
    xwininfo -root -tree | grep -q '"Wump"' && { shown=yes; break; }
    sleep 0.1
done
wait \$running
status=\$?
umount "$fresh/tmp/.X11-unix"
[ \$shown = yes ] && [ \$status -eq 124 ]
EOF
xvfb-run -a -s "-screen 0 1280x800x24" bash "$scratch/standalone.sh" ||
    die "the Standalone did not stay up with its window in a fresh root"
umount "$fresh/proc"
timed "fresh root: installed from the archive, ran"

lap=$started
timed "$(basename "$deb") and $(basename "$ddeb"): all checks"
