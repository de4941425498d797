#!/usr/bin/env bash
# check_link.sh VELMAR-CLI: the instrument link end to end, as a user would drive it: the simulated
# instrument (`sim instrument`) on loopback TCP and on a pty pair, and `link identify|list|read|delete`
# against it through the real transports. Checked here, from outside the program:
#   - the first line of the simulator is one JSON object whose "listen" value works as --port;
#   - identify, list (every entry, in order), read (one file per object, the payloads in block order, the
#     object's own bytes at its start as the demo store lays them out: type byte, number at 4) and delete;
#   - a connection dropped in the middle of an object: exit 2, the code and its text on stderr, no file left
#     behind, and the log in BASE/log holds the read's lines up to the abort;
#   - SIGTERM ends the simulator cleanly (exit 0).
# Only 127.0.0.1 and ptys are addressed. Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin link "$@"

SIM_PID=""
cleanup() {
    if [[ -n "$SIM_PID" ]]; then kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# Starts the simulator with the given options; sets SIM_PID and PORT.
start_sim() {
    rm -f sim.out
    env -u VELMAR_HOME "$CLI" sim instrument "$@" > sim.out 2> sim.err &
    SIM_PID=$!
    for _ in $(seq 1 100); do
        [[ -s sim.out ]] && break
        sleep 0.05
    done
    PORT=$(python3 -c 'import json,sys; print(json.loads(open("sim.out").readline())["listen"])') ||
        { fail "sim instrument $*: no listen line: $(cat sim.out sim.err)"; return 1; }
}

stop_sim() {
    kill -TERM "$SIM_PID"
    wait "$SIM_PID"
    local rc=$?
    [[ $rc -eq 0 ]] || fail "the simulator ended with $rc on SIGTERM"
    SIM_PID=""
}

check_session() {
    local label=$1
    cli link identify --port "$PORT" > ident.json 2> err.txt || { fail "$label identify: $(cat err.txt)"; return; }
    python3 - ident.json <<'EOF' || fail "$label identify output"
import json, sys
d = json.load(open(sys.argv[1]))
expected = {"device_type": 70, "device_name": "Ordyn 8", "serial": 1207, "program_version": "2.14",
            "protocol_version": "2.01", "protocol": 201, "flash": 4194304, "eeprom": 65536}
assert d == expected, d
EOF
    cli link list --port "$PORT" > list.json 2> err.txt || { fail "$label list: $(cat err.txt)"; return; }
    python3 - list.json <<'EOF' || fail "$label list output"
import json, sys
entries = json.load(open(sys.argv[1]))
assert [e["number"] for e in entries] == [1, 2, 3, 4, 5, 6, 7, 8], entries
assert [e["data_type"] for e in entries] == [9, 9, 0, 0, 19, 0, 19, 5]
assert entries[2]["name"] == "Н-1 т.1 верт." and entries[2]["parent"] == 1
assert entries[2]["date"] == "2026-11-03 10:30:12" and entries[2]["shown_number"] == 3
for e in entries:
    assert set(e) == {"number", "shown_number", "data_type", "date", "parent", "name"}, e
EOF
    rm -rf out
    cli link read 3 6 --out out --port "$PORT" > read.json 2> err.txt || { fail "$label read: $(cat err.txt)"; return; }
    python3 - read.json <<'EOF' || fail "$label read output"
import json, os, sys, struct
got = json.load(open(sys.argv[1]))
assert [g["number"] for g in got] == [3, 6], got
# 2048 and 4096 samples after the 45 + 16 + 1228 bytes of heads, in 1024-byte blocks: 6 and 10 blocks.
assert [g["bytes"] for g in got] == [6 * 1024, 10 * 1024], got

def checksum(b):
    v = 0xAAAA
    for x in b:
        v = (((v << 1) | (v >> 15)) & 0xFFFF) ^ x
    return v

for g, samples in zip(got, [2048, 4096]):
    data = open(g["path"], "rb").read()
    assert len(data) == g["bytes"]
    # The measurement object as the instrument lays it out: type 0, its number at 1, the start's checksum at
    # 43, the channel table after 16 more bytes with its checksum at 1224 (taken with those bytes as zero).
    assert data[0] == 0 and struct.unpack_from("<H", data, 1)[0] == g["number"], data[:8]
    assert struct.unpack_from("<H", data, 43)[0] == checksum(data[:43])
    table = bytearray(data[61:61 + 1228])
    stored = struct.unpack_from("<H", table, 1224)[0]
    table[1224:1226] = b"\0\0"
    assert stored == checksum(table)
    present, kind, quantity = struct.unpack_from("<3i", table, 72 + 116)
    count = struct.unpack_from("<i", table, 108 + 116)[0]
    assert (present, kind, quantity, count) == (1, 2, 2, samples)
    assert struct.unpack_from("<i", table, 168 + 116)[0] == 2 * samples
    assert any(data[61 + 1228:61 + 1228 + 2 * samples]) and not any(data[61 + 1228 + 2 * samples:])
assert sorted(os.listdir("out")) == ["_signal_003_20261103_103012.msm", "_signal_006_20261104_143012.msm"]
EOF
    # The same object again: the first file stays, the new one takes the next free name.
    cli link read 3 --out out --port "$PORT" > again.json 2> err.txt || fail "$label read again: $(cat err.txt)"
    python3 -c 'import json,os; p=json.load(open("again.json"))[0]["path"]; assert os.path.basename(p) == "_signal_003_20261103_103012 (2).msm", p; assert len(os.listdir("out")) == 3' ||
        fail "$label a second read of 3 replaced or refused: $(cat again.json)"
    rm -f "out/_signal_003_20261103_103012 (2).msm"
    cli link delete 4 --port "$PORT" > /dev/null 2> err.txt || fail "$label delete: $(cat err.txt)"
    cli link delete 4 --port "$PORT" > /dev/null 2> err.txt
    [[ $? -eq 2 ]] || fail "$label a second delete of 4 must fail"
    cli link list --port "$PORT" | python3 -c 'import json,sys; assert 4 not in [e["number"] for e in json.load(sys.stdin)]' ||
        fail "$label object 4 still listed after delete"
}

# ---- loopback TCP ----
if start_sim --tcp 0; then
    [[ "$PORT" == tcp:127.0.0.1:* ]] || fail "tcp listen address: $PORT"
    check_session tcp
    stop_sim
fi

# ---- a pty pair, with the automatic speed search (no --baud) and a fixed speed ----
if start_sim --pty; then
    [[ "$PORT" == serial:/dev/* ]] || fail "pty listen address: $PORT"
    check_session pty
    cli link identify --port "$PORT" --baud 9600 > /dev/null 2> err.txt || fail "pty at 9600: $(cat err.txt)"
    stop_sim
fi

# ---- a connection dropped in the middle of an object ----
if start_sim --tcp 0 --hang-up-at-block 3; then
    mkdir -p home/INI out2
    cli link read 6 --out out2 --port "$PORT" --home home > read.json 2> err.txt
    rc=$?
    [[ $rc -eq 2 ]] || fail "dropped connection: exit $rc, expected 2"
    grep -q "^velmar-cli link read: -1 Неизвестная ошибка$" err.txt || fail "dropped connection message: $(cat err.txt)"
    [[ -z "$(ls -A out2)" ]] || fail "dropped connection left files: $(ls -A out2)"
    logs=(home/log/*.log)
    [[ ${#logs[@]} -eq 1 && -f "${logs[0]}" ]] || fail "no link log in home/log"
    name=$(basename "${logs[0]}")
    [[ "$name" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}\.[0-9]{2}\.[0-9]{2}\.log$ ]] || fail "log name $name"
    for line in "StartRead106 6" "StartRead106c 10" "SendCommandRepeat reopen " "SendCommandRepeat -1 " \
                "StartRead106 abort 3" "Stop"; do
        grep -qE "^[0-9]{2}:[0-9]{2}:[0-9]{2} ${line}\$" "${logs[0]}" || fail "log lacks '$line'"
    done
    stop_sim
fi

# ---- an instrument whose protocol the link does not speak ----
if start_sim --tcp 0 --protocol 150; then
    cli link list --port "$PORT" > /dev/null 2> err.txt
    [[ $? -eq 2 ]] && grep -q "^velmar-cli link list: 0 Версия протокола обмена 1.50 не поддерживается" err.txt ||
        fail "unknown protocol: $(cat err.txt)"
    stop_sim
fi

# ---- usage errors ----
cli link identify --port bogus:1 > /dev/null 2>&1
[[ $? -eq 1 ]] || fail "a bad --port is a usage error"
cli link read 3 --port tcp:127.0.0.1:1 > /dev/null 2>&1
[[ $? -eq 1 ]] || fail "read without --out is a usage error"
# Nothing listens on port 1: the port cannot be opened.
cli link identify --port tcp:127.0.0.1:1 > /dev/null 2> err.txt
[[ $? -eq 2 ]] && grep -q -- "-61 Ошибка при инициализации порта" err.txt || fail "closed port: $(cat err.txt)"

check_end "all link checks passed"
