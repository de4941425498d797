#!/usr/bin/env bash
# check_import_export.sh VELMAR-CLI: pins what zamer import-csv stores and what zamer export prints, against
# references worked out here rather than by the program:
#   - a channel record's RMS is the velocity RMS between 10 and 1000 Hz, the figure `zamer rms` gives, and
#     for a signal of whole sine periods it is the closed-form value; a quantity with no velocity spectrum
#     stores 0;
#   - kinds and quantities are taken by their conversion-table codes in any case, and give the same file as
#     the numbers; a word that is no code is refused before anything is written;
#   - exports print every sample with enough digits to read back the very double the file holds: the times
#     are firstX + i * step, the values the stored integers times the channel's scale, read here from the
#     file's bytes.
# Uses the shipped settings (VELMAR_HOME unset). Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin cli "$@"

# ---- the RMS a channel record keeps ----

# Acceleration in m/s2: 3 at 80 Hz and 0.5 at 300 Hz, whole periods in one second of 4096 samples, so that
# the spectrum has no leakage. Velocity amplitude A / (2 pi f) in mm/s; RMS of the two sines.
python3 - > acc.csv <<'EOF'
import math
for i in range(4096):
    t = i / 4096
    print(repr(3 * math.sin(2 * math.pi * 80 * t) + 0.5 * math.sin(2 * math.pi * 300 * t)))
EOF
expected=$(python3 -c 'import math; v=[1000*a/(2*math.pi*f) for a,f in ((3,80),(0.5,300))]; print(math.sqrt(sum(x*x for x in v)/2))')

stored_rms() { cli zamer info "$1" 2>/dev/null | python3 -c 'import json,sys; print(repr(json.load(sys.stdin)["channels"][int(sys.argv[1])-1]["rms"]))' "$2"; }

cli zamer import-csv acc.zmr --kind 2 --quantity 4 --step 0.000244140625 acc.csv acc.csv > /dev/null ||
    fail "import-csv of an acceleration signal"
for k in 1 2; do
    info=$(stored_rms acc.zmr $k)
    rms=$(cli zamer rms acc.zmr --channel $k)
    [[ $info == "$rms" ]] || fail "channel $k: info shows RMS $info, zamer rms gives $rms"
    python3 -c "import sys; sys.exit(abs($info - $expected) > 0.005 * $expected)" ||
        fail "channel $k: stored RMS $info, the two sines give $expected"
done

# A spectrum in velocity is summed as it stands: lines of 2 mm/s at 50 and 100 Hz, 5 at 2000 Hz (outside the
# band). A quantity with no velocity spectrum (voltage) keeps 0.
python3 - > spc.csv <<'EOF'
for i in range(400):
    f = i * 5
    print({50: 2, 100: 2, 2000: 5}.get(f, 0))
EOF
printf '0,0.1\n0,0.3\n' > small.csv
cli zamer import-csv spc.zmr --kind 4 --quantity 2 --step 5 spc.csv > /dev/null ||
    fail "import-csv of a velocity spectrum"
[[ $(stored_rms spc.zmr 1) == 2 ]] || fail "velocity spectrum: stored RMS $(stored_rms spc.zmr 1), expected 2"
cli zamer import-csv vlt.zmr --kind 2 --quantity 16 --step 0.001 acc.csv > /dev/null ||
    fail "import-csv of a voltage signal"
[[ $(stored_rms vlt.zmr 1) == 0 ]] || fail "voltage signal: stored RMS $(stored_rms vlt.zmr 1), expected 0"

# ---- kinds and quantities by code ----

masked_info() { cli zamer info "$1" 2>/dev/null | sed -E 's/"(year|month|day|hour|minute|second)": [0-9]+/"\1": T/g; s|"text": "[^"]*"||'; }
cli zamer import-csv num.zmr --kind Sig --quantity Acc --step 0.000244140625 acc.csv acc.csv > /dev/null
[[ $(masked_info num.zmr) == "$(masked_info acc.zmr)" ]] ||
    fail "--kind Sig --quantity Acc gives another file than 2 and 4"
# Each line: kind, quantity, what the file then records ("kind quantity"), or "refused".
while read -r kind quantity want; do
    rm -f case.zmr
    out=$(cli zamer import-csv case.zmr --kind "$kind" --quantity "$quantity" --step 1 small.csv 2>&1)
    rc=$?
    if [[ $want == refused ]]; then
        [[ $rc -eq 1 && ! -e case.zmr ]] || fail "--kind '$kind' --quantity '$quantity': rc $rc, not refused: $out"
        continue
    fi
    got=$(cli zamer info case.zmr 2>/dev/null |
        python3 -c 'import json,sys; c=json.load(sys.stdin)["channels"][0]; print("%d_%d" % (c["kind"], c["quantity"]))' 2>/dev/null)
    [[ $rc -eq 0 && $got == "$want" ]] ||
        fail "--kind '$kind' --quantity '$quantity': rc $rc, recorded '$got', expected '$want'"
done <<'TABLE'
sig acc 2_4
SPC VEL 4_2
Spf Dis 16_1
Spo Frc 32_2048
Env Tmp 512_1024
Kep Wat 128_512
Pwb Oms 256_64
Skz Amp 1_32
8 4 8_4
Spectrum 4 refused
2 Nkt refused
Sig 3 refused
3 Acc refused
TABLE

# ---- refusals, said in Russian, with nothing written ----

# Each line: what is expected on stderr after "velmar-cli zamer: ", then the command's arguments after
# "zamer import-csv". $PWD stands for the working directory.
while IFS='|' read -r want out; do
    rm -f stderr.txt
    cli zamer import-csv "$out" --kind 2 --quantity 4 --step 1 small.csv >/dev/null 2>stderr.txt
    rc=$?
    want=${want//\$PWD/$PWD}
    [[ $rc -eq 2 ]] || fail "import-csv $out: exit $rc, not 2"
    [[ "$(cat stderr.txt)" == "velmar-cli zamer: $want" ]] || fail "import-csv $out says: $(cat stderr.txt)"
done <<'TABLE'
Не удалось создать временный файл для записи nodir/x.zmr: нет такого файла или папки|nodir/x.zmr
Файл acc.zmr уже есть, он не заменяется|acc.zmr
В пути $PWD/проба ✓.zmr есть символы, которых нет в кодировке Windows-1251, его нельзя записать в замер: ✓|проба ✓.zmr
TABLE
ls -A | grep -q '^\.' && fail "a hidden partial file was left behind"
[[ -e "проба ✓.zmr" ]] && fail "a file was written under a path cp1251 cannot hold"

# ---- full precision of exports ----

# 8192 samples one after another from 1 s on: the times lie in [1, 2), where three decimals would merge them.
python3 - > many.csv <<'EOF'
import math
for i in range(8192):
    print(repr(7 * math.sin(i * 0.37) + 0.001 * i))
EOF
cli zamer import-csv many.zmr --kind 2 --quantity 4 --step 0.0001220703125 --first-x 1 many.csv > /dev/null
cli zamer info many.zmr > many.json
cli zamer export many.zmr --channel 1 --csv > many.out.csv
cli zamer export many.zmr --channel 1 --json > many.out.json
python3 - many.zmr many.json many.out.csv many.out.json <<'EOF' || failures=$((failures + 1))
import json, struct, sys
zmr, info, csv_path, json_path = sys.argv[1:]
c = json.load(open(info))["channels"][0]
raw = open(zmr, "rb").read()[c["data_offset"]:c["data_offset"] + c["data_length"]]
ints = struct.unpack("<%dh" % (len(raw) // 2), raw)
times = [c["first_x"] + float(i) * c["step"] for i in range(c["count"])]
values = [v * c["scale"] for v in ints]
rows = [line.split(",") for line in open(csv_path).read().splitlines()[1:]]
csv_rows = [(float(x), float(y)) for x, y in rows]
json_rows = [tuple(p) for p in json.load(open(json_path))["points"]]
problems = []
if len(csv_rows) != 8192:
    problems.append("%d rows" % len(csv_rows))
if len({x for x, _ in csv_rows}) != len(csv_rows):
    problems.append("only %d distinct times" % len({x for x, _ in csv_rows}))
if csv_rows != list(zip(times, values)):
    bad = next(i for i, r in enumerate(csv_rows) if r != (times[i], values[i]))
    problems.append("CSV row %d is %r, the file holds %r" % (bad, rows[bad], (times[bad], values[bad])))
if json_rows != csv_rows:
    problems.append("JSON and CSV differ")
# Shortest round trip: no text has more significant digits than the shortest one that reads back the same.
digits = lambda t: len(t.lower().split("e")[0].replace("-", "").replace(".", "").lstrip("0"))
longer = [t for r in rows for t in r if digits(t) > digits(repr(float(t)))]
if longer:
    problems.append("longer than needed: %s" % longer[:3])
for p in problems:
    print("FAIL: export precision:", p)
sys.exit(1 if problems else 0)
EOF

echo "$failures failed"
[[ $failures -eq 0 ]]
