#!/usr/bin/env bash
# Builds the launcher and starts it: README's first command.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

app="build-release/HaulnetMacLauncher.app/Contents/MacOS/HaulnetMacLauncher"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the launcher under Xvfb, where it is not visible." >&2
  exec xvfb-run -a "$app" "$@"
fi
exec "$app" "$@"
