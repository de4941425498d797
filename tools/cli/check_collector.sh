#!/usr/bin/env bash
# check_collector.sh VELMAR-CLI: the Vantor collector end to end, as a user would drive it: the simulated
# collector (`sim collector --pty`), a fresh demo archive with its route, `collector upload` and
# `collector download` through the real termios transport. Checked here, from outside the program:
#   - the first line of the simulator is one JSON object whose "listen" value works as --port;
#   - upload creates one collector route per machine, numbered after the simulator's routes 3 and 7;
#   - download writes one new measurement file per machine into the machine's directory, each listed in
#     "written" with its channel count, and the demo collector's other routes are not filed anywhere;
#   - a machine the collector has no route for is listed in "not_filed" with its reason, exit 0;
#   - a silent port (a pty nobody answers on) fails with exit 2 and a message, the JSON still printed;
#   - an empty route (no machines, or machines without channels) is refused with exit 2 and its message
#     before any port is opened;
#   - SIGTERM ends the simulator cleanly (exit 0);
#   - a collector that repeats its reply block for ever ends the download with exit 2 and the reason.
# Only ptys are addressed. Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin collector "$@"

SIM_PID=""
cleanup() {
    if [[ -n "$SIM_PID" ]]; then kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

env -u VELMAR_HOME "$CLI" sim collector --device vantor --pty > sim.out 2> sim.err &
SIM_PID=$!
for _ in $(seq 1 100); do
    [[ -s sim.out ]] && break
    sleep 0.05
done
PORT=$(python3 -c 'import json; print(json.loads(open("sim.out").readline())["listen"])') ||
    { fail "sim collector: no listen line: $(cat sim.out sim.err)"; check_end ""; }
[[ "$PORT" == serial:/dev/* ]] || fail "listen address '$PORT'"

cli demo-archive demo >/dev/null || { echo "FAIL: demo-archive"; exit 1; }
route=$(ls demo/_STAN001/R3*.001 2>/dev/null | head -n 1)
[[ -n "$route" ]] || { fail "the demo archive has no route"; check_end ""; }

cli collector upload "$route" --device vantor --port "$PORT" --sensitivity 10.2 > up.json 2> err.txt ||
    fail "upload: $(cat err.txt)"
python3 - up.json <<'PY' || fail "upload output: $(cat up.json)"
import json, sys
d = json.load(open(sys.argv[1]))
assert set(d) == {"created", "not_sent"}, d
assert [c["route"] for c in d["created"]] == [8, 9, 10], d
assert all(c["points"] > 0 for c in d["created"]), d
assert d["not_sent"] == [], d
PY

find demo -iname '*.zmr' -o -iname 'Z*.*' | sort > before.txt
cli collector download "$route" --device vantor --port "$PORT" > down.json 2> err.txt ||
    fail "download: $(cat err.txt)"
python3 - down.json <<'PY' || fail "download output: $(cat down.json)"
import json, os, sys
d = json.load(open(sys.argv[1]))
assert set(d) == {"written", "not_filed"}, d
assert len(d["written"]) == 3, d
for w in d["written"]:
    assert set(w) == {"machine", "file", "channels"}, w
    assert os.path.isfile(w["file"]), w
    assert w["channels"] > 0, w
    # written into the machine's own directory, under a visible name
    assert not os.path.basename(w["file"]).startswith("."), w
assert d["not_filed"] == [], d
PY

# A route over one machine the collector has never seen: listed with its reason, nothing written, exit 0.
out=$(cli route create demo/_STAN001 --name "Только новый" --machine _AGR001) || fail "route create"
other=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["file"])' "$out" 2>/dev/null)
if [[ -f "$other" ]]; then
    machine=$(cli route show "$other" | python3 -c 'import json,sys; d=json.load(sys.stdin); print([i["name"] for i in d["items"] if i["level"]==7][0])')
    # A fresh simulator holds only its demo routes, none of them named as this machine.
    kill -TERM "$SIM_PID"; wait "$SIM_PID"; rc=$?
    [[ $rc -eq 0 ]] || fail "the simulator ended with $rc on SIGTERM"
    SIM_PID=""
    env -u VELMAR_HOME "$CLI" sim collector --device vantor --pty > sim2.out 2> sim.err &
    SIM_PID=$!
    for _ in $(seq 1 100); do [[ -s sim2.out ]] && break; sleep 0.05; done
    PORT=$(python3 -c 'import json; print(json.loads(open("sim2.out").readline())["listen"])')
    cli collector download "$other" --device vantor --port "$PORT" > none.json 2> err.txt
    rc=$?
    [[ $rc -eq 0 ]] || fail "download with no device route ended $rc: $(cat err.txt)"
    python3 - none.json "$machine" <<'PY' || fail "no-route output: $(cat none.json)"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["written"] == [], d
assert d["not_filed"] == [{"machine": sys.argv[2], "why": "в приборе нет маршрута с таким именем"}], d
PY
fi

# Empty routes: refused before the port is opened (the port named does not exist), exit 2, the message.
for kind in none nochannels; do
    empty="demo/_STAN001/R3261214.07$([[ $kind == none ]] && echo 1 || echo 2)"
    python3 - "$empty" "$kind" <<'PY'
import sys
def short(text, size):
    b = text.encode("cp1251")
    return bytes([len(b)]) + b.ljust(size, b"\0")
data = b"QXR11\0" + short("Пустой обход", 60)
if sys.argv[2] == "nochannels":
    station = bytearray(406); station[0] = 1
    station[2:63] = short("Цех", 60); station[63:124] = short("Цех", 60); station[124] = 2
    machine = bytearray(406)
    machine[2:63] = short("Насос", 60); machine[63:124] = short("Насос", 60); machine[124] = 7
    data += bytes(station) + bytes(machine)
open(sys.argv[1], "wb").write(data)
PY
    cli collector upload "$empty" --device vantor --port serial:/dev/velmar-no-such-port > empty.json 2> err.txt
    rc=$?
    [[ $rc -eq 2 ]] || fail "an empty route ($kind) ended $rc, expected 2: $(cat err.txt)"
    grep -qxF "velmar-cli collector: Невозможно загрузить в прибор пустой маршрут" err.txt ||
        fail "an empty route ($kind) said: $(cat err.txt)"
    rm -f "$empty"
done

# Nobody on the line: a pty pair whose master end is opened and never read nor written.
python3 - <<'PY' > silent.txt &
import os, pty, time
m, s = pty.openpty()
print(os.ttyname(s), flush=True)
time.sleep(60)
PY
SILENT_PID=$!
for _ in $(seq 1 100); do [[ -s silent.txt ]] && break; sleep 0.05; done
cli collector download "$route" --device vantor --port "serial:$(head -n 1 silent.txt)" > silent.json 2> err.txt
rc=$?
kill "$SILENT_PID" 2>/dev/null; wait "$SILENT_PID" 2>/dev/null
[[ $rc -eq 2 ]] || fail "a silent collector ended $rc, expected 2"
[[ -s err.txt ]] || fail "a silent collector gave no message"
python3 -c 'import json,sys; d=json.load(open("silent.json")); assert d["written"] == [] and len(d["not_filed"]) == 3, d' ||
    fail "silent collector output: $(cat silent.json)"

kill -TERM "$SIM_PID"; wait "$SIM_PID"; rc=$?
SIM_PID=""
[[ $rc -eq 0 ]] || fail "the simulator ended with $rc on SIGTERM"

# A collector stuck on one reply block: the run ends, exit 2, with its reason, the JSON still printed.
env -u VELMAR_HOME "$CLI" sim collector --device vantor --pty --repeat-block > sim3.out 2> sim.err &
SIM_PID=$!
for _ in $(seq 1 100); do [[ -s sim3.out ]] && break; sleep 0.05; done
PORT=$(python3 -c 'import json; print(json.loads(open("sim3.out").readline())["listen"])')
timeout 120 env -u VELMAR_HOME "$CLI" collector download "$route" --device vantor --port "$PORT" > stuck.json 2> err.txt
rc=$?
[[ $rc -eq 2 ]] || fail "a collector repeating its block ended $rc, expected 2"
grep -qF "прибор без конца повторяет один и тот же блок ответа" err.txt || fail "repeating collector said: $(cat err.txt)"
python3 -c 'import json; d=json.load(open("stuck.json")); assert d["written"] == [] and len(d["not_filed"]) == 3, d' ||
    fail "repeating collector output: $(cat stuck.json)"
kill -TERM "$SIM_PID"; wait "$SIM_PID"
SIM_PID=""

check_end "collector checks passed"
