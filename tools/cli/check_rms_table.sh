#!/usr/bin/env bash
# check_rms_table.sh VELMAR-CLI: pins what zamer rms-table prints for measurements of a fresh demo archive,
# against references worked out here: the JSON keys and their shapes, every shown cell is its value with one
# decimal (Python's rounding of the same double), the CSV carries the same names and values, and wrong
# command lines and files give exit codes 1 and 2. Uses the shipped settings (VELMAR_HOME unset) and
# python3 for the JSON. Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin rms "$@"

cli demo-archive archive >/dev/null || { echo "FAIL: demo-archive"; exit 1; }
named=$(ls archive/_STAN001/_CEH001/_AGR002/M*.* | sort | tail -1)   # Н-2 питательный: a name set
plain=$(ls archive/_STAN002/_AGR001/M*.* | sort | tail -1)           # К-1 воздушный: points

check_table() {  # FILE LAYOUT
    local file=$1 layout=$2
    cli zamer rms-table "$file" >table.json || { fail "rms-table $file exit $?"; return; }
    cli zamer rms-table "$file" --csv >table.csv || { fail "rms-table --csv $file exit $?"; return; }
    python3 - "$layout" <<'PY' || fail "table of $file"
import csv, json, sys
layout = sys.argv[1]
t = json.load(open("table.json", encoding="utf-8"))
ok = True
def need(cond, what):
    global ok
    if not cond:
        print("  ", what); ok = False
need(set(t) == {"file", "description", "layout", "unit", "columns", "rows", "cells", "values"}, "keys")
need(t["layout"] == layout, "layout " + t["layout"])
need(t["unit"] != "" and t["description"].startswith("Замер"), "unit and description")
need(len(t["cells"]) == len(t["rows"]) == len(t["values"]) and len(t["rows"]) > 0, "row counts")
for cells, values in zip(t["cells"], t["values"]):
    need(len(cells) == len(values) == len(t["columns"]), "column counts")
    for text, value in zip(cells, values):
        if value is None:
            need(text == "", "empty cell without value")
        else:
            need(value > 0 and text == "%.1f" % value, "cell %r for %r" % (text, value))
if layout == "points":
    need(t["columns"] == ["В", "П", "О"] and t["rows"] == ["Точка %d" % i for i in range(1, 5)], "points")
else:
    need(len(t["columns"]) == 1 and len(t["rows"]) == 8 and t["rows"][0].startswith("Двигатель"), "name set")
rows = list(csv.reader(open("table.csv", encoding="utf-8")))
need(rows[0][0] == "RMS (%s)" % t["unit"] and rows[0][1:] == t["columns"], "csv heading")
need([r[0] for r in rows[1:]] == t["rows"], "csv names")
for r, values in zip(rows[1:], t["values"]):
    need([float(x) if x else None for x in r[1:]] == values, "csv values")
sys.exit(0 if ok else 1)
PY
}

check_table "$named" name-set
check_table "$plain" points

cli zamer rms-table >/dev/null 2>&1; [[ $? -eq 1 ]] || fail "no FILE: exit 1 expected"
cli zamer rms-table "$plain" --bogus >/dev/null 2>&1; [[ $? -eq 1 ]] || fail "unknown option: exit 1 expected"
cli zamer rms-table archive/missing.001 >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "missing file: exit 2 expected"
mkdir elsewhere && cp "$plain" elsewhere/M0000001.001
cli zamer rms-table elsewhere/M0000001.001 >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "file outside an archive: exit 2"

check_end "zamer rms-table: all checks hold"
