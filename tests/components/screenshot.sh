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
# Under the sanitizers: what the X11 plug-in's D-Bus library keeps is not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1024x768x24" "$program" --demo-dir "$work/demo" --screenshot "$out"
# A real picture: a PNG at least as large as the form.
signature="$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')"
[ "$signature" = "89504e470d0a1a0a" ] || { echo "$out is not a PNG" >&2; exit 1; }
read -r width height < <(od -An -tu1 -j16 -N8 "$out" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
if [ "$width" -lt 700 ] || [ "$height" -lt 500 ]; then
  echo "$out is only ${width} x ${height}" >&2
  exit 1
fi
echo "screenshot $out ${width} x ${height}"
