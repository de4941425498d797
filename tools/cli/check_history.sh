#!/usr/bin/env bash
# check_history.sh VELMAR-CLI: pins what `runup show` prints of run-up files laid out here byte by byte from
# the file's table (both versions, a coast-down, a file with fewer channel blocks than it declares, a
# truncated one, one declaring a million channels), and what `archive trend` gives for a machine of the
# committed fixture archive: one line per measurement holding the channel, oldest first, with the channel's
# stored RMS.
# And what `plot` prints on the page of a measurement of that archive: the archive's name in the header, the
# channel's and the measurement's names under the graph, as the program prints them; a file outside any
# archive is named by its file name.
# Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin history "$@"

HERE=$(cd "$(dirname "$0")" && pwd)
FIXTURE="$HERE/../../tests/fixtures/archive"

# ---- runup show ----

python3 - <<'PY'
import struct
def record(sig, runup, declared, n, blocks, curves):
    b = sig + struct.pack('<dBiii', 45000.5, runup, declared, n, -3)
    b += struct.pack('<%dd' % n, *[3000 - 100 * i if not runup else 600 + 100 * i for i in range(n)])
    b += struct.pack('<%dd' % n, *[0.5 * i for i in range(n)])
    for c in range(blocks):
        b += struct.pack('<ii', c + 1, 10 + c) + bytes([c] * 28)
        for k in range(curves):
            b += struct.pack('<%dd' % n, *[100 * c + 10 * k + i + 0.25 for i in range(n)])
    return b
open('v11.vib', 'wb').write(record(b'QXV11\0', 1, 2, 3, 2, 7))
open('v10.vib', 'wb').write(record(b'QXV10\0', 0, 1, 4, 1, 2))
short = record(b'QXV11\0', 1, 3, 2, 1, 7)
open('short.vib', 'wb').write(short + b'\1' * 20)
open('cut.vib', 'wb').write(record(b'QXV11\0', 1, 1, 5, 1, 7)[:40])
# A million empty channels declared, ten thousand 36-byte blocks stored: no machine has such a record.
huge = b'QXV11\0' + struct.pack('<dBiii', 45000.5, 1, 1000000, 0, 0)
open('huge.vib', 'wb').write(huge + b''.join(struct.pack('<ii', c + 1, c + 1) + bytes(28) for c in range(10000)))
PY

check_json() {
    local file=$1 script=$2
    if ! cli runup show "$file" > out.json 2> err.txt; then
        fail "runup show $file: exit $? ($(cat err.txt))"
        return
    fi
    python3 -c "import json,sys; d=json.load(open('out.json')); $script" || fail "runup show $file: $script"
}

check_json v11.vib "
assert d['signature'] == 'QXV11' and d['direction'] == 1 and d['moment'] == 45000.5
assert d['speeds'] == [600, 700, 800]
c = d['channels']; assert len(c) == 2
assert c[1]['number'] == 2 and c[1]['shown'] == 11 and c[1]['params'] == [1] * 28
assert c[1]['amplitude1'] == [100.25, 101.25, 102.25] and c[1]['rms'] == [160.25, 161.25, 162.25]
assert c[0]['phase3'] == [50.25, 51.25, 52.25]"
check_json v10.vib "
assert d['signature'] == 'QXV10' and d['direction'] == 0 and d['speeds'] == [3000, 2900, 2800, 2700]
c = d['channels'][0]
assert c['amplitude1'] == [0.25, 1.25, 2.25, 3.25] and c['phase1'] == [10.25, 11.25, 12.25, 13.25]
assert c['amplitude2'] == [0] * 4 and c['rms'] == [0] * 4"
check_json short.vib "
assert len(d['channels']) == 1 and d['missing_channels'] == 2"

cli runup show cut.vib > /dev/null 2>&1
[[ $? -eq 2 ]] || fail "a truncated record is not refused with exit 2"
cli runup show huge.vib > /dev/null 2> err.txt
[[ $? -eq 2 ]] || fail "a record declaring a million channels is not refused with exit 2"
grep -q 'channel count' err.txt || fail "the refusal of huge.vib does not name the channel count: $(cat err.txt)"
cli runup show no-such.vib > /dev/null 2>&1
[[ $? -eq 2 ]] || fail "a missing file is not refused with exit 2"
cli runup > /dev/null 2>&1
[[ $? -eq 1 ]] || fail "runup without a subcommand is not a usage error"

# ---- archive trend ----

cp -r "$FIXTURE/home" "$FIXTURE/plant" .
MACHINE=plant/_STAN001/_CEH001/_AGR001
if cli archive trend "$MACHINE" --channel 1 --home home > trend.json 2> err.txt; then
    python3 - "$MACHINE" <<'PY' || fail "archive trend JSON"
import json, sys
d = json.load(open('trend.json'))
assert isinstance(d, list) and len(d) >= 1, d
moments = [p['moment'] for p in d]
assert moments == sorted(moments), 'oldest first'
for p in d:
    assert set(['date', 'rms', 'state']) <= set(p), p
    assert p['state'] in (0, 3, 6), p
PY
else
    fail "archive trend: exit $? ($(cat err.txt))"
fi
cli archive trend "$MACHINE" --channel 1 --csv --home home > trend.csv 2> /dev/null || fail "archive trend --csv"
[[ "$(head -n 1 trend.csv)" == "date,rms,state" ]] || fail "archive trend --csv header: $(head -n 1 trend.csv)"
[[ $(($(wc -l < trend.csv) - 1)) -eq $(python3 -c "import json; print(len(json.load(open('trend.json'))))") ]] ||
    fail "archive trend: CSV and JSON differ in length"
cli archive trend plant/_STAN001 --channel 1 --home home > /dev/null 2>&1
[[ $? -eq 2 ]] || fail "a station directory is not refused with exit 2"
cli archive trend "$MACHINE" --home home > /dev/null 2>&1
[[ $? -eq 1 ]] || fail "archive trend without --channel is not a usage error"

# ---- plot ----

if command -v pdftotext > /dev/null 2>&1; then
    PLOTTED=$MACHINE/M3240115.001
    if cli plot "$PLOTTED" --channel 1 --pdf page.pdf --home home > plot.json 2> err.txt; then
        pdftotext -raw page.pdf page.txt
        grep -q 'Тестовый архив' page.txt || fail "plot: the archive's name is not in the header"
        grep -q 'Вертикально.*Замер от 15.01.2024 в 10:20:30' page.txt ||
            fail "plot: the channel's and the measurement's names are not under the graph"
        ! grep -q 'M3240115' page.txt || fail "plot: the file name stands in for the archive's names"
    else
        fail "plot of an archive's measurement: exit $? ($(cat err.txt))"
    fi
    mkdir -p loose
    cp "$PLOTTED" loose/
    if cli plot loose/M3240115.001 --channel 1 --pdf loose.pdf --home home > /dev/null 2> err.txt; then
        pdftotext -raw loose.pdf loose.txt
        grep -q 'M3240115.001' loose.txt || fail "plot: a file outside an archive is not named by its file name"
    else
        fail "plot of a loose measurement: exit $? ($(cat err.txt))"
    fi
else
    echo "pdftotext is not installed (scripts/install-deps.sh installs poppler-utils): plot pages not read"
fi

check_end "all history checks hold"
