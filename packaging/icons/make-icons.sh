#!/usr/bin/env bash
# Renders the program's logo (resources/icons/logo.svg) into the hicolor PNG sizes that desktops look for
# besides the scalable SVG. The PNGs are committed, so that building needs no SVG renderer; run this again
# after the logo changes. Needs rsvg-convert (Debian: librsvg2-bin) and optipng when present.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
logo="$here/../../resources/icons/logo.svg"
for size in 16 24 32 48 64 128 256; do
  out="$here/hicolor/${size}x${size}/apps/org.velmar.Velmar.png"
  mkdir -p "$(dirname "$out")"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio --format png --output "$out.tmp" "$logo"
  if command -v optipng >/dev/null; then optipng -quiet -o5 "$out.tmp"; fi
  mv "$out.tmp" "$out"
done
echo "icons written to $here/hicolor"
