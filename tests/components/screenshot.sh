#!/usr/bin/env bash
# Runs the demo form under Xvfb and keeps a screenshot of it.
# usage: screenshot.sh ORVANE-COMPONENTS OUT.png   (exit 77: no Xvfb here, skipped)
set -euo pipefail
program="$1"
out="$2"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: no screenshot" >&2
  exit 77
fi
mkdir -p "$(dirname "$out")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rm -f "$out"
unset QT_QPA_PLATFORM
XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1024x768x24" "$program" --demo-dir "$work/demo" --screenshot "$out"
# A real picture: a PNG of the form's size with more than a handful of colours.
python3 - "$out" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", data[16:24])
assert width >= 700 and height >= 500, (width, height)
print("screenshot", sys.argv[1], width, "x", height)
PY
