#!/usr/bin/env bash
# Fails when a tracked .cpp or .hpp file differs from what .clang-format makes of it, and names every such file.
# The verdict depends on the formatter's version (each major release moves some lines), so only the one
# scripts/install-deps.sh installs is trusted: another version could fail a tree that is in order, or pass
# one that is not.
set -euo pipefail
cd "$(dirname "$0")/.."

want_major=14
clang_format=${CLANG_FORMAT:-clang-format}

if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "check-format: $clang_format not found; run scripts/install-deps.sh (it installs clang-format $want_major)" >&2
  exit 2
fi
version=$("$clang_format" --version | head -n 1)
major=$(sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p' <<<"$version")
if [ "$major" != "$want_major" ]; then
  echo "check-format: need clang-format $want_major (Debian 12's), but $clang_format reports: $version" >&2
  echo "check-format: install it with scripts/install-deps.sh, or point CLANG_FORMAT at a $want_major.x binary" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.hpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no tracked .cpp or .hpp files found" >&2
  exit 2
fi

off=()
for f in "${files[@]}"; do
  if ! "$clang_format" --dry-run --Werror "$f" >/dev/null 2>&1; then
    off+=("$f")
  fi
done

if [ ${#off[@]} -ne 0 ]; then
  echo "check-format: ${#off[@]} of ${#files[@]} files are off format (see them with: $clang_format --dry-run FILE):" >&2
  printf '  %s\n' "${off[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files in format ($version)"
