#!/usr/bin/env bash
# check_reports.sh VELMAR-CLI: pins what report rms and report params write for measurements of a fresh demo
# archive. The plain report's bytes are laid out here from the table zamer rms-table prints (Windows-1251,
# every line ended by LF then CR); the ODT and DOCX are opened as zip files and their XML must hold the
# table's row names; where soffice is installed, its text conversion of the documents must hold them too.
# An existing OUT is refused and left alone, wrong command lines exit 1, failures exit 2, and nothing is
# written on either. Uses the shipped settings (VELMAR_HOME unset). Exits 0 when every check holds.

set -u

source "$(dirname "$0")/check_common.sh"
check_begin report "$@"

cli demo-archive archive >/dev/null || { echo "FAIL: demo-archive"; exit 1; }
named=$(ls archive/_STAN001/_CEH001/_AGR002/M*.* | sort | tail -1)   # Н-2 питательный: a name set
plain=$(ls archive/_STAN002/_AGR001/M*.* | sort | tail -1)           # К-1 воздушный: points

# ---- report rms: the plain report's bytes against the table, and the documents ----
check_rms() {  # FILE TAG
    local file=$1 tag=$2
    cli zamer rms-table "$file" >"$tag-table.json" || { fail "rms-table $file"; return; }
    for format in txt odt docx; do
        cli report rms "$file" --format "$format" --out "$tag.$format" >"$tag-$format.json" ||
            { fail "report rms $file --format $format exit $?"; continue; }
    done
    python3 - "$tag" <<'PY' || fail "report rms of $file"
import json, re, sys, zipfile
tag = sys.argv[1]
t = json.load(open(tag + "-table.json", encoding="utf-8"))
ok = True
def need(cond, what):
    global ok
    if not cond:
        print("  ", what); ok = False

for fmt in ("txt", "odt", "docx"):
    out = json.load(open("%s-%s.json" % (tag, fmt), encoding="utf-8"))
    need(set(out) == {"file", "format", "rows"}, "keys " + fmt)
    need(out["format"] == fmt and out["file"].endswith("%s.%s" % (tag, fmt)), "file and format " + fmt)
    need(out["rows"] == len(t["rows"]), "rows %r for %d" % (out["rows"], len(t["rows"])))

# The printout: the description in 64 characters, a blank line, the caption, a blank line; every row of the
# grid (headings first) as a line of one blank then its cells right-aligned in 20 characters, the next
# row's line carrying the blank that ends it; two blank lines at the end.
grid = [[""] + t["columns"]] + [[name] + cells for name, cells in zip(t["rows"], t["cells"])]
# A column is 20 characters wide, or as wide as its longest cell: a long row name is never cut.
widths = [max([20] + [len(row[c]) for row in grid]) for c in range(len(grid[0]))]
def cells(row):
    return "".join(text.rjust(widths[c]) for c, text in enumerate(row))
lines = [t["description"][:64].ljust(64), " ", "СКЗ сигналов (%s)" % t["unit"], " "]
pending = ""
for row in grid:
    lines.append(pending + " ")
    pending = cells(row)
lines += [pending + " ", " "]
expected = "".join(line + "\n\r" for line in lines).encode("cp1251")
actual = open(tag + ".txt", "rb").read()
need(b"\r\n" not in actual, "line ends are LF CR")
if actual != expected:
    print("   txt differs:\n%r\n%r" % (actual[:400], expected[:400])); ok = False

for fmt, part in (("odt", "content.xml"), ("docx", "word/document.xml")):
    with zipfile.ZipFile("%s.%s" % (tag, fmt)) as z:
        if fmt == "odt":
            need(z.namelist()[0] == "mimetype" and z.read("mimetype") == b"application/vnd.oasis.opendocument.text",
                 "odt mimetype first")
        xml = z.read(part).decode("utf-8")
    text = re.sub(r"<[^>]+>", "", xml)
    for name in t["rows"]:
        need(name in text, "%s holds row %r" % (fmt, name))
sys.exit(0 if ok else 1)
PY
    if command -v soffice >/dev/null 2>&1; then
        for format in odt docx; do
            mkdir -p "conv-$format"
            timeout 180 soffice --headless "-env:UserInstallation=file://$WORK/lo-profile" \
                --convert-to txt:Text --outdir "conv-$format" "$tag.$format" >/dev/null 2>&1
            python3 - "conv-$format/$tag.txt" "$tag-table.json" <<'PY' || fail "soffice text of $tag.$format"
import json, sys
t = json.load(open(sys.argv[2], encoding="utf-8"))
try:
    raw = open(sys.argv[1], "rb").read()
except OSError:
    print("   no conversion"); sys.exit(1)
text = raw.decode("utf-8", errors="replace")
missing = [n for n in t["rows"] + [c for row in t["cells"] for c in row if c] if n not in text]
if missing:
    print("   missing", missing[:5]); sys.exit(1)
PY
        done
    else
        echo "soffice is not installed: the documents' conversion is not checked"
    fi
}
check_rms "$named" named
check_rms "$plain" plain

# ---- report params: title, measurement name, one line per passport parameter ----
cli zamer params "$named" >params.json || fail "zamer params"
for format in txt odt docx; do
    cli report params "$named" --format "$format" --out "params.$format" >"params-$format.json" ||
        fail "report params --format $format exit $?"
done
python3 <<'PY' || fail "report params"
import json, re, zipfile
p = json.load(open("params.json", encoding="utf-8"))
named = [e for e in p if e.get("name")]
ok = True
def need(cond, what):
    global ok
    if not cond:
        print("  ", what); ok = False
raw = open("params.txt", "rb").read()
need(raw.endswith(b"\n\r") and b"\r\n" not in raw, "line ends are LF CR")
lines = raw.decode("cp1251").split("\n\r")[:-1]
need(all(len(line) == 64 for line in lines if line != " "), "lines of 64 characters")
need(lines[0].rstrip() == "Технологические параметры", "title %r" % lines[0])
need(lines[1].rstrip().startswith("Замер"), "measurement name %r" % lines[1])
need(lines[2] == " ", "blank line")
printed = {}
for line in lines[3:]:
    m = re.fullmatch(r"(.*) = (\S*) *", line)
    need(m is not None, "parameter line %r" % line)
    if m:
        printed[m.group(1)] = m.group(2)
out = json.load(open("params-txt.json", encoding="utf-8"))
need(out["rows"] == len(lines) - 3 and out["format"] == "txt", "json %r" % out)
for e in named:
    need(e["name"] in printed, "parameter %r printed" % e["name"])
    if e["name"] in printed:
        need(float(printed[e["name"]]) == e["value"], "value of %r" % e["name"])
for fmt, part in (("odt", "content.xml"), ("docx", "word/document.xml")):
    with zipfile.ZipFile("params." + fmt) as z:
        text = re.sub(r"<[^>]+>", "", z.read(part).decode("utf-8"))
    for name in printed:
        need(name in text, "%s holds %r" % (fmt, name))
import sys
sys.exit(0 if ok else 1)
PY

# ---- refusals: an existing OUT stays as it was, and nothing is written on failure ----
printf 'keep' >taken.txt
cli report rms "$named" --format txt --out taken.txt >/dev/null 2>err.txt
[[ $? -eq 2 ]] || fail "existing OUT: exit 2 expected"
[[ $(cat taken.txt) == keep ]] || fail "existing OUT was changed"
[[ -s err.txt ]] || fail "existing OUT: no message"

expect_exit() {  # CODE OUT ARGS...
    local code=$1 out=$2
    shift 2
    cli "$@" >/dev/null 2>err.txt
    local got=$?
    [[ $got -eq $code ]] || fail "'$*': exit $got, expected $code"
    [[ -s err.txt ]] || fail "'$*': no message"
    [[ ! -e $out ]] || fail "'$*': $out was written"
    [[ -z $(ls -A . | grep '^\.') ]] || fail "'$*': a hidden file was left behind"
}
expect_exit 1 x1.txt report rms "$named" --out x1.txt
expect_exit 1 x2.pdf report rms "$named" --format pdf --out x2.pdf
expect_exit 1 x3.txt report summary "$named" --format txt --out x3.txt
expect_exit 1 x4.txt report rms --format txt --out x4.txt
expect_exit 1 x5.txt report rms "$named" --format txt
expect_exit 2 x6.txt report rms missing.dat --format txt --out x6.txt
expect_exit 2 x7.odt report params nothing/M0001.001 --format odt --out x7.odt
expect_exit 2 x8.txt report rms "$named" --format txt --out no-such-dir/x8.txt

check_end "all report checks passed"
