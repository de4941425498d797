#!/usr/bin/env bash
# check_diagnose.sh VELMAR-CLI: pins what velmar-cli diagnose prints. The newest measurement of every
# machine of a fresh demo archive names the fault the machine was built with (the healthy fan none); signals
# with known faults written here from sinusoids and impacts, imported with zamer import-csv, are named
# right with the speed found from the spectrum; zones follow --group and --foundation; wrong command lines
# and files give exit codes 1 and 2. Uses the shipped settings and python3 for the signals and the JSON.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin diagnose "$@"

cli demo-archive archive >/dev/null || { echo "FAIL: demo-archive"; exit 1; }

newest() { ls "$1"/M*.* | sort | tail -1; }

# DIR  FAULTS (comma-separated, "" for none)  SPEED_SOURCE
check_story() {
    local dir=$1 faults=$2 source=$3
    local file
    file=$(newest "archive/$dir")
    cli diagnose "$file" >story.json || { fail "diagnose $dir: exit $?"; return; }
    python3 - "$faults" "$source" <<'PY' || fail "story of $dir"
import json, sys
want = [f for f in sys.argv[1].split(",") if f]
d = json.load(open("story.json", encoding="utf-8"))
ok = True
def need(cond, what):
    global ok
    if not cond:
        print("  ", what); ok = False
need({"file", "running_speed_hz", "speed_source", "channels", "findings"} <= set(d), "keys %s" % sorted(d))
need(d["speed_source"] == sys.argv[2], "speed source %s" % d["speed_source"])
found = [f["fault"] for f in d["findings"]]
need(sorted(found) == sorted(want), "faults %s instead of %s" % (found, want))
for c in d["channels"]:
    need(set(c) == {"channel", "name", "rms_velocity_mm_s", "zone", "findings"}, "channel keys %s" % sorted(c))
    need(c["zone"] in "ABCD" and c["rms_velocity_mm_s"] > 0 and c["name"] != "", "channel %r" % c)
for f in d["findings"]:
    need({"fault", "severity", "confidence", "evidence"} <= set(f), "finding keys")
    need(0 < f["severity"] <= 1 and 0 < f["confidence"] <= 1, "severity and confidence %r" % f)
    need(len(f["evidence"]) > 0 and all(e["frequency_hz"] > 0 and e["amplitude"] > 0 for e in f["evidence"]),
         "evidence %r" % f["evidence"])
sys.exit(0 if ok else 1)
PY
}

check_story _STAN001/_CEH001/_AGR001 unbalance passport            # Н-1
check_story _STAN001/_CEH001/_AGR002 bearing_outer_race passport   # Н-2: the outer race at 3.58 orders
check_story _STAN001/_AGR001 misalignment passport                 # Н-3
check_story _STAN002/_CEH001/_AGR001 looseness passport            # ДС-1
check_story _STAN002/_CEH001/_AGR002 "" passport                   # ДС-2: healthy
check_story _STAN002/_AGR001 misalignment passport                 # К-1
check_story _STAN002/_AGR002 "" passport                           # ДВ-1: a coast-down through a resonance

# Signals of this script: a machine at 24.3 Hz, 2^16 samples at 25.6 kHz, acceleration in m/s².
# KIND: healthy | unbalance | misalignment | looseness | outer
make_signal() {
    python3 - "$1" >"$1.csv" <<'PY'
import math, random, sys
kind = sys.argv[1]
f0, rate, n = 24.3, 25600.0, 65536
random.seed(7)
tones = {"healthy": [(1, 1.0), (2, 0.3)], "unbalance": [(1, 7.0), (2, 0.5)],
         "misalignment": [(1, 2.0), (2, 4.5), (3, 1.0)],
         "looseness": [(k, 3.5 / math.sqrt(k)) for k in range(1, 11)] + [(h, 0.9) for h in (0.5, 1.5, 2.5)],
         "outer": [(1, 1.0)]}[kind]
a = [random.gauss(0.0, 0.4) for _ in range(n)]
for order, v in tones:                       # v: velocity peak in mm/s
    f = order * f0
    amp = v * 1e-3 * 2 * math.pi * f
    for i in range(n):
        a[i] += amp * math.sin(2 * math.pi * f * i / rate + order)
if kind == "outer":
    # Z 9, d 7.94, D 38.5, 0°: BPFO = 4.5 (1 - d/D) orders; impacts ringing 3.9 kHz, 1 % slip and jitter.
    bpfo = 4.5 * (1 - 7.94 / 38.5) * f0 * 0.99
    t0, tau, fr = 0.003, 1 / (0.05 * 2 * math.pi * 3900), 3900.0
    while t0 < n / rate:
        first = math.ceil(t0 * rate)
        for i in range(first, min(n, first + int(10 * tau * rate))):
            t = i / rate - t0
            a[i] += 20.0 * math.exp(-t / tau) * math.sin(2 * math.pi * fr * t)
        t0 += (1 + 0.01 * (random.random() - 0.5)) / bpfo
print("\n".join(repr(x) for x in a))
PY
    cli zamer import-csv "$1.zmr" --kind Sig --quantity Acc --step 0.0000390625 "$1.csv" >/dev/null ||
        fail "import-csv $1"
}

# FILE  FAULT ("" none)  [OPTIONS...]
check_signal() {
    local file=$1 fault=$2
    shift 2
    cli diagnose "$file" "$@" >signal.json || { fail "diagnose $file $*: exit $?"; return; }
    python3 - "$fault" "$#" <<'PY' || fail "diagnosis of $file $*"
import json, sys
d = json.load(open("signal.json", encoding="utf-8"))
want = [sys.argv[1]] if sys.argv[1] else []
found = [f["fault"] for f in d["findings"]]
ok = found == want
if not ok:
    print("   faults %s instead of %s" % (found, want))
if sys.argv[2] == "0":   # no option: the speed comes from the spectrum, within one per cent
    if d["speed_source"] != "spectrum" or abs(d["running_speed_hz"] / 24.3 - 1) > 0.01:
        print("   speed %r from %s" % (d["running_speed_hz"], d["speed_source"])); ok = False
if want and not any(f["fault"] == want[0] for f in d["channels"][0]["findings"]):
    print("   the channel's findings miss it"); ok = False
sys.exit(0 if ok else 1)
PY
}

for kind in healthy unbalance misalignment looseness outer; do
    make_signal $kind
done
check_signal healthy.zmr ""
check_signal unbalance.zmr unbalance
check_signal misalignment.zmr misalignment
check_signal looseness.zmr looseness
check_signal outer.zmr bearing_outer_race --rpm 1458 --bearing 9,7.94,38.5,0
check_signal outer.zmr bearing --rpm 1458

# 7 mm/s peak at 1×: RMS 4.95 mm/s, zone D of group 2 rigid, C of group 2 flexible and of group 1 rigid,
# B of group 1 flexible.
zone_of() { cli diagnose unbalance.zmr "$@" | python3 -c 'import json,sys; print(json.load(sys.stdin)["channels"][0]["zone"])'; }
[[ $(zone_of) == D ]] || fail "default zone"
[[ $(zone_of --foundation flexible) == C ]] || fail "group 2 flexible"
[[ $(zone_of --group 1) == C ]] || fail "group 1 rigid"
[[ $(zone_of --group 1 --foundation flexible) == B ]] || fail "group 1 flexible"

cli diagnose >/dev/null 2>&1; [[ $? -eq 1 ]] || fail "no FILE: exit 1 expected"
cli diagnose healthy.zmr --group 3 >/dev/null 2>&1; [[ $? -eq 1 ]] || fail "group 3: exit 1 expected"
cli diagnose healthy.zmr --bearing 9,40,38.5,0 >/dev/null 2>&1; [[ $? -eq 1 ]] || fail "bad bearing: exit 1"
cli diagnose missing.zmr >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "missing file: exit 2 expected"
head -c 5000 healthy.csv >text.zmr
cli diagnose text.zmr >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "not a measurement: exit 2 expected"
printf '40\n40\n40\n40\n' >temp.csv
cli zamer import-csv temp.zmr --kind Sig --quantity Tmp --step 1 temp.csv >/dev/null || fail "import-csv temp"
cli diagnose temp.zmr >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "no vibration channel: exit 2 expected"

check_end "diagnose: all checks hold"
