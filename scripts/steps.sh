# Shared by the scripts: one line per step on standard error, and a build
# that says how far it is instead of printing nothing for minutes.
# shellcheck shell=bash

step() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }

# build_with_count BUILD_DIR [cmake --build options...]: ninja's progress as a
# line per tenth of the work; everything ninja prints besides its progress
# (compiler messages, failures) is passed through as it comes.
build_with_count() {
  local dir="$1"
  shift
  cmake --build "$dir" "$@" 2>&1 | awk -v who="${0##*/}" '
    /^\[[0-9]+\/[0-9]+\] / {
      split(substr($1, 2, length($1) - 2), n, "/")
      tenth = int(n[1] * 10 / n[2])
      if (tenth > last || n[1] == n[2]) { printf "%s: building %d/%d\n", who, n[1], n[2]; last = tenth; fflush() }
      next
    }
    /^ninja: no work to do/ { printf "%s: building: up to date\n", who; fflush(); next }
    { print; fflush() }
  ' >&2
}
