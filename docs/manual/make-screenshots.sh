#!/usr/bin/env bash
# make-screenshots.sh VELMAR: the manual's pictures, taken by the program itself (velmar --screenshot) on a
# fresh demo archive in a temporary base directory, under the offscreen platform. Run it again after the
# windows change; the PNGs in images/ are committed.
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
echo "pictures written to $images"
