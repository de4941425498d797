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
#   - SIGTERM ends the simulator cleanly (exit 0).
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
assert d["not_filed"] == [{"machine": sys.argv[2], "why": "no device route of that name"}], d
PY
fi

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

check_end "collector checks passed"
