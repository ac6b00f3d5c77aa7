#!/usr/bin/env bash
# The installed system as a developer of a second job meets it: installs the
# build into a temporary prefix, checks the layout and run paths, builds the
# example job from the installed copy through the CMake package and through
# pkg-config, and runs both with the installed batchhost against the demo
# company. A job reaches the framework through "orvane/..." includes only:
# the example uses no other, and no internal header of the source tree is
# reachable from the package.
#
# install_test.sh BUILD_DIR VERSION CXX_COMPILER GENERATOR [WITH_QT]
set -euo pipefail
build=$1 version=$2 cxx=$3 generator=$4 with_qt=${5:-ON}
src=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/orv-install-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Exactly GetSvrController leaves a plug-in. Local entries of the dynamic
# symbol table (lower-case kinds: the linker lists there local copies of vague
# symbols that linked libraries such as Qt also define) are not exports.
check_exports() {
  local so=$1 exports
  # Not even LOCAL entries (GNU ld keeps those for symbols that a linked shared
  # library also defines, unless the archives are kept out of automatic export).
  exports=$(nm -D --defined-only "$so" | awk '{print $3}')
  [ "$exports" = "GetSvrController" ] || fail "$so exports: $(echo "$exports" | tr '\n' ' ')"
}

cmake --install "$build" --prefix "$prefix" >/dev/null

# ---- Layout and run paths --------------------------------------------------------
# The components' demo exists only where Qt does.
components_demo=bin/orvane-components
[ "$with_qt" = ON ] || components_demo=
for f in bin/batchhost bin/orvane-encode-password bin/orvane-sign-plugin $components_demo \
    lib/KPVX42S.so lib/bde/KPVX42S.so lib/BrivoS.so lib/QZDownLoad.so lib/DiRadA5.so lib/Dezuruvero.so \
    lib/cmake/Orvane/OrvaneConfig.cmake lib/cmake/Orvane/OrvaneConfigVersion.cmake \
    lib/cmake/Orvane/OrvaneTargets.cmake lib/cmake/Orvane/OrvanePlugin.cmake \
    lib/pkgconfig/orvane.pc lib/pkgconfig/orvane-bde.pc share/orvane/plugin.map \
    share/orvane/schema/company.sql share/doc/orvane/README.md share/doc/orvane/writing-a-job.md \
    share/doc/orvane/operations.md share/doc/orvane/batchhost.md \
    share/doc/orvane/examples/pending-receipts/CMakeLists.txt \
    include/orvane/framework/BaseBatchSD.h include/orvane/plugin/DLLBTSvrCtrller.h; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
if find "$prefix" -name '*_tests' -o -name 'FWTESTJOB*' -o -name 'LC*.so' -o -name 'OrvTest*' | grep -q .; then
  fail "test files installed: $(find "$prefix" -name '*_tests' -o -name 'FWTESTJOB*' -o -name 'LC*.so' -o -name 'OrvTest*')"
fi
[ "$("$prefix/bin/batchhost" --version)" = "batchhost $version" ] || fail "batchhost --version: $("$prefix/bin/batchhost" --version)"
check_exports "$prefix/lib/KPVX42S.so"
check_exports "$prefix/lib/bde/KPVX42S.so"

# Programs look in ../lib, libraries beside themselves (and in lib/ from a folder below it);
# nothing they link is missing without any library path set.
while IFS= read -r so; do
  rel=${so#"$prefix/lib/"}
  want='$ORIGIN'
  case $rel in */*) want='$ORIGIN:$ORIGIN/..' ;; esac
  runpath=$(readelf -d "$so" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = "$want" ] || fail "$rel: run path '$runpath', expected '$want'"
done < <(find "$prefix/lib" -name '*.so')
for program in "$prefix"/bin/*; do
  runpath=$(readelf -d "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN/../lib' ] || fail "$program: run path '$runpath'"
done
if (find "$prefix/lib" -name '*.so'; ls "$prefix"/bin/*) | xargs env -u LD_LIBRARY_PATH ldd 2>&1 | grep 'not found'; then
  fail "unresolved libraries after installing"
fi
# An empty entry of a run path means the current folder: none in the build tree either.
while IFS= read -r file; do
  runpath=$( (readelf -d "$file" 2>/dev/null || true) | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case ":$runpath:" in *::*) [ -z "$runpath" ] || fail "$file: run path '$runpath' has an empty entry" ;; esac
done < <(find "$build/bin" "$build/lib" -type f)

# Every installed header compiles with the package's own flags, in both editions.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion orvane)" = "$version" ] || fail "orvane.pc version $(pkg-config --modversion orvane)"
includedir=$(pkg-config --variable=includedir orvane)
[ "$(cd "$includedir" && pwd -P)" = "$(cd "$prefix/include" && pwd -P)" ] ||
  fail "orvane.pc includedir $includedir, expected $prefix/include"
# Every installed header lies below include/orvane/, and is included by that path.
if find "$prefix/include" -type f ! -path "$prefix/include/orvane/*" | grep .; then
  fail "headers outside include/orvane"
fi
(cd "$prefix/include" && find orvane -name '*.h' | sort | sed 's|^\(.*\)|#include "\1"|') >"$work/all-headers.cpp"
[ -s "$work/all-headers.cpp" ] || fail "no headers installed"
for pc in orvane orvane-bde; do
  # shellcheck disable=SC2046
  "$cxx" -fsyntax-only $(pkg-config --cflags $pc) "$work/all-headers.cpp" || fail "installed headers ($pc)"
done

# The internal headers of the framework's folders (those that stay beside the
# sources) are out of reach, by their tree spelling and by the package's.
internal=()
for dir in "$prefix"/include/orvane/*/; do
  folder=$(basename "$dir")
  for h in "$src/$folder"/*.h; do
    [ -e "$h" ] && internal+=("$folder/$(basename "$h")")
  done
done
[ ${#internal[@]} -gt 0 ] || fail "no internal headers found in $src"
for h in "${internal[@]}"; do
  [ ! -e "$prefix/include/orvane/$h" ] || fail "internal header installed: include/orvane/$h"
  for spelling in "$h" "orvane/$h"; do
    echo "#include \"$spelling\"" >"$work/internal.cpp"
    # shellcheck disable=SC2046
    if "$cxx" -fsyntax-only $(pkg-config --cflags orvane) "$work/internal.cpp" 2>/dev/null; then
      fail "the internal header $spelling is reachable from the package"
    fi
  done
done

# The example includes the framework by "orvane/..." only (its own headers beside it).
example=$prefix/share/doc/orvane/examples/pending-receipts
if grep -hE '^\s*#\s*include\s*"' "$example"/*.cpp "$example"/*.h | grep -vE '"orvane/|"[A-Za-z0-9_]+\.h"'; then
  fail "the example includes headers by another path"
fi

# ---- The example through the CMake package -----------------------------------------
cmake -S "$example" -B "$work/example" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/example" >/dev/null || cmake --build "$work/example"
viaCMake=$work/example/PendingReceiptsS.so
check_exports "$viaCMake"

# The same job with one internal header included does not build against the package.
cp -r "$example" "$work/bad-example"
sed -i "1i #include \"${internal[0]}\"" "$work/bad-example/PendingReceiptsSD.cpp"
cmake -S "$work/bad-example" -B "$work/bad-example/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
if cmake --build "$work/bad-example/build" >"$work/bad-example.log" 2>&1; then
  fail "a job that includes the internal header ${internal[0]} builds against the package"
fi
grep -qF "${internal[0]}" "$work/bad-example.log" || { cat "$work/bad-example.log"; fail "the failed build does not name ${internal[0]}"; }

# ---- The same sources through pkg-config -------------------------------------------
mkdir -p "$work/pc"
viaPc=$work/pc/PendingReceiptsS.so
# shellcheck disable=SC2046
"$cxx" $(pkg-config --variable=plugin_cflags orvane) $(pkg-config --cflags orvane) "$example"/*.cpp \
  $(pkg-config --variable=plugin_ldflags orvane) -o "$viaPc" $(pkg-config --libs orvane)
check_exports "$viaPc"

# ---- Running it on the demo company -----------------------------------------------
demo=$work/demo
"$prefix/bin/batchhost" demo --dir "$demo" --receipts 4 --no-run >/dev/null
db=$demo/data/DEMO.db
# Beside the demo's four receipts: one more waiting (without tax, from a vendor the
# company does not know) and one that is not confirmed.
sqlite3 "$db" "INSERT INTO MOCTK (TK001, TK002, TK003, TK004, TK006, TK017, TK019, TK021, TK025, FLAG) VALUES
  ('5901', '26129000002', '20261216', 'V009', 'NTD', 200.5, NULL, 'Y', 'N', 1),
  ('5901', '26129000003', '20261217', 'V001', 'NTD', 300, 15, 'N', 'N', 1);"
before=$(sqlite3 "$db" .dump | sha256sum)

# The receipt lines of a run log (in the system code page, GB) as UTF-8.
lines() {
  iconv -f GBK -t UTF-8 "$1" | tr -d '\r' | grep -E '^[0-9]{4}-[0-9]+ ' || true
}

run() {  # run PLUGIN TAG OPTIONS
  ORVANE_REGISTRY=$demo/registry.reg "$prefix/bin/batchhost" run --plugin "$1" \
    --company DEMO --queue PR --user DS --tag "$2" --options "$3"
}

# Every pending receipt in key order, one line each (amounts as the demo company
# makes them: quantities times prices plus 5 % tax, the USD vendor at 30.5); the
# run posts nothing.
out=$(run "$viaCMake" T1 '["", "", "", "", "", ""]') || fail "run T1: $out"
grep -qxF 'Result text: Pending receipts: 5; Commits: 0 Records, RollBacks: 0 Records; ' <<<"$out" ||
  fail "run T1 result: $out"
log=$demo/log/PRT1.htm
[ -f "$log" ] || fail "no run log $log"
listed=$(lines "$log")
expected='5901-26120000001 20261201 V001 华东精工 NTD 231.00
5901-26120000004 20261204 V002 Pacific Tools USD 8.81
5901-26129000002 20261216 V009  NTD 200.50
5902-26120000002 20261202 V001 华东精工 NTD 269.85
5903-26120000003 20261203 V001 华东精工 NTD -308.70'
[ "$listed" = "$expected" ] || fail "run log T1 lists: $listed"
grep -q '^LogFile of PendingReceipts User :DS ' "$log" || fail "run log T1 header"
[ "$(sqlite3 "$db" .dump | sha256sum)" = "$before" ] || fail "the listing changed the company database"

# A list selection of receipt types reaches the statement (built through pkg-config this time).
out=$(run "$viaPc" T2 '["", {"list": ["5902", "5903"]}, "", "", "", ""]') || fail "run T2: $out"
grep -qxF 'Result text: Pending receipts: 2; Commits: 0 Records, RollBacks: 0 Records; ' <<<"$out" ||
  fail "run T2 result: $out"
listed=$(lines "$demo/log/PRT2.htm" | cut -d' ' -f1 | tr '\n' ' ')
[ "$listed" = '5902-26120000002 5903-26120000003 ' ] || fail "run log T2 lists: $listed"

# Named run options come from the job's own description beside its plug-in: the
# installed voucher job's, and the example's one option (batchhost names neither).
help=$("$prefix/bin/batchhost" run --plugin "$prefix/lib/KPVX42S.so" --help) || fail "KPVX42S --help: $help"
grep -q -- '--voucher-type TYPE' <<<"$help" || fail "KPVX42S --help lacks its options: $help"
help=$("$prefix/bin/batchhost" run --plugin "$viaCMake" --help) || fail "example --help: $help"
grep -q -- '--receipt-types SEL' <<<"$help" || fail "the example's --help lacks its option: $help"
grep -q -- '--voucher-type' <<<"$help" && fail "the example's --help lists the voucher job's options: $help"
out=$(ORVANE_REGISTRY=$demo/registry.reg "$prefix/bin/batchhost" run --plugin "$viaCMake" \
  --company DEMO --queue PR --user DS --tag T4 --receipt-types 5902) || fail "run T4: $out"
grep -qxF 'Result text: Pending receipts: 1; Commits: 0 Records, RollBacks: 0 Records; ' <<<"$out" ||
  fail "run T4 result: $out"

# After the voucher job has run on the same company, the listing names exactly the
# confirmed receipts it left unposted; none left, the framework's own message says so.
"$prefix/bin/batchhost" demo --dir "$demo" >/dev/null
left=$(sqlite3 "$db" "SELECT TK001 || '-' || TK002 FROM MOCTK WHERE TK021 = 'Y' AND TK025 = 'N' ORDER BY 1")
out=$(run "$viaCMake" T3 '["", "", "", "", "", ""]') || fail "run T3: $out"
listed=$(lines "$demo/log/PRT3.htm" | cut -d' ' -f1)
[ "$listed" = "$left" ] || fail "run log T3 lists '$listed', unposted: '$left'"
if [ -z "$left" ]; then
  result='Result text: 无符合的信息!!; Commits: 0 Records, RollBacks: 0 Records; '
else
  result="Result text: Pending receipts: $(wc -l <<<"$left"); Commits: 0 Records, RollBacks: 0 Records; "
fi
grep -qxF "$result" <<<"$out" || fail "run T3 result: $out"
echo "installed package, example job through CMake and pkg-config: OK"
