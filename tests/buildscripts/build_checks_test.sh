#!/usr/bin/env bash
# Configures copies of the source tree, each with one fault a rename or a
# merge makes (or a plug-in that links both editions' layers), and expects the configure to fail with a message that names
# it; the unchanged copy must configure.
#
# build_checks_test.sh SOURCE_DIR GENERATOR
set -euo pipefail
src=$1 generator=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/orv-build-checks-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A copy of the sources without build folders or version control.
copy() {
  mkdir -p "$work/$1"
  tar -C "$src" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$work/$1" -xf -
}

configure() {  # configure NAME: the configure output in $work/NAME.log, its status returned
  cmake -S "$work/$1" -B "$work/$1/build" -G "$generator" >"$work/$1.log" 2>&1
}

# Case: name | file | edit (sed) | what the failed configure must say.
cases=(
  "renamed-library|job/CMakeLists.txt|s/orv_job_text/orv_job_texts/g|job_text_tests links 'orv_job_text'"
  "renamed-test-support|tests/support/CMakeLists.txt|s/orv_test_support\\b/orv_testsupport/g|links 'orv_test_support'"
  "renamed-test-plugin|tests/plugin/CMakeLists.txt|s/\\bLCFULL\\b/LCCOMPLETE/g|LCFULL"
  "mixed-editions|plugin/Kpvx42S.cmake|s/LIBS orv_job_bde\\)/LIBS orv_job_bde orv_ui)/|KPVX42S_BDE: orv_config and orv_config_bde"
)

copy unchanged
configure unchanged || { tail -30 "$work/unchanged.log"; fail "the unchanged tree does not configure"; }
grep -q 'Optional parts of this build' "$work/unchanged.log" || fail "no configure summary"
rm -rf "$work/unchanged"

for entry in "${cases[@]}"; do
  IFS='|' read -r name file edit expected <<<"$entry"
  copy "$name"
  sed -i -E "$edit" "$work/$name/$file"
  ! cmp -s "$src/$file" "$work/$name/$file" || fail "$name: the edit changed nothing in $file"
  if configure "$name"; then
    fail "$name: the configure succeeded"
  fi
  grep -qF -- "$expected" "$work/$name.log" || { cat "$work/$name.log"; fail "$name: no message with '$expected'"; }
  rm -rf "${work:?}/$name"
done

# A source a merge adds without listing it.
copy unlisted
echo 'int Unlisted() { return 0; }' >"$work/unlisted/tests/db/UnlistedTest.cpp"
if configure unlisted; then
  fail "unlisted source: the configure succeeded"
fi
grep -qF 'tests/db/UnlistedTest.cpp' "$work/unlisted.log" || { cat "$work/unlisted.log"; fail "unlisted source not named"; }
echo "renamed targets and an unlisted source fail the configure: OK"
