#!/usr/bin/env bash
# Installs what is missing, builds and starts the application; arguments go to it (a CSV file).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
app="$root/build/timediagram"
if [ ! -x "$app" ]; then
  echo "run.sh: the build made no application at $app" >&2
  exit 1
fi
exec "$app" "$@"
