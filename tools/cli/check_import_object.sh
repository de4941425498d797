#!/usr/bin/env bash
# check_import_object.sh VELMAR-CLI: an object read from the simulated instrument over loopback TCP and
# written into a machine of a copy of the demo archive with `import object`, checked from outside:
#   - the output is {"file", "channels"}; the file is new in the machine directory, the object file stays;
#   - the measurement file's bytes (version 301 layout): the channel given holds the object's signal (in use,
#     kind 2, quantity 2, 2048 values, scale = peak / 15000), the other channels are not in use;
#   - a channel the machine does not have: exit 2, a message on stderr, nothing new in the directory;
#   - an object cut short (a channel without values): the good channel is written, the empty one named.
# Only 127.0.0.1 is addressed. Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin import-object "$@"

SIM_PID=""
cleanup() {
    if [[ -n "$SIM_PID" ]]; then kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

cli demo-archive demo > /dev/null 2> err.txt || { echo "FAIL: demo-archive: $(cat err.txt)"; exit 1; }
MACHINE=demo/_STAN001/_CEH001/_AGR001
[[ -d $MACHINE ]] || { echo "FAIL: no machine $MACHINE"; exit 1; }

env -u VELMAR_HOME "$CLI" sim instrument --tcp 0 > sim.out 2> sim.err &
SIM_PID=$!
for _ in $(seq 1 100); do
    [[ -s sim.out ]] && break
    sleep 0.05
done
PORT=$(python3 -c 'import json; print(json.loads(open("sim.out").readline())["listen"])') ||
    { echo "FAIL: no listen line: $(cat sim.out sim.err)"; exit 1; }
cli link read 3 --out out --port "$PORT" > read.json 2> err.txt || { echo "FAIL: link read: $(cat err.txt)"; exit 1; }
kill -TERM "$SIM_PID"; wait "$SIM_PID"; SIM_PID=""
OBJECT=$(python3 -c 'import json; print(json.load(open("read.json"))[0]["path"])')

ls "$MACHINE" > before.txt
cli import object "$OBJECT" --device-type 70 --machine "$MACHINE" --channels 2 > import.json 2> err.txt ||
    fail "import object: $(cat err.txt)"
[[ -f "$OBJECT" ]] || fail "the object file was taken away"
python3 - import.json "$MACHINE" before.txt <<'PYEOF' || fail "the measurement written"
import json, os, struct, sys
out = json.load(open(sys.argv[1]))
assert set(out) == {"file", "channels"}, out
assert out["channels"] == [2], out
path = out["file"]
machine = os.path.realpath(sys.argv[2])
assert os.path.dirname(os.path.realpath(path)) == machine, path
before = set(open(sys.argv[3]).read().split())
after = set(os.listdir(machine))
assert after - before == {os.path.basename(path)}, (after - before)
assert not any(n.startswith(".") for n in after), after
data = open(path, "rb").read()
assert data[:6] == b"QX301\0", data[:6]
count = struct.unpack_from("<H", data, 671)[0]
assert count >= 2, count
for k in range(1, count + 1):
    at = 1260 + 245 * (k - 1)
    in_use = struct.unpack_from("<H", data, at)[0]
    if k != 2:
        assert in_use == 0, (k, in_use)
        continue
    assert in_use == 1
    year = struct.unpack_from("<H", data, at + 2)[0]
    assert year == 2026, year
    peak = struct.unpack_from("<d", data, at + 22)[0]
    kind, quantity = struct.unpack_from("<HI", data, at + 64)
    n = struct.unpack_from("<I", data, at + 70)[0]
    scale = struct.unpack_from("<d", data, at + 74)[0]
    assert (kind, quantity, n) == (2, 2, 2048), (kind, quantity, n)
    assert peak > 0 and abs(scale - peak / 15000) < 1e-12 * peak, (peak, scale)
    offset, length = struct.unpack_from("<II", data, at + 84)
    assert length == 2 * 2048 and offset + length <= len(data), (offset, length)
    samples = struct.unpack_from("<2048h", data, offset)
    assert max(abs(s) for s in samples) <= 15000 and max(abs(s) for s in samples) > 14000
# Volume: one channel of the machine's channels, in percent.
volume = struct.unpack_from("<H", data, 99 + 8)[0]
assert volume == round(100 / count), (volume, count)
PYEOF

ls "$MACHINE" > before.txt
cli import object "$OBJECT" --device-type 70 --machine "$MACHINE" --channels 99 > /dev/null 2> err.txt
rc=$?
[[ $rc -eq 2 ]] || fail "a channel the machine lacks: exit $rc, not 2"
[[ -s err.txt ]] || fail "a channel the machine lacks: no message"
ls "$MACHINE" > after.txt
cmp -s before.txt after.txt || fail "a refused import changed the machine directory"

# An object cut short: its second channel has no values. The first is written, the second named as left out.
python3 - cut.msm <<'PYEOF'
import struct, sys
b = bytearray(287 + 2 * 4)  # the values of channel 1 only
struct.pack_into("<H", b, 1, 9)
b[4], b[5], b[6] = 10, 20, 13
struct.pack_into("<H", b, 7, 2026)
b[9], b[10] = 5, 17
b[45], b[46], b[47] = 1 | 2, 2, 2
struct.pack_into("<f", b, 48, 100.0)
struct.pack_into("<H", b, 56, 4)
struct.pack_into("<ff", b, 60, 1.0, 1.0)
struct.pack_into("<4h", b, 287, 100, -200, 300, -400)
open(sys.argv[1], "wb").write(b)
PYEOF
ls "$MACHINE" > before.txt
cli import object cut.msm --device-type 10 --machine "$MACHINE" > cut.json 2> err.txt ||
    fail "an object cut short: the good channel was not written: $(cat err.txt)"
python3 -c 'import json,sys; o=json.load(open("cut.json")); assert o["channels"] == [1], o' ||
    fail "an object cut short: not channel 1 alone: $(cat cut.json)"
grep -q "left out, no values: Замер9 Канал 2" err.txt || fail "an object cut short: the empty channel is not named: $(cat err.txt)"
ls "$MACHINE" > after.txt
[[ $(comm -13 before.txt after.txt | wc -l) -eq 1 ]] || fail "an object cut short: not one new measurement file"

cli import object "$OBJECT" --device-type 70 --machine demo > /dev/null 2> err.txt
[[ $? -eq 2 ]] || fail "a directory that is no machine must give exit 2"

check_end "import object: all checks passed"
