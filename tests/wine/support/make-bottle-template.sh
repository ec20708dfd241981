#!/usr/bin/env bash
# Makes the Wine prefix that every real-Wine test copies as its bottle: wineboot is slow, so the
# test run makes it once. A prefix that the same Wine already made is kept.
# Usage: make-bottle-template.sh <template folder> <wine64> <wineserver>
set -euo pipefail
template=$(realpath -m "$1") wine=$2 wineserver=$3
marker="$template/.hn-template"

if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
  echo "No Wine at $wine: the real-Wine tests skip (Debian package wine64; scripts/install-deps.sh)"
  exit 0
fi
version=$("$wine" --version)
if [ -f "$marker" ] && [ "$(cat "$marker")" = "$version" ]; then
  echo "Kept $template ($version)"
  exit 0
fi

rm -rf "$template" "$template.new"
work=$(mktemp -d)
export WINEPREFIX="$template.new" HOME="$work/home" TMPDIR="$work/tmp"
trap '"$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$work" "$template.new"' EXIT
mkdir -p "$HOME/Documents" "$TMPDIR"
export WINEARCH=win64 WINEDEBUG=-all
# Nothing may wait for a display or offer to download Mono or Gecko.
unset DISPLAY WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot --init
# The null graphics driver: windows exist, nothing is drawn, no display is needed.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >/dev/null
# The registry is on disk only once the server has ended.
"$wineserver" -w
# Debian's Wine names the server's folder in the prefix; each bottle makes its own.
rm -f "$WINEPREFIX/wineserver"
echo "$version" > "$WINEPREFIX/.hn-template"
mv "$WINEPREFIX" "$template"
echo "Made $template ($version)"
