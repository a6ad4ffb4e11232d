#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
app="$root/build/timediagram"
if [ ! -x "$app" ]; then
  echo "The application is not built yet: the library and its tests are (run scripts/test.sh)."
  exit 0
fi
exec "$app"
