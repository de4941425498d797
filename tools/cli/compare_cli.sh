#!/usr/bin/env bash
# compare_cli.sh OLD NEW: runs a table of velmar-cli invocations with two builds of the program and reports
# every difference in stdout, stderr, exit code and the files a command leaves behind. Meant for a change
# that must not alter what the command line does; exits 0 when the two agree on every case, apart from the
# parts a case names as changed on purpose (CHANGED=..., below).
#
# Each run works in a fresh sandbox holding the same copies of the fixtures, at the same path for both
# binaries (measurement files hold their own path); the sandbox path is shown as "@S". Runs are serial:
# the demo archive generation is the slow part (about a minute under the sanitizers).
#
# Build both binaries the same way (build type, sanitizers): an optimised and a debug build of the same code
# differ in the last digits of FFT results, and the exports print every digit.

set -u

if [[ $# -ne 2 ]]; then
    echo "usage: $0 OLD-velmar-cli NEW-velmar-cli" >&2
    exit 2
fi
OLD=$(realpath "$1")
NEW=$(realpath "$2")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
FIX="$ROOT/tests/fixtures"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmar-cli-compare.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# ---- fixtures, the same for both sandboxes ----

SEED="$WORK/seed"
mkdir -p "$SEED/zmr" "$SEED/csv" "$SEED/home/INI" "$SEED/emptyhome" "$SEED/notable/INI" "$SEED/emptydir"
cp "$FIX"/zamer/*.zmr "$SEED/zmr/"
cp -a "$FIX/archive/plant" "$SEED/plant"
cp -a "$FIX/archive/home/." "$SEED/home/" 2>/dev/null
cp "$ROOT"/resources/ini/* "$SEED/home/INI/" 2>/dev/null
cp "$ROOT/resources/ini/MAIN.INI" "$SEED/notable/INI/"
# Damaged measurement files: cut short, cut inside the channel table, garbage, empty, a directory.
head -c 100 "$FIX/zamer/v301_full.zmr" > "$SEED/zmr/cut100.zmr"
head -c 2000 "$FIX/zamer/v301_full.zmr" > "$SEED/zmr/cut2000.zmr"
head -c 4200 "$FIX/zamer/v301_full.zmr" > "$SEED/zmr/cut4200.zmr"
printf 'not a measurement at all\n%.0s' {1..40} > "$SEED/zmr/garbage.zmr"
: > "$SEED/zmr/empty.zmr"
mkdir "$SEED/zmr/dir.zmr"
# A measurement whose bytes are flipped past the header: read, but with nonsense inside.
cp "$FIX/zamer/v301_full.zmr" "$SEED/zmr/flipped.zmr"
printf '\xff\xff\xff\xff\xff\xff\xff\xff' | dd of="$SEED/zmr/flipped.zmr" bs=1 seek=3000 conv=notrunc 2>/dev/null
# CSV inputs for import-csv.
printf '1\n2\n3\n-4.5\n' > "$SEED/csv/plain.csv"
printf 'x,y\n0,1\n0.5,2\n1,3\n' > "$SEED/csv/header.csv"
printf '# comment\n\n1;2\n2\t3\r\n  +7 \n' > "$SEED/csv/mixed.csv"
printf '10,1,0,0.5\n20,0.5,90,0.25\n30,0.25,180,0\n' > "$SEED/csv/harm.csv"
printf '10,1,0\n' > "$SEED/csv/harm3.csv"
printf '1\nabc\n' > "$SEED/csv/bad.csv"
printf '1,2,3\n' > "$SEED/csv/three.csv"
printf '# nothing\n\n' > "$SEED/csv/novalues.csv"
printf 'x\n' > "$SEED/csv/onlyheader.csv"
printf '1\ninf\n' > "$SEED/csv/inf.csv"
# An acceleration of whole sine periods (3 m/s2 at 80 Hz, 0.5 at 300 Hz) over 4096 samples a second, and
# 8,192 distinct values.
awk 'BEGIN { p = 8 * atan2(1, 1); for (i = 0; i < 4096; i++) printf "%.17g\n", 3 * sin(p * 80 * i / 4096) + 0.5 * sin(p * 300 * i / 4096) }' > "$SEED/csv/acc.csv"
awk 'BEGIN { for (i = 0; i < 8192; i++) printf "%.17g\n", 7 * sin(i * 0.37) + 0.001 * i }' > "$SEED/csv/many.csv"
: > "$SEED/csv/empty.csv"
# Non-UTF-8 bytes in an archive name (a directory copied from another system).
cp -a "$FIX/archive/plant" "$SEED/oddplant"
mkdir -p "$SEED/oddplant/_STAN0$(printf '\xe9')9"

# One demo archive, made by the old binary, is the shared reading fixture.
env -u VELMAR_HOME "$OLD" demo-archive "$SEED/demo" --seed 7 > /dev/null 2>&1 || {
    echo "the old binary cannot write the demo archive" >&2
    exit 2
}
DEMO_ZMR=$(cd "$SEED" && find demo -type f -name 'M*' | sort | head -n 1)

# ---- the table: one invocation per line; leading NAME=VALUE words go to the environment ----
# Paths are relative to the sandbox (the working directory); $S is the sandbox itself. Two leading words feed
# the command instead: STDIN=FILE pipes FILE into its standard input (which is /dev/null otherwise), and
# FIFO=FILE makes the FIFO "in.fifo" in the sandbox with a writer sending FILE into it. CHANGED=PARTS (a comma
# list of rc, out, err, files) records what the new program does differently on purpose: those parts are
# shown when they differ but not counted, and every other part must still agree.

read -r -d '' CASES <<'TABLE'
# general
(none)
help
--help
-h
version
--version
frobnicate
""
# archive tree
archive
archive help
archive --help
archive tree
archive tree plant
archive tree plant --home home
archive tree plant/ --home home --json
archive tree plant --home home --depth 0
archive tree plant --home home --depth 2 --json
archive tree plant --home home --depth -1
archive tree plant --home home --depth x
archive tree plant --home home --depth 2x
archive tree plant --home
archive tree plant --home emptyhome
archive tree plant --home nowhere
archive tree plant other --home home
archive tree plant --frob --home home
archive tree nowhere --home home
archive tree zmr/v301_full.zmr --home home
archive tree demo --json --home home
archive tree demo --depth 3
archive tree $S/demo --depth 2 --home $S/home
archive tree oddplant --home home
archive tree oddplant --home home --json
VELMAR_HOME=home archive tree plant --depth 1
VELMAR_HOME=emptyhome archive tree plant --depth 1
VELMAR_HOME= archive tree plant --depth 1 --json
archive list plant
# zamer: usage
CHANGED=err zamer
CHANGED=out zamer help
CHANGED=out zamer --help
CHANGED=err zamer frob
CHANGED=err zamer info
CHANGED=err zamer info a b
CHANGED=err zamer info --frob zmr/v301_full.zmr
# zamer info: good and damaged files
zamer info zmr/v301_full.zmr
zamer info zmr/v300_full.zmr
zamer info zmr/v301_tables_full.zmr
zamer info zmr/v301_zero_masks.zmr
zamer info zmr/created_2ch.zmr
zamer info $DEMO
zamer info zmr/missing.zmr
zamer info zmr/cut100.zmr
zamer info zmr/cut2000.zmr
zamer info zmr/cut4200.zmr
zamer info zmr/garbage.zmr
zamer info zmr/empty.zmr
zamer info zmr/dir.zmr
zamer info zmr/flipped.zmr
# zamer export: raw channels
CHANGED=err zamer export zmr/v301_full.zmr
CHANGED=err zamer export zmr/v301_full.zmr --channel
CHANGED=err zamer export --channel 1
zamer export zmr/v301_full.zmr --channel 1
zamer export zmr/v301_full.zmr --channel 1 --csv
zamer export zmr/v301_full.zmr --channel 1 --json
CHANGED=err zamer export zmr/v301_full.zmr --channel 1 --csv --json
zamer export zmr/v301_full.zmr --channel 2 --json
zamer export zmr/v301_full.zmr --channel 3
zamer export zmr/v301_full.zmr --channel 3 --json
zamer export zmr/v301_full.zmr --channel 4
zamer export zmr/v301_full.zmr --channel 5
zamer export zmr/v301_full.zmr --channel 6
CHANGED=err zamer export zmr/v301_full.zmr --channel 0
CHANGED=err zamer export zmr/v301_full.zmr --channel 65536
CHANGED=err zamer export zmr/v301_full.zmr --channel 1x
CHANGED=err zamer export zmr/v301_full.zmr --channel -1
zamer export zmr/v300_full.zmr --channel 1
zamer export zmr/v300_full.zmr --channel 2 --json
zamer export zmr/v300_full.zmr --channel 3
zamer export zmr/v301_zero_masks.zmr --channel 1
zamer export zmr/created_2ch.zmr --channel 1
zamer export zmr/missing.zmr --channel 1
zamer export zmr/cut2000.zmr --channel 1
zamer export zmr/cut4200.zmr --channel 1
zamer export zmr/cut4200.zmr --channel 2
zamer export zmr/garbage.zmr --channel 1
zamer export zmr/flipped.zmr --channel 1
CHANGED=err zamer export zmr/v301_full.zmr --channel 1 --frob
CHANGED=err zamer export zmr/v301_full.zmr --channel 1 extra
# zamer export: conversions, kinds and quantities by number and by code
zamer export $DEMO --channel 1 --kind 4 --quantity 2
zamer export $DEMO --channel 1 --kind Spc --quantity Vel --home home
zamer export $DEMO --channel 1 --kind spc --quantity vel --json --home home
zamer export $DEMO --channel 1 --kind SPC --quantity 4 --window hann --home home
zamer export $DEMO --channel 1 --kind Spc --quantity Acc --window rect --f1 10 --f2 200 --home home
CHANGED=err zamer export $DEMO --channel 1 --kind Spc --quantity Dis --window blackman --home home
zamer export $DEMO --channel 1 --kind Spf --home home
zamer export $DEMO --channel 1 --kind Spo --home home
zamer export $DEMO --channel 1 --kind Gar --quantity Vel --home home
zamer export $DEMO --channel 1 --kind Gar --quantity Vel --json --home home
zamer export $DEMO --channel 1 --kind Kep --home home
zamer export $DEMO --channel 1 --kind Pwb --quantity Vel --bands third --home home
zamer export $DEMO --channel 1 --kind Pwb --quantity Vel --bands octave --json --home home
zamer export $DEMO --channel 1 --kind Pwb --quantity Vel --bands half --home home
zamer export $DEMO --channel 1 --kind Pwb --quantity Vel --bands 1.5 --home home
CHANGED=err zamer export $DEMO --channel 1 --kind Pwb --quantity Vel --bands 1 --home home
CHANGED=err zamer export $DEMO --channel 1 --kind Pwb --quantity Vel --bands wide --home home
zamer export $DEMO --channel 1 --kind Env --home home
zamer export $DEMO --channel 1 --kind Sig --quantity Vel --home home
zamer export $DEMO --channel 1 --kind Sig --quantity Dis --t1 0.1 --t2 0.2 --home home
CHANGED=err zamer export $DEMO --channel 1 --kind Sig --quantity Vel --t1 abc --home home
zamer export $DEMO --channel 1 --kind Spc --quantity Vel --df 1 --f1 0 --f2 50 --home home
CHANGED=err zamer export $DEMO --channel 1 --kind Spc --quantity Vel --df x --home home
zamer export $DEMO --channel 1 --kind Spc --quantity Vel --t1 0.5 --t2 0.1 --home home
zamer export $DEMO --channel 2 --kind Sig --home home
zamer export $DEMO --channel 2 --quantity Acc --home home
zamer export $DEMO --channel 2 --quantity Dis --json --home home
zamer export $DEMO --channel 5 --kind Spc --quantity Acc --home home
CHANGED=err zamer export $DEMO --channel 1 --kind Xyz --home home
CHANGED=err zamer export $DEMO --channel 1 --kind 3 --home home
CHANGED=err zamer export $DEMO --channel 1 --quantity Xyz --home home
CHANGED=err zamer export $DEMO --channel 1 --quantity 0 --home home
zamer export $DEMO --channel 1 --kind Spc --home notable
zamer export $DEMO --channel 1 --kind Spc --home nowhere
zamer export $DEMO --channel 1 --kind Spc --home $S/home
VELMAR_HOME=notable zamer export $DEMO --channel 1 --kind Spc
VELMAR_HOME=home zamer export $DEMO --channel 1 --kind Spc --quantity Vel
VELMAR_HOME= zamer export $DEMO --channel 1 --kind Spc --quantity Vel
zamer export $DEMO --channel 99 --kind Spc --home home
zamer export zmr/v301_full.zmr --channel 1 --kind Spc --quantity Vel --home home
zamer export zmr/v301_full.zmr --channel 2 --kind Sig --home home
zamer export zmr/v301_full.zmr --channel 3 --kind Spc --home home
zamer export zmr/v301_full.zmr --channel 4 --kind Spc --quantity Vel --home home
# zamer rms
CHANGED=err zamer rms
CHANGED=err zamer rms $DEMO
zamer rms $DEMO --channel 1
zamer rms $DEMO --channel 1 --calibration
zamer rms $DEMO --channel 2 --home home
zamer rms $DEMO --channel 13 --home home
zamer rms $DEMO --channel 1 --home notable
CHANGED=err zamer rms $DEMO --channel 1 --window hann
zamer rms zmr/v301_full.zmr --channel 1 --home home
zamer rms zmr/v301_full.zmr --channel 3 --home home
zamer rms zmr/v301_full.zmr --channel 5 --home home
zamer rms zmr/missing.zmr --channel 1
# zamer import-csv
CHANGED=err zamer import-csv
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity 4 --step 0.001
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity 4 csv/plain.csv
CHANGED=files zamer import-csv out.zmr --kind 2 --quantity 4 --step 0.001 csv/plain.csv
CHANGED=files zamer import-csv sub/out.zmr --kind 2 --quantity 4 --step 0.001 csv/plain.csv
CHANGED=files zamer import-csv out.zmr --kind 2 --quantity 4 --step 0.5 --first-x 2 csv/header.csv csv/mixed.csv csv/plain.csv
CHANGED=files zamer import-csv out.zmr --kind 4 --quantity 2 --step 1.25 csv/plain.csv
CHANGED=files zamer import-csv out.zmr --kind 64 --quantity 2 --step 1 csv/harm.csv
zamer import-csv out.zmr --kind 64 --quantity 2 --step 1 csv/harm3.csv
zamer import-csv out.zmr --kind 64 --quantity 2 --step 1 csv/plain.csv
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 csv/bad.csv
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 csv/three.csv
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 csv/novalues.csv
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 csv/onlyheader.csv
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 csv/inf.csv
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 csv/empty.csv
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 csv/missing.csv
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 csv
CHANGED=err zamer import-csv out.zmr --kind 3 --quantity 4 --step 1 csv/plain.csv
CHANGED=err zamer import-csv out.zmr --kind 0 --quantity 4 --step 1 csv/plain.csv
CHANGED=rc,out,err,files zamer import-csv out.zmr --kind Sig --quantity 4 --step 1 csv/plain.csv
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity 5 --step 1 csv/plain.csv
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity 4 --step 0 csv/plain.csv
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity 4 --step -1 csv/plain.csv
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity 4 --step x csv/plain.csv
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 --first-x y csv/plain.csv
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 --frob csv/plain.csv
zamer import-csv zmr/v301_full.zmr --kind 2 --quantity 4 --step 1 csv/plain.csv
zamer import-csv emptydir --kind 2 --quantity 4 --step 1 csv/plain.csv
zamer import-csv nowhere/out.zmr --kind 2 --quantity 4 --step 1 csv/plain.csv
# zamer import-csv: kinds and quantities by code; the velocity RMS, from the conversion table of --home
CHANGED=rc,out,err,files zamer import-csv out.zmr --kind Sig --quantity Acc --step 0.000244140625 csv/acc.csv
CHANGED=rc,out,err,files zamer import-csv out.zmr --kind spc --quantity VEL --step 5 csv/plain.csv
CHANGED=rc,out,err,files zamer import-csv out.zmr --kind Gar --quantity Vel --step 1 csv/harm.csv
CHANGED=err zamer import-csv out.zmr --kind Spectrum --quantity 4 --step 1 csv/plain.csv
CHANGED=err zamer import-csv out.zmr --kind 2 --quantity Nkt --step 1 csv/plain.csv
CHANGED=files zamer import-csv out.zmr --kind 2 --quantity 16 --step 0.000244140625 csv/acc.csv
CHANGED=files zamer import-csv out.zmr --kind 2 --quantity 1 --step 0.000244140625 csv/acc.csv
CHANGED=rc,out,err,files zamer import-csv out.zmr --kind 2 --quantity 4 --step 0.000244140625 --home home csv/acc.csv
CHANGED=rc,err zamer import-csv out.zmr --kind 2 --quantity 4 --step 0.001 --home notable csv/plain.csv
CHANGED=rc,out,err,files VELMAR_HOME=notable zamer import-csv out.zmr --kind 2 --quantity 4 --step 0.001 csv/plain.csv
# zamer import-csv and export: 8,192 times in [1, 2), every one printed apart
CHANGED=files zamer import-csv out.zmr --kind 2 --quantity 4 --step 0.0001220703125 --first-x 1 csv/many.csv
# zamer import-csv: input from pipes
CHANGED=files STDIN=csv/plain.csv zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 /dev/stdin
CHANGED=files STDIN=csv/header.csv zamer import-csv out.zmr --kind 2 --quantity 4 --step 0.5 csv/plain.csv /dev/stdin
STDIN=csv/bad.csv zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 /dev/stdin
STDIN=csv/empty.csv zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 /dev/stdin
STDIN=csv/plain.csv zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 -
CHANGED=files FIFO=csv/mixed.csv zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 in.fifo
CHANGED=files FIFO=csv/harm.csv zamer import-csv out.zmr --kind 64 --quantity 2 --step 1 in.fifo
CHANGED=err FIFO=csv/plain.csv zamer import-csv out.zmr --kind 3 --quantity 4 --step 1 in.fifo
zamer import-csv out.zmr --kind 2 --quantity 4 --step 1 /dev/null
# demo-archive
demo-archive
demo-archive --seed 3
demo-archive d1 d2
demo-archive d1 --seed
demo-archive d1 --seed x
demo-archive d1 --seed -3
demo-archive d1 --frob
demo-archive demo
demo-archive zmr/v301_full.zmr
demo-archive newdemo --seed 5
demo-archive emptydir
TABLE

# What a command left in the sandbox: every file with its size, and the readable content of new measurement
# files (their creation time masked, as two runs a second apart differ there).
Snapshot() {
    local sandbox=$1
    (cd "$sandbox" && find . -path ./demo -prune -o -path ./plant -prune -o -path ./oddplant -prune -o \
        -printf '%P %s %y\n' | LC_ALL=C sort)
    local f
    for f in "$sandbox/out.zmr" "$sandbox/sub/out.zmr"; do
        if [[ -f $f ]]; then
            echo "== $f"
            env -u VELMAR_HOME "$OLD" zamer info "$f" | sed -E 's/"(year|month|day|hour|minute|second)": [0-9]+/"\1": T/g'
            env -u VELMAR_HOME "$OLD" zamer rms "$f" --channel 1
            env -u VELMAR_HOME "$OLD" zamer export "$f" --channel 1
        fi
    done
    for f in newdemo emptydir; do
        if [[ -d $sandbox/$f ]]; then
            echo "== $f"
            (cd "$sandbox/$f" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum)
        fi
    done
}

Fresh() {
    rm -rf "$1"
    cp -a "$SEED" "$1"
    mkdir -p "$1/sub"
}

failures=0
count=0
while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    count=$((count + 1))
    for side in old new; do
        S="$WORK/box"
        DEMO="$DEMO_ZMR"
        Fresh "$S"
        if [[ $line == "(none)" ]]; then
            words=()
        else
            eval "words=($line)"
        fi
        envs=()
        stdin=/dev/null
        fifo=
        changed=
        while [[ ${#words[@]} -gt 0 && ${words[0]} =~ ^[A-Z_]+= ]]; do
            case ${words[0]} in
                STDIN=*) stdin=${words[0]#STDIN=} ;;
                FIFO=*) fifo=${words[0]#FIFO=} ;;
                CHANGED=*) changed=,${words[0]#CHANGED=}, ;;
                *) envs+=("${words[0]}") ;;
            esac
            words=("${words[@]:1}")
        done
        bin=$OLD
        [[ $side == new ]] && bin=$NEW
        feeder=
        if [[ -n $fifo ]]; then
            mkfifo "$S/in.fifo"
            (cd "$S" && exec cat "$fifo" > in.fifo) &
            feeder=$!
        fi
        # A pipe, not a redirection, so that the program sees what a shell pipeline gives it.
        (cd "$S" && cat "$stdin" | env -u VELMAR_HOME "${envs[@]}" "$bin" "${words[@]}" \
            > "$WORK/$side.out" 2> "$WORK/$side.err"; exit "${PIPESTATUS[1]}")
        echo $? > "$WORK/$side.rc"
        if [[ -n $feeder ]]; then
            # A writer nobody opened the FIFO for still waits in its open.
            kill "$feeder" 2> /dev/null
            wait "$feeder" 2> /dev/null
        fi
        Snapshot "$S" > "$WORK/$side.files" 2>&1
        for part in out err files; do
            sed -i "s|$S|@S|g" "$WORK/$side.$part"
        done
        # The sanitizers' own reports are not output of the program.
        grep -q 'Sanitizer' "$WORK/$side.err" && echo "  sanitizer report ($side): $line"
    done
    same=1
    for part in rc out err files; do
        if ! cmp -s "$WORK/old.$part" "$WORK/new.$part"; then
            if [[ $changed == *,$part,* ]]; then
                echo "CHANGED ($part, as intended): $line"
            else
                [[ $same -eq 1 ]] && echo "DIFFERENT: $line"
                same=0
            fi
            diff -u --label "old $part" --label "new $part" "$WORK/old.$part" "$WORK/new.$part" | head -n 20
        fi
    done
    [[ $same -eq 1 ]] || failures=$((failures + 1))
done <<< "$CASES"

echo "$count cases, $failures different"
[[ $failures -eq 0 ]]
