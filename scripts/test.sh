#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root/build"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
ctest --output-on-failure -j"$(nproc)" | tee "$log"
skipped="$(grep -cE '(RealWindow|QtWidget)\..*\(Skipped\)' "$log" || true)"
if [ "$skipped" -gt 0 ]; then
  echo "note: $skipped real-window tests were skipped (no Xvfb or xdotool here); CI runs them"
fi
