#!/usr/bin/env bash
# check_pack.sh VELMAR-CLI: packs made by `archive pack` checked with the outside 7z tool, and the long note
# and technological parameters that `zamer notes` / `zamer params` write checked against the file's bytes:
#   - a pack of the demo archive passes `7z t`, lists every file and directory of the tree (passports and
#     name sets included), unpacks to the same bytes, and `archive tree` shows the unpacked copy as it shows
#     the original;
#   - a machine's pack holds exactly its directory, its passport and its name set;
#   - an existing OUT is refused with exit 2 and left as it was; a missing node is exit 2 and writes nothing;
#   - block 6 holds the note's cp1251 bytes and a zero; a character outside cp1251 is refused (exit 2, the
#     characters named in Russian) and nothing changes; parameter entries {int16 id, float64 value} lie at 171 + 10 k.
# Uses the shipped settings (VELMAR_HOME unset). Exits 0 when every check holds; 7z must be installed.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin pack "$@"

command -v 7z >/dev/null || { echo "7z is not installed; skipped"; exit 0; }
export LC_ALL=C.UTF-8

cli demo-archive demo >/dev/null || { echo "FAIL: demo-archive"; exit 1; }
mkdir -p out unpacked

# --- the whole archive ---
cli archive pack demo out/all.7z 2>pack.err || fail "archive pack demo: exit $?"
grep -q '100%' pack.err || fail "no progress on stderr"
7z t out/all.7z >t.log 2>&1 || fail "7z t: $(tail -3 t.log)"
grep -q 'Everything is Ok' t.log || fail "7z t does not say Everything is Ok"
grep -qi 'warning' t.log && fail "7z t warns: $(grep -i warning t.log)"
7z l -slt out/all.7z | sed -n 's/^Path = //p' | tail -n +2 | sort >listed.txt
(cd demo && find . -mindepth 1 | sed 's|^\./||' | sort) >expected.txt
diff -u expected.txt listed.txt >list.diff || fail "listed entries differ: $(head -20 list.diff)"
grep -q '^PSP/NS4RAD.NAM$' listed.txt || fail "the name set is not in the pack"
(cd unpacked && 7z x -y ../out/all.7z >/dev/null) || fail "7z x"
diff -r demo unpacked >/dev/null || fail "unpacked bytes differ"
cli archive tree demo | sed "s|$WORK/demo||g; s|demo||g" >tree1.txt
cli archive tree unpacked | sed "s|$WORK/unpacked||g; s|unpacked||g" >tree2.txt
[[ -s tree1.txt ]] || fail "archive tree printed nothing"
diff -u tree1.txt tree2.txt >tree.diff || fail "archive tree differs: $(head -20 tree.diff)"

# --- one machine: exactly its directory, passport and name set ---
machine=$(grep -l '^Names=' -r demo --include=UNIT_A.INF | head -1 | xargs dirname)
cli archive pack "$machine" out/machine.7z 2>/dev/null || fail "archive pack machine"
7z l -slt out/machine.7z | sed -n 's/^Path = //p' | tail -n +2 | sort >m-listed.txt
psp=$(sed -n 's/^Psp=//p' "$machine/UNIT_A.INF" | head -1 | tr -d '\r')
nam=$(sed -n 's/^Names=//p' "$machine/UNIT_A.INF" | head -1 | tr -d '\r')
rel=${machine#demo/}
{
    echo "$rel"
    (cd demo && find "$rel" -mindepth 1)
    echo "PSP/$psp"
    echo "PSP/$nam"
} | sort >m-expected.txt
diff -u m-expected.txt m-listed.txt >m.diff || fail "machine pack differs: $(cat m.diff)"

# --- refusals ---
cp out/machine.7z out/keep.7z
cli archive pack "$machine" out/keep.7z 2>keep.err
rc=$?
[[ $rc -eq 2 ]] || fail "existing OUT: exit $rc, not 2"
[[ "$(cat keep.err)" == "velmar-cli archive pack: Файл out/keep.7z уже есть, он не заменяется" ]] ||
    fail "existing OUT says: $(cat keep.err)"
cmp -s out/machine.7z out/keep.7z || fail "existing OUT was changed"
cli archive pack demo/nothing out/none.7z 2>/dev/null
rc=$?
[[ $rc -eq 2 ]] || fail "missing node: exit $rc, not 2"
[[ -e out/none.7z ]] && fail "a pack was left for a missing node"
ls -A out | grep -q '^\.' && fail "a hidden partial file was left in out/"

# --- notes ---
file=$(ls "$machine"/M* | head -1)
cli zamer notes "$file" --set $'Шум\nвысокий' || fail "zamer notes --set"
[[ "$(cli zamer notes "$file")" == $'Шум\nвысокий' ]] || fail "zamer notes does not print the note"
# Block 6: find its entry in the directory at 960 (30 x {int16 id, int32 offset, int32 length}).
read -r off len < <(python3 - "$file" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
for i in range(30):
    ident, off, length = struct.unpack_from('<hii', data, 960 + 10 * i)
    if ident == 6:
        print(off, length)
PY
)
want=$(printf 'Шум\r\nвысокий' | iconv -f UTF-8 -t CP1251 | xxd -p)00
got=$(xxd -p -s "$off" -l "$len" "$file" | tr -d '\n')
[[ "$got" == "$want" ]] || fail "block 6 is $got, not $want"
before=$(sha256sum <"$file")
cli zamer notes "$file" --set 'Проба ✓ 漢' 2>note.err
rc=$?
[[ $rc -eq 2 ]] || fail "a character outside cp1251: exit $rc, not 2"
[[ "$(cat note.err)" == "velmar-cli zamer: Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓ 漢" ]] ||
    fail "a refused note says: $(cat note.err)"
[[ "$(sha256sum <"$file")" == "$before" ]] || fail "a refused note changed the file"

# --- technological parameters ---
cli zamer params "$file" --set 70=1500.5 --set 333=-2 >params.json || fail "zamer params --set"
python3 - "$file" params.json <<'PY' || fail "parameter entries"
import json, struct, sys
data = open(sys.argv[1], 'rb').read()
entries = [struct.unpack_from('<hd', data, 171 + 10 * k) for k in range(50)]
used = {i: v for i, v in entries if i != 0}
assert used.get(70) == 1500.5, used
assert used.get(333) == -2.0, used
printed = {p["id"]: p for p in json.load(open(sys.argv[2]))}
assert set(printed) == set(used), (printed, used)
assert printed[70]["name"], printed[70]
assert printed[333]["name"] == "", printed[333]
PY

check_end "all pack, note and parameter checks hold"
