#!/usr/bin/env bash
# Runs the demo form under Xvfb and keeps screenshots of it: the form as
# designed (GB), the form converted to Big5 and a write-back error's message
# box shown on that display.
# usage: screenshot.sh ORVANE-COMPONENTS OUTDIR   (exit 77: no Xvfb here, skipped)
# ORV_EMULATOR runs a program built for another system (Wine for Windows).
set -euo pipefail
program="$1"
outdir="$2"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: no screenshot" >&2
  exit 77
fi
mkdir -p "$outdir"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM WINEQT_QPA_PLATFORM
run=("$program")
[ -z "${ORV_EMULATOR:-}" ] || run=("$ORV_EMULATOR" "$program")
# Under the sanitizers: what the X11 plug-in's D-Bus library keeps is not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# A real picture: a PNG at least as large as asked.
check() {
  local out="$1" minw="$2" minh="$3"
  local signature width height
  signature="$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')"
  [ "$signature" = "89504e470d0a1a0a" ] || { echo "$out is not a PNG" >&2; exit 1; }
  read -r width height < <(od -An -tu1 -j16 -N8 "$out" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  if [ "$width" -lt "$minw" ] || [ "$height" -lt "$minh" ]; then
    echo "$out is only ${width} x ${height}" >&2
    exit 1
  fi
  echo "screenshot $out ${width} x ${height}"
}

rm -f "$outdir/orvane-components.png" "$outdir/orvane-components-big5.png" "$outdir/orvane-components-message-box.png"
XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1024x768x24" "${run[@]}" --demo-dir "$work/demo" \
  --screenshot "$outdir/orvane-components.png"
check "$outdir/orvane-components.png" 700 500
XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1024x768x24" "${run[@]}" --demo-dir "$work/demo-big5" \
  --ui-code-page 950 --screenshot "$outdir/orvane-components-big5.png" \
  --message-screenshot "$outdir/orvane-components-message-box.png"
check "$outdir/orvane-components-big5.png" 700 500
check "$outdir/orvane-components-message-box.png" 150 60
