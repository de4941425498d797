#!/usr/bin/env bash
# Runs every fuzz target that `make fuzz` built for a while each, and fails when any of them finds a fault
# (a crash, a sanitizer report, a leak, a hang or running out of memory); the input that did it is kept.
# Usage: scripts/run-fuzz.sh [SECONDS [FUZZDIR]].
#
# A target starts from the committed fixtures of its format where there are any, so that the short run goes
# past the header checks at once instead of spending its time finding a valid header. The fixtures are copied:
# libFuzzer adds what it finds to its first corpus folder, and that must never be the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
fuzzdir=${2:-build/fuzz}
bindir=$fuzzdir/fuzz
workdir=$fuzzdir/run

# Seeds per target: find(1) name patterns under tests/fixtures (case-insensitive, since the archive keeps the
# names as another system wrote them). A target missing here starts from nothing.
declare -A seeds=(
  [fuzz_zamer]='*.zmr M*.0[0-9][0-9]'
  [fuzz_ini]='*.ini *.inf'
  [fuzz_passport]='*.psp'
  [fuzz_nameset]='*.nam'
)

shopt -s nullglob
targets=("$bindir"/fuzz_*)
shopt -u nullglob
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets in $bindir; build them first with: make fuzz" >&2
  exit 2
fi

rm -rf "$workdir"
failed=()
for bin in "${targets[@]}"; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  name=$(basename "$bin")
  corpus=$workdir/$name/corpus
  artifacts=$workdir/$name/artifacts
  mkdir -p "$corpus" "$artifacts"
  count=0
  for pattern in ${seeds[$name]:-}; do
    while IFS= read -r -d '' f; do
      # Fixtures of the same name in different folders are different files: keep each one.
      cp "$f" "$corpus/seed$count-$(basename "$f")"
      count=$((count + 1))
    done < <(find tests/fixtures -type f -iname "$pattern" -print0)
  done
  echo "== $name: ${seconds}s from $count seed files"
  # One input taking 30 s counts as a hang: no file of ours should take a second, and a shared CI machine
  # can stretch a second a lot.
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >"$workdir/$name/log" 2>&1; then
    echo "run-fuzz: $name found a fault; its input is in $artifacts, the end of its log:" >&2
    tail -n 40 "$workdir/$name/log" >&2
    failed+=("$name")
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added):' "$workdir/$name/log" | sed 's/^/   /' || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run-fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding"
