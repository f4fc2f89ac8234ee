#!/usr/bin/env bash
# Runs the installed programs as an ordinary user: a user made for the test, on a fresh
# home, on a virtual screen. Checks that the viewer, the writer and pnlm work without root,
# that the user's notebook is made from the installed copy, and that nothing is written to
# the installation or to the shared temporary folder.
#
#   scripts/install-test.sh BUILD_DIR            installs the build into a temporary root
#   scripts/install-test.sh BUILD_DIR --prefix P tests an installation already in P (/usr)
#
# Needs root (to make the user); without it, says so and ends with 77 (skipped).
set -euo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
prefix=
[[ ${2:-} == --prefix ]] && prefix=${3:?PREFIX}

if ((EUID != 0)); then
    echo "install test skipped: it needs root to make a user for the test"
    exit 77
fi
for tool in runuser useradd userdel Xvfb xwininfo; do
    command -v "$tool" >/dev/null || { echo "install test: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /var/tmp/panelume-install-test.XXXXXX)
chmod 755 "$work"
user=pnlmtest$$
home=$work/home
xvfb=
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    # Whatever the test's own user still runs was started here.
    pkill -KILL -u "$user" 2>/dev/null || true
    userdel "$user" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "install test: $*" >&2
    exit 1
}

if [[ -z $prefix ]]; then
    DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
    prefix=$work/root/usr
fi
[[ -x $prefix/bin/Vedudozo ]] || fail "no Vedudozo in $prefix/bin"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

useradd --home-dir "$home" --create-home --shell /bin/sh --user-group "$user"
# The reader of what a window shows, where the user can run it (built where X11's headers
# are).
copy_text=
if [[ -x $build/bin/x11_copy_text ]]; then
    cp "$build/bin/x11_copy_text" "$work/x11_copy_text"
    copy_text=$work/x11_copy_text
fi
# The menu entries' check, as GLib reads them (built where GLib's headers are).
[[ -x $build/bin/desktop_entry_check ]] ||
    fail "no desktop_entry_check in $build/bin (it needs libglib2.0-dev)"
cp "$build/bin/desktop_entry_check" "$work/desktop_entry_check"
touch "$work/stamp"
sleep 1 # so that anything written after the stamp is newer than it

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
display=:$(cat "$work/display")

# A login's environment, nothing of root's: the user's own temporary folder.
as_user() {
    runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" \
        PATH="$prefix/bin:/usr/bin:/bin" DISPLAY="$display" LANG=C.UTF-8 \
        TMPDIR="$home/tmp" "$@"
}
as_user mkdir "$home/tmp"
notebook=$home/.local/share/panelume

echo "== pnlm"
[[ $(as_user pnlm --version) == "pnlm $version" ]] || fail "pnlm --version: $(as_user pnlm --version)"
count=$(as_user pnlm count) || fail "pnlm count failed"
((count > 0)) || fail "pnlm count: $count"
cmp -s "$prefix/share/panelume/dados/rdg/index.rdg" "$notebook/dados/rdg/index.rdg" ||
    fail "the user's notebook was not made from the installed copy"
[[ $(stat -c %U "$notebook/dados/rdg/index.rdg") == "$user" ]] || fail "the notebook is not the user's"
# A backup carries the search index, which the viewer makes on its first start.
as_user pnlm reindex >/dev/null || fail "pnlm reindex"
as_user pnlm backup "$home/receitas.bkr" >/dev/null || fail "pnlm backup"
as_user pnlm restore "$home/receitas.bkr" >/dev/null || fail "pnlm restore"
[[ $(as_user pnlm count) == "$count" ]] || fail "the restore lost recipes"

# A notebook folder that does not exist: named, and nothing made anywhere.
if out=$(as_user env PANELUME_DATA="$home/nenhuma" pnlm count 2>&1); then
    fail "a missing PANELUME_DATA was accepted"
fi
[[ $out == *"$home/nenhuma"* ]] || fail "the message does not name the folder: $out"
[[ ! -e $home/nenhuma ]] || fail "a missing PANELUME_DATA folder was made"

echo "== menu entries"
# As a menu built on GLib reads them, with the user's PATH: an entry GLib cannot load is
# left out of the menu without a word.
entries=("$prefix"/share/applications/org.panelume.*.desktop)
((${#entries[@]} == 2)) || fail "expected two menu entries, found: ${entries[*]}"
as_user "$work/desktop_entry_check" "${entries[@]}" || fail "a menu entry is not shown by GLib"

echo "== Folheto (a recipe exported by pnlm)"
name=$(as_user pnlm list | head -1 | cut -f2)
as_user pnlm export "$name" exe "$home/receita.exe" >/dev/null || fail "pnlm export exe"
if [[ -n $copy_text ]]; then
    shown=$(as_user timeout 60 "$copy_text" "Receita Autoexecutável" "$home/receita.exe") ||
        fail "the exported recipe did not show its text"
    [[ -n $shown ]] || fail "the exported recipe showed no text"
else
    echo "(no x11_copy_text in this build: the exported recipe is not run)"
fi

wait_for() { # SECONDS COMMAND...: until the command succeeds
    local limit=$1
    shift
    for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
    return 1
}
window_named() { DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q "$1"; }

echo "== Vedudozo"
as_user env PANELUME_PAGE_LOG="$home/viewer.log" Vedudozo >"$work/viewer.out" 2>&1 &
viewer=$!
wait_for 90 grep -qs '^capa' "$home/viewer.log" || fail "the viewer did not show its cover: $(cat "$work/viewer.out")"
if command -v import >/dev/null; then
    DISPLAY=$display import -window root "$work/viewer.png" 2>/dev/null || true
fi
kill -TERM "$viewer" 2>/dev/null || true
wait "$viewer" 2>/dev/null || true

echo "== Devoduvi"
as_user Devoduvi from_pnlm >"$work/writer.out" 2>&1 &
writer=$!
wait_for 60 window_named '"Pluvarte' || fail "the writer did not show its window: $(cat "$work/writer.out")"
kill -TERM "$writer" 2>/dev/null || true
wait "$writer" 2>/dev/null || true

echo "== nothing written outside the user's home"
changed=$(find "$prefix" -newer "$work/stamp" -print -quit)
[[ -z $changed ]] || fail "the installation was written: $changed"
# Other tests come and go in these folders meanwhile: an entry that vanished while find
# looked at it is no failure of ours.
stray=$(find /tmp /var/tmp -maxdepth 1 -user "$user" -print -quit 2>/dev/null || true)
[[ -z $stray ]] || fail "a temporary file outside the user's temporary folder: $stray"
echo "install test passed ($count recipes, as user $user)"
