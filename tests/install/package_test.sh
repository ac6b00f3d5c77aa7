#!/usr/bin/env bash
# The packages of the whole system: builds the .deb and the .tar.gz with
# CPack, unpacks the .deb into a scratch root (dpkg -x, nothing is installed
# on the machine) and the archive into a folder, and runs the demo from each.
#
# package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/orv-package-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" -G "DEB;TGZ" >/dev/null ||
  cpack --config "$build/CPackConfig.cmake" -B "$work/out" -G "DEB;TGZ"
deb=$(ls "$work"/out/orvane_"$version"_*.deb)
tgz=$work/out/orvane-$version-Linux.tar.gz
[ -f "$tgz" ] || fail "no archive $tgz"

[ "$(dpkg-deb -f "$deb" Package)" = orvane ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
dpkg-deb -f "$deb" Depends | grep -q 'libsqlite3' || fail "Depends lacks the SQLite library: $(dpkg-deb -f "$deb" Depends)"

# demo_from TREE: the demo of an unpacked tree runs its own plug-in and Brivo service.
demo_from() {
  local tree=$1 dir out
  dir=$(mktemp -d "$work/demo-XXXXXX")
  out=$(env -u LD_LIBRARY_PATH "$tree/bin/batchhost" demo --dir "$dir") || fail "demo from $tree: $out"
  grep -qxF 'Result text: Commits: 20 Records, RollBacks: 0 Records; ' <<<"$out" || fail "demo from $tree: $out"
  grep -qF "@=\"$tree/lib/BrivoS.so\"" "$dir/registry.reg" || fail "demo from $tree uses another Brivo service"
  [ "$("$tree/bin/batchhost" --version)" = "batchhost $version" ] || fail "batchhost --version in $tree"
  if (find "$tree/lib" -name '*.so'; ls "$tree"/bin/*) | xargs env -u LD_LIBRARY_PATH ldd 2>&1 | grep 'not found'; then
    fail "unresolved libraries in $tree"
  fi
}

dpkg -x "$deb" "$work/root"
demo_from "$work/root/opt/orvane"
# The BDE edition's plug-in from its own folder of the same tree.
out=$("$work/root/opt/orvane/bin/batchhost" demo --edition bde --dir "$work/demo-bde") || fail "BDE demo: $out"
grep -qF "BDE edition: $work/root/opt/orvane/lib/bde/KPVX42S.so" <<<"$out" || fail "BDE demo plug-in: $out"
grep -qxF 'Result text: Commits: 20 Records, RollBacks: 0 Records; ' <<<"$out" || fail "BDE demo: $out"

mkdir "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
demo_from "$work/tgz/orvane-$version-Linux"
echo "packages $deb and $tgz: OK"
