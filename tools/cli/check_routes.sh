#!/usr/bin/env bash
# check_routes.sh VELMAR-CLI: drives `velmar-cli route` as scripts do, on a fresh demo archive:
#   - the demo archive comes with a route in its first station, a chain of stations, machines and channels;
#   - `route create` writes a new file named R3YYMMDD.NNN whose records `route show` gives back with the
#     parameters asked for, and whose header and first record have the bytes the format lays down, read
#     here with od rather than by the program;
#   - refused input (no lines, an empty band, a machine of another station, an empty name) exits 2 with a
#     message and writes nothing; a file that is no route exits 2.
# Uses the shipped settings (VELMAR_HOME unset). Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin route "$@"

cli demo-archive demo >/dev/null || { echo "FAIL: demo-archive"; exit 1; }
station=demo/_STAN001
demo_route=$(ls "$station"/R3*.001 2>/dev/null | head -n 1)
[[ -n "$demo_route" ]] || fail "the demo archive has no route"
if [[ -n "$demo_route" ]]; then
    cli route show "$demo_route" >show.json || fail "route show of the demo route"
    python3 - show.json <<'PY' || fail "the demo route's records"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["signature"] == "QXR11", d["signature"]
levels = [i["level"] for i in d["items"]]
assert 7 in levels and 10 in levels, levels
for k, item in enumerate(d["items"]):
    if item["level"] == 10:
        assert item["channel"] >= 1 and item["machine"], item
    if item["level"] == 7:
        assert d["items"][k + 1]["level"] == 10, "a machine is followed by its channels"
PY
fi

before=$(ls "$station" | sort)
out=$(cli route create "$station" --name "Обход CLI" --machine _CEH001/_AGR002 --machine _AGR001 \
    --kind 2 --quantity 4 --lines 1600 --f0 10 --fn 5000 --averages 4 --tacho 1) || fail "route create"
file=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["file"])' "$out" 2>/dev/null)
[[ -f "$file" ]] || fail "route create printed no file: $out"
[[ "$(basename "$file")" =~ ^R3[0-9]{6}\.[0-9]{3}$ ]] || fail "new route name $(basename "$file")"
if [[ -f "$file" ]]; then
    size=$(stat -c %s "$file")
    (( (size - 67) % 406 == 0 )) || fail "file size $size is no header plus whole records"
    [[ "$(head -c 6 "$file" | od -An -c | tr -s ' ')" == " Q X R 1 1 \\0" ]] || fail "signature bytes"
    # Record 1 at 67: level byte at 124, the parameters from 373 on (i32 kind, quantity, lines, f64 f0, fn,
    # i32 averages, u8 tacho), little-endian.
    [[ "$(od -An -tu1 -j $((67 + 124)) -N1 "$file" | tr -d ' ')" == 3 ]] || fail "first record is the shop"
    params=$(od -An -td4 -j $((67 + 373)) -N12 "$file" | tr -s ' ')
    [[ "$params" == " 2 4 1600" ]] || fail "kind, quantity, lines: '$params'"
    band=$(od -An -tf8 -j $((67 + 385)) -N16 "$file" | tr -s ' ')
    [[ "$band" == " 10 5000" ]] || fail "band: '$band'"
    [[ "$(od -An -td4 -j $((67 + 401)) -N4 "$file" | tr -d ' ')" == 4 ]] || fail "averages"
    [[ "$(od -An -tu1 -j $((67 + 405)) -N1 "$file" | tr -d ' ')" == 1 ]] || fail "tacho"
    cli route show "$file" >new.json || fail "route show of the new route"
    python3 - new.json <<'PY' || fail "the new route's records"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["name"] == "Обход CLI"
machines = [i["name"] for i in d["items"] if i["level"] == 7]
assert machines == ["Н-2 питательный", "Н-3 подпиточный"], machines
for i in d["items"]:
    assert (i["kind"], i["quantity"], i["lines"], i["f0"], i["fn"], i["averages"], i["tacho"]) == (2, 4, 1600, 10, 5000, 4, 1), i
PY
    rm -f "$file"
fi

refuse() {
    local what=$1
    shift
    cli route create "$station" "$@" >/dev/null 2>err.txt
    local code=$?
    [[ $code -eq 2 ]] || fail "$what: exit $code"
    [[ -s err.txt ]] || fail "$what: no message"
}
refuse "no lines" --name X --machine _AGR001 --lines 0
refuse "empty band" --name X --machine _AGR001 --f0 500 --fn 500
refuse "foreign machine" --name X --machine ../_STAN002/_AGR001
refuse "empty name" --name "  " --machine _AGR001
refuse "unknown kind" --name X --machine _AGR001 --kind 8
[[ "$(ls "$station" | sort)" == "$before" ]] || fail "a refused route left a file behind"

printf 'QXR1' >short.rte
cli route show short.rte >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "a short file is refused with exit 2"

check_end "route checks passed"
