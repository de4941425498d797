#!/usr/bin/env bash
# check_import_instrument.sh VELMAR-CLI: `import instrument` against the simulated instrument over loopback
# TCP, into a copy of the demo archive, checked from outside with python's struct:
#   - the pump of an Ordyn 8 (device type 70): its measurement goes to channels 1 and 2 as one new measurement
#     file (the velocity spectrum of 800 lines, the acceleration signal of 8192 samples), its coast-down
#     object becomes a new run-up file (signature, direction, channel and point counts, falling speeds);
#   - the pump of an Ordyn-2M (device type 11): the signal channels and the coast-down likewise;
#   - an object whose header announces 4 GB: exit 2 with the link's "too large" code, nothing written;
#   - an object the instrument lacks: exit 2, the message names the object and the ones written before it,
#     and nothing more appears; an instrument that does not answer: exit 2, nothing written;
#   - no temporary file or directory is left behind, and no hidden file in the machine directory.
# Only 127.0.0.1 is addressed. Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin import-instrument "$@"

SIM_PID=""
stop_sim() {
    if [[ -n "$SIM_PID" ]]; then kill -TERM "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; fi
    SIM_PID=""
}
trap 'stop_sim; rm -rf "$WORK"' EXIT

start_sim() {
    : > sim.out
    env -u VELMAR_HOME "$CLI" sim instrument --tcp 0 "$@" > sim.out 2> sim.err &
    SIM_PID=$!
    for _ in $(seq 1 100); do
        [[ -s sim.out ]] && break
        sleep 0.05
    done
    PORT=$(python3 -c 'import json; print(json.loads(open("sim.out").readline())["listen"])') ||
        { echo "FAIL: no listen line: $(cat sim.out sim.err)"; exit 1; }
}

# Nothing may be left under TMPDIR (the objects are read into memory, and nothing else is made there).
mkdir -p tmp
export TMPDIR="$WORK/tmp"

cli demo-archive demo > /dev/null 2> err.txt || { echo "FAIL: demo-archive: $(cat err.txt)"; exit 1; }
MACHINE=demo/_STAN001/_CEH001/_AGR001
[[ -d $MACHINE ]] || { echo "FAIL: no machine $MACHINE"; exit 1; }

check_files() {  # check_files OUT.json MACHINE BEFORE.txt EXPECTED
    python3 - "$@" <<'PYEOF'
import json, os, struct, sys
out = json.load(open(sys.argv[1]))
machine = os.path.realpath(sys.argv[2])
before = set(open(sys.argv[3]).read().split())
wanted = json.loads(sys.argv[4])
after = set(os.listdir(machine))
assert not any(n.startswith(".") for n in after), after
assert [o["number"] for o in out] == [s["number"] for s in wanted], out
assert after - before == {os.path.basename(o["file"]) for o in out}, (after - before, out)
for o, s in zip(out, wanted):
    assert set(o) == {"number", "file", "channels"}, o
    assert os.path.dirname(os.path.realpath(o["file"])) == machine, o
    data = open(o["file"], "rb").read()
    if "runup" in s:
        r = s["runup"]
        assert o["file"].upper().endswith(".VIB") and o["channels"] == [], o
        form = r.get("form", "QXV11")
        curves = 2 if form == "QXV10" else 7
        assert data[:6] == form.encode() + b"\0", data[:6]
        moment, direction, c, n, carried = struct.unpack_from("<dBiii", data, 6)
        assert (direction, c, n, carried) == (r["direction"], r["channels"], r["points"], 0), (direction, c, n)
        assert 40000 < moment < 60000, moment
        speeds = struct.unpack_from("<%dd" % n, data, 27)
        assert abs(speeds[0] - r["first"]) < 0.01 and abs(speeds[-1] - r["last"]) < 0.01, (speeds[0], speeds[-1])
        assert len(data) == 27 + 16 * n + c * (36 + curves * 8 * n), len(data)
        # Channel blocks: channel 1 of the machine, shown as the instrument's channel 1, 2, ...
        for k in range(c):
            at = 27 + 16 * n + k * (36 + curves * 8 * n)
            assert struct.unpack_from("<ii", data, at) == (1, k + 1), struct.unpack_from("<ii", data, at)
            a1 = struct.unpack_from("<%dd" % n, data, at + 36)
            assert max(a1) > 0, a1
        continue
    assert o["channels"] == [c["channel"] for c in s["channels"]], o
    assert data[:6] == b"QX301\0", data[:6]
    count = struct.unpack_from("<H", data, 671)[0]
    used = {}
    for k in range(1, count + 1):
        at = 1260 + 245 * (k - 1)
        if struct.unpack_from("<H", data, at)[0] == 1:
            kind, quantity = struct.unpack_from("<HI", data, at + 64)
            n = struct.unpack_from("<I", data, at + 70)[0]
            peak = struct.unpack_from("<d", data, at + 22)[0]
            offset, length = struct.unpack_from("<II", data, at + 84)
            assert length == 2 * n and offset + length <= len(data), (k, offset, length)
            samples = struct.unpack_from("<%dh" % n, data, offset)
            assert peak > 0 and max(abs(v) for v in samples) > 14000, (k, peak)
            used[k] = (kind, quantity, n)
    want = {c["channel"]: (c["kind"], c["quantity"], c["count"]) for c in s["channels"]}
    assert used == want, (used, want)
PYEOF
}

# ---- the Ordyn 8's pump: a measurement (marker, spectrum, signal) and a coast-down ----
start_sim --demo pump
ls "$MACHINE" > before.txt
cli import instrument 2 3 --machine "$MACHINE" --channels 1,2 --port "$PORT" > o8.json 2> err.txt ||
    fail "import instrument (device type 70): $(cat err.txt)"
check_files o8.json "$MACHINE" before.txt '[
  {"number": 2, "channels": [{"channel": 1, "kind": 4, "quantity": 2, "count": 800},
                             {"channel": 2, "kind": 2, "quantity": 4, "count": 8192}]},
  {"number": 3, "runup": {"direction": 0, "channels": 2, "points": 60, "first": 1485, "last": 300}}]' ||
    fail "the Ordyn 8's files"

# An object the instrument lacks, after one that it has: the first stays written and the message says so.
ls "$MACHINE" > before.txt
cli import instrument 2 99 --machine "$MACHINE" --port "$PORT" > /dev/null 2> err.txt
rc=$?
[[ $rc -eq 2 ]] || fail "a missing object: exit $rc, not 2"
grep -q "object 99" err.txt || fail "the message does not name the failed object: $(cat err.txt)"
grep -q "written before it: object 2" err.txt || fail "the message does not name what was written: $(cat err.txt)"
ls "$MACHINE" > after.txt
[[ $(comm -13 before.txt after.txt | wc -l) -eq 1 ]] || fail "not exactly the one object before the failure written"
stop_sim

# ---- a damaged header announcing 4 GB: refused before anything is read or written ----
start_sim --demo pump --announce-blocks 65535 --read-payload 65528
ls "$MACHINE" > before.txt
cli import instrument 2 --machine "$MACHINE" --port "$PORT" > /dev/null 2> err.txt
rc=$?
[[ $rc -eq 2 ]] || fail "an object announced as 4 GB: exit $rc, not 2"
grep -q -- "-85 " err.txt || fail "an object announced as 4 GB: the message does not say it is too large: $(cat err.txt)"
ls "$MACHINE" > after.txt
cmp -s before.txt after.txt || fail "an object announced as 4 GB changed the machine directory"
stop_sim

# ---- the Ordyn-2M's pump: channels 0 and 1 with the marker, and a coast-down ----
start_sim --device-type 11
ls "$MACHINE" > before.txt
cli import instrument 2 3 --machine "$MACHINE" --port "$PORT" > o2.json 2> err.txt ||
    fail "import instrument (device type 11): $(cat err.txt)"
check_files o2.json "$MACHINE" before.txt '[
  {"number": 2, "channels": [{"channel": 1, "kind": 2, "quantity": 4, "count": 8192},
                             {"channel": 2, "kind": 2, "quantity": 4, "count": 8192}]},
  {"number": 3, "runup": {"form": "QXV10", "direction": 0, "channels": 2, "points": 60, "first": 1485,
                          "last": 300}}]' ||
    fail "the Ordyn-2M's files"
stop_sim

# ---- an instrument that is not there: nothing written ----
ls "$MACHINE" > before.txt
cli import instrument 2 --machine "$MACHINE" --port "$PORT" > /dev/null 2> err.txt
rc=$?
[[ $rc -eq 2 ]] || fail "no instrument: exit $rc, not 2"
grep -q "nothing was written" err.txt || fail "no instrument: the message does not say nothing was written: $(cat err.txt)"
ls "$MACHINE" > after.txt
cmp -s before.txt after.txt || fail "no instrument, yet the machine directory changed"

[[ -z "$(ls -A tmp)" ]] || fail "temporary files left behind: $(ls -A tmp)"

check_end "import instrument: all checks passed"
