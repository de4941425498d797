#!/usr/bin/env bash
# make-screenshots.sh VELMAR: the manual's pictures, taken by the program itself (velmar --screenshot) on a
# fresh demo archive in a temporary base directory, under the offscreen platform. Run it again after the
# windows change; the PNGs in images/ are committed. The printed page comes from velmar-cli (next to
# velmar): the same page painter as the print command, on a measurement of the same demo archive.
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: $0 PATH-TO-velmar" >&2
  exit 2
fi
velmar=$(realpath "$1")
images="$(cd "$(dirname "$0")" && pwd)/images"
home=$(mktemp -d "${TMPDIR:-/tmp}/velmar-manual.XXXXXX")
trap 'rm -rf "$home"' EXIT

shoot() {
  local name=$1 view=$2
  local args=(--home "$home" --screenshot "$home/$name.png")
  [[ -n "$view" ]] && args+=(--screenshot-view "$view")
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$velmar" "${args[@]}"
  mv "$home/$name.png" "$images/$name.png"
}

shoot browser ""
shoot signal signal
shoot spectrum spectrum
shoot envelope envelope
shoot tiled tiled
shoot menu menu

cli="$(dirname "$velmar")/velmar-cli"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$cli" demo-archive "$home/demo" >/dev/null
latest=$(find "$home/demo/_STAN002/_CEH001/_AGR001" -name 'M*.001' | sort | tail -n 1)
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$cli" plot "$latest" --channel 1 --png "$images/printed-page.png" --dpi 90 >/dev/null
echo "pictures written to $images"
