#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it, checked end to end:
#   scripts/package_roundtrip.sh [DEB]               checks, installs, runs and removes it
#   scripts/package_roundtrip.sh --check-only DEB    only the checks of the package file
# Without DEB the package is built first (./dev.sh package, which runs the checks itself).
#
# The checks: lintian without errors or warnings, hardening-check with every protection on for
# the programs and the workbook module, appstreamcli and desktop-file-validate on the metadata.
# The round trip: apt-get installs the package, the installed companion makes, changes and
# reads a password file, the installed window starts on the offscreen platform until it shows
# (and clears a registration an old build left for the user), apt-get removes the package, and
# no file of it may be left, nor the document type in the desktop's databases.
# Needs root (or sudo) for apt-get; CI runs it as root.
set -euo pipefail
cd "$(dirname "$0")/.."

check_only=0
if [[ ${1:-} == --check-only ]]; then
    check_only=1
    shift
fi
deb=${1:-}
checked=0
if [[ -z $deb ]]; then
    ((check_only == 0)) || { echo "usage: $0 --check-only DEB" >&2; exit 64; }
    # Builds the package and runs the checks below on it.
    ./dev.sh package
    deb=$(ls "${BUILD_DIR:-build}-package"/quillock_*.deb)
    checked=1
fi
deb=$(realpath "$deb")
[[ -f $deb ]] || { echo "no package at $deb" >&2; exit 1; }

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
work=$(mktemp -d)
installed=0
cleanup() {
    # A round trip that failed half-way takes the package off again.
    if ((installed)); then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillock \
            >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package_roundtrip: $*" >&2
    exit 1
}
step() { echo "== $*"; }

# --- Checks of the package file --------------------------------------------------------------
check_package() {
    step "lintian $(basename "$deb")"
    # Informational tags are shown too; the package's overrides explain the ones it keeps.
    local status=0
    lintian --fail-on error,warning --display-info --allow-root "$deb" >"$work/lintian.txt" 2>&1 ||
        status=$?
    cat "$work/lintian.txt"
    if ((status != 0)) || grep -qE '^[EW]: ' "$work/lintian.txt"; then
        fail "lintian reports errors or warnings"
    fi

    dpkg-deb -x "$deb" "$work/root"
    mapfile -t elves < <(find "$work/root" -type f \( -path '*/bin/*' -o -name '*.so' \) | sort)
    ((${#elves[@]} == 3)) ||
        fail "expected the two programs and the workbook module, found: ${elves[*]}"
    step "hardening-check ${elves[*]##*/}"
    # Every protection the build asks for must be on. Control-flow protection is asked for too,
    # but the linker marks a program with it only when every object in it has it, and the
    # start-up objects of Debian 12's C library (crt1.o, crti.o) do not: it is checked where
    # they do.
    cf=()
    readelf -n /usr/lib/*/crt1.o 2>/dev/null | grep -q 'IBT' || cf=(--nocfprotection)
    hardening-check "${cf[@]}" "${elves[@]}" ||
        fail "a program or the module lacks a hardening feature"

    step "appstreamcli validate"
    metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
    appstreamcli validate --no-net --explain "${metainfo[@]}" ||
        fail "the AppStream metadata is not valid"
    # The metadata's id names the desktop entry that is installed beside it.
    id=$(basename "${metainfo[0]}" .metainfo.xml)
    desktop="$work/root/usr/share/applications/$id.desktop"
    [[ -f $desktop ]] || fail "no desktop entry $id.desktop for the AppStream id $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "${metainfo[0]}" ||
        fail "the AppStream metadata does not launch $id.desktop"
    step "desktop-file-validate"
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "$out"
    if grep -qE 'error:|warning:' <<<"$out"; then
        fail "$out"
    fi
}
((checked)) || check_package
((check_only == 0)) || exit 0

# --- Install, use, remove --------------------------------------------------------------------

step "apt-get install $(basename "$deb")"
installed=1
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dpkg-query -W -f='${Status}' quillock | grep -q "install ok installed" || fail "not installed"
mapfile -t packaged < <(dpkg-query -L quillock)

# A user of their own: settings, data and the home folder are fresh, so nothing of the user
# running the script is read or changed.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
unset XDG_DATA_DIRS

step "quillock-cli --help"
/usr/bin/quillock-cli --help | grep -q "seal" || fail "the companion's help lists no seal command"

step "quillock-cli makes, changes and reads a password file"
file="$work/roundtrip.qlk"
printf 'Secret1!\nSecret1!\n' | /usr/bin/quillock-cli create "$file" --hint-question Colour \
    --hint-answer blue >/dev/null
printf 'Secret1!\n' | /usr/bin/quillock-cli add "$file" /Email --category
printf 'Secret1!\n' | /usr/bin/quillock-cli add "$file" /Email/Mailbox --item --user ann
listing=$(printf 'Secret1!\n' | /usr/bin/quillock-cli ls "$file" -R)
grep -q "Mailbox" <<<"$listing" || fail "the file read back lacks its item: $listing"
shown=$(printf 'Secret1!\n' | /usr/bin/quillock-cli show "$file" /Email/Mailbox --show-protected)
grep -q "ann" <<<"$shown" || fail "the item read back lacks its user name: $shown"

step "the document type is registered system-wide"
# The databases are rebuilt by the triggers of shared-mime-info and desktop-file-utils.
if [[ -f /usr/share/mime/globs2 ]]; then
    grep -q 'application/x-quillock:\*\.qlk' /usr/share/mime/globs2 ||
        fail "the MIME database does not map *.qlk"
fi
entry=$(basename "$(dpkg-query -L quillock | grep '^/usr/share/applications/.*\.desktop$')")
if [[ -f /usr/share/applications/mimeinfo.cache ]]; then
    grep -q "application/x-quillock=.*$entry" /usr/share/applications/mimeinfo.cache ||
        fail "the desktop database does not open application/x-quillock with $entry"
fi

step "quillock starts on the offscreen platform and shows its window"
# What an old build registered for this user, with the build's program in Exec.
mkdir -p "$work/oldbuild/app" "$XDG_DATA_HOME/applications"
touch "$work/oldbuild/CMakeCache.txt"
printf '[Desktop Entry]\nType=Application\nName=Quillock\nExec=%s %%f\n%s\n' \
    "$work/oldbuild/app/quillock" "MimeType=application/x-quillock;" \
    >"$XDG_DATA_HOME/applications/quillock.desktop"
QT_QPA_PLATFORM=offscreen QUILLOCK_EXIT_WHEN_SHOWN=1 timeout 120 /usr/bin/quillock ||
    fail "the installed window did not start and show (status $?)"
[[ ! -e $XDG_DATA_HOME/applications/quillock.desktop ]] ||
    fail "the installed program left an old build's desktop entry in place"
leftover=$(find "$XDG_DATA_HOME" -path '*/applications/*.desktop' -o -path '*/mime/packages/*')
[[ -z $leftover ]] || fail "the installed program registered itself for the user: $leftover"

step "apt-get remove quillock"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillock >/dev/null
installed=0
if dpkg-query -W -f='${Status}' quillock 2>/dev/null | grep -qv "not-installed"; then
    fail "dpkg still knows quillock: $(dpkg-query -W -f='${Status}' quillock)"
fi
left=()
for path in "${packaged[@]}"; do
    # Folders shared with other packages (/usr/bin, the icon theme) stay; files must go.
    [[ -e $path && ! -d $path ]] && left+=("$path")
done
for dir in /usr/share/quillock /usr/share/doc/quillock /usr/lib/*/quillock; do
    [[ -e $dir ]] && left+=("$dir")
done
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
if [[ -f /usr/share/mime/globs2 ]] && grep -q 'application/x-quillock' /usr/share/mime/globs2; then
    fail "the MIME database still names application/x-quillock"
fi
if [[ -f /usr/share/applications/mimeinfo.cache ]] &&
    grep -q "$entry" /usr/share/applications/mimeinfo.cache; then
    fail "the desktop database still names $entry"
fi
echo "package round trip: installed, used and removed cleanly"
