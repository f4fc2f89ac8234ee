#!/usr/bin/env bash
# Builds the Debian package from a build (cpack -G DEB), checks the desktop entries, the
# metainfo and the package with their validators, then installs the package with apt,
# runs the installed programs as an ordinary user (scripts/install-test.sh) and removes
# the package again, checking that it leaves the users' notebooks alone.
#
#   scripts/package.sh [BUILD_DIR]      (as root; the package is left in BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

echo "== package"
rm -f "$build"/panelume_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/panelume_*.deb)
echo "$deb"
dpkg-deb --field "$deb" Package Version Section Depends

echo "== validators"
desktop-file-validate "$root"/packaging/*.desktop
appstreamcli validate --no-net "$build/packaging/org.panelume.Panelume.metainfo.xml"
# Errors fail the build; warnings are shown.
lintian --fail-on error "$deb"

if ((EUID != 0)); then
    echo "package install skipped: it needs root"
    exit 0
fi

echo "== install with apt"
if dpkg-query -W -f='${Status}' panelume 2>/dev/null | grep -q "install ok installed"; then
    echo "panelume is installed on this machine already; not touching it" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
removed=0
remove() {
    ((removed)) || apt-get remove -y -qq panelume >/dev/null || true
    removed=1
}
trap remove EXIT

bash "$root/scripts/install-test.sh" "$build" --prefix /usr

echo "== remove"
# A notebook made by the installed programs must outlive the package.
owner=$(mktemp -d)
HOME=$owner XDG_DATA_HOME= pnlm count >/dev/null
remove
for gone in /usr/bin/Vedudozo /usr/bin/pnlm /usr/share/panelume /usr/share/applications/org.panelume.Panelume.desktop; do
    [[ ! -e $gone ]] || { echo "left behind after removal: $gone" >&2; exit 1; }
done
[[ -f $owner/.local/share/panelume/dados/rdg/index.rdg ]] || { echo "the removal took a user's notebook" >&2; exit 1; }
rm -rf "$owner"
echo "package passed"
