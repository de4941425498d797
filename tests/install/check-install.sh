#!/usr/bin/env bash
# check-install.sh BUILD-DIR: installs the build into a temporary prefix (cmake --install --prefix) and checks
# the installed copy as a user and a desktop would meet it:
#   - the installed velmar-cli runs from there: `version`, `demo-archive`, and `archive tree` on the demo
#     archive with the settings it finds in its own share/velmar;
#   - the installed velmar seeds a new base directory from its own share/velmar (a marker put into the
#     installed MAIN.INI must arrive), writes the demo archive there and shows it (a screenshot);
#   - the desktop entry, the metainfo, the hicolor icons (each PNG of the size its folder names), the manual
#     pages (which list every velmar-cli command), the bash completion (which offers them) and the manual
#     with every file it refers to are in place;
#   - desktop-file-validate, appstreamcli and groff find nothing wrong (a missing tool is said and skipped;
#     scripts/install-deps.sh installs them).
# Exits 0 when every check holds.
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 BUILD-DIR" >&2
    exit 2
fi
BUILD=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmar-install-check.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/prefix"
SHARE="$PREFIX/share"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
skip() { echo "SKIP: $*"; }
need_file() {
    if [[ -f "$1" ]]; then pass "installed ${1#"$PREFIX"/}"; else fail "missing ${1#"$PREFIX"/}"; fi
}

if ! cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1; then
    cat "$WORK/install.log"
    echo "FAIL: cmake --install $BUILD (build every target first)"
    exit 1
fi

# The installed programs run with no trace of the build tree's settings.
run() { env -u VELMAR_HOME HOME="$WORK/user" XDG_DATA_HOME="$WORK/user/data" "$@"; }
CLI="$PREFIX/bin/velmar-cli"

# ---- velmar-cli from the prefix
if [[ ! -x "$CLI" ]]; then
    fail "no bin/velmar-cli"
else
    version=$(run "$CLI" version)
    if [[ "$version" =~ ^velmar-cli\ [0-9]+\.[0-9]+\.[0-9]+$ ]]; then pass "velmar-cli version: $version"
    else fail "velmar-cli version printed '$version'"; fi

    if run "$CLI" demo-archive "$WORK/demo" >"$WORK/demo.log" 2>&1; then
        pass "velmar-cli demo-archive"
    else
        fail "velmar-cli demo-archive: $(cat "$WORK/demo.log")"
    fi
    if run "$CLI" archive tree "$WORK/demo" --json >"$WORK/tree.json" 2>"$WORK/tree.err" &&
        python3 -c 'import json,sys; t=json.load(open(sys.argv[1])); assert t' "$WORK/tree.json" 2>/dev/null &&
        grep -q '"children"' "$WORK/tree.json"; then
        pass "velmar-cli archive tree reads the demo archive with the installed settings"
    else
        fail "velmar-cli archive tree: $(head -c 400 "$WORK/tree.err")"
    fi
fi

# ---- data the programs seed from
for f in velmar/ini/MAIN.INI velmar/ini/PREOBR.INI velmar/ini/ARCHIVE12.INI velmar/strings/ru.tsv \
         velmar/icons/logo.svg velmar/help/index.html; do
    need_file "$SHARE/$f"
done
# Every file the manual refers to came along.
if [[ -f "$SHARE/velmar/help/index.html" ]]; then
    missing=0
    for ref in $(grep -oE '(src|href)="[^"#:]+"' "$SHARE/velmar/help/index.html" | sed -E 's/^[a-z]+="(.*)"$/\1/'); do
        [[ -f "$SHARE/velmar/help/$ref" ]] || { fail "the manual refers to $ref, not installed"; missing=1; }
    done
    [[ $missing -eq 0 ]] && pass "every file the manual refers to is installed"
    [[ -e "$SHARE/velmar/help/make-screenshots.sh" ]] && fail "the screenshot script was installed with the manual"
fi

# ---- the desktop's files
DESKTOP="$SHARE/applications/org.velmar.Velmar.desktop"
METAINFO="$SHARE/metainfo/org.velmar.Velmar.metainfo.xml"
if [[ -x "$PREFIX/bin/velmar" ]]; then
    need_file "$DESKTOP"
    need_file "$METAINFO"
    need_file "$SHARE/icons/hicolor/scalable/apps/org.velmar.Velmar.svg"
    for size in 16 24 32 48 64 128 256; do
        png="$SHARE/icons/hicolor/${size}x${size}/apps/org.velmar.Velmar.png"
        if [[ ! -f "$png" ]]; then fail "missing icon ${size}x${size}"; continue; fi
        # PNG: width and height are the big-endian words at bytes 16 and 20.
        read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
            awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
        [[ "$w" == "$size" && "$h" == "$size" ]] || fail "icon in ${size}x${size} is ${w}x${h}"
    done
    pass "hicolor icons checked"
    grep -q '^Icon=org.velmar.Velmar$' "$DESKTOP" 2>/dev/null || fail "the desktop entry names another icon"
    grep -q '^Exec=velmar$' "$DESKTOP" 2>/dev/null || fail "the desktop entry starts something else"
    grep -q '^Name\[ru\]\|^Comment\[ru\]=' "$DESKTOP" 2>/dev/null || fail "the desktop entry has no Russian texts"

    if command -v desktop-file-validate >/dev/null; then
        if out=$(desktop-file-validate "$DESKTOP" 2>&1) && [[ -z "$out" ]]; then pass "desktop-file-validate"
        else fail "desktop-file-validate: $out"; fi
    else
        skip "desktop-file-validate is not installed (desktop-file-utils)"
    fi
    if command -v appstreamcli >/dev/null; then
        if out=$(appstreamcli validate --no-net "$METAINFO" 2>&1); then pass "appstreamcli validate"
        else fail "appstreamcli validate: $out"; fi
    else
        skip "appstreamcli is not installed (appstream)"
    fi
else
    skip "no bin/velmar (a build without the user interface): desktop files not checked"
fi

# ---- manual pages
for page in velmar-cli velmar; do
    [[ $page == velmar && ! -x "$PREFIX/bin/velmar" ]] && continue
    file=$(ls "$SHARE/man/man1/$page.1"* 2>/dev/null | head -n1)
    if [[ -z "$file" ]]; then fail "no manual page $page(1)"; continue; fi
    pass "manual page ${file#"$PREFIX"/}"
    text() { if [[ "$file" == *.gz ]]; then gzip -dc "$file"; else cat "$file"; fi; }
    if command -v groff >/dev/null; then
        warnings=$(text | groff -man -Tutf8 -ww -z 2>&1)
        if [[ -z "$warnings" ]]; then pass "groff reads $page(1) without warnings"
        else fail "groff on $page(1): $warnings"; fi
    else
        skip "groff is not installed: $page(1) not checked"
    fi
done
# The command list of velmar-cli(1) is the program's own.
if [[ -x "$CLI" ]] && file=$(ls "$SHARE/man/man1/velmar-cli.1"* 2>/dev/null | head -n1) && [[ -n "$file" ]]; then
    page=$(gzip -dcf "$file")
    for command in $(run "$CLI" help | sed -n '/^commands:/,$ s/^  \([a-z][a-z-]*\).*/\1/p'); do
        grep -q "^\.B ${command//-/\\\\-}" <<<"$page" || fail "velmar-cli($command) is not in the manual page"
    done
    pass "velmar-cli(1) lists the program's commands"
fi

# ---- bash completion
COMPLETION="$SHARE/bash-completion/completions/velmar-cli"
need_file "$COMPLETION"
if [[ -f "$COMPLETION" && -x "$CLI" ]]; then
    complete_words() {
        bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _velmar_cli; printf "%s\n" "${COMPREPLY[@]}"' \
            _ "$COMPLETION" "$@" 2>&1
    }
    got=$(complete_words "$CLI" "" | sort | tr '\n' ' ')
    for want in help version zamer archive demo-archive; do
        [[ " $got " == *" $want "* ]] || fail "completion of the command offers '$got', no $want"
    done
    got=$(complete_words "$CLI" zamer "" | tr '\n' ' ')
    [[ " $got " == *" info "* && " $got " == *" export "* ]] || fail "completion after zamer offers '$got'"
    got=$(complete_words "$CLI" archive tree "$WORK/demo" --d | tr '\n' ' ')
    [[ " $got " == *" --depth "* ]] || fail "completion of archive tree's options offers '$got'"
    pass "bash completion offers the program's commands"
fi

# ---- the installed GUI seeds a new base directory from its own share/velmar and shows the demo archive
if [[ -x "$PREFIX/bin/velmar" ]]; then
    printf '; seeded from the installed copy\r\n' >>"$SHARE/velmar/ini/MAIN.INI"
    if run env QT_QPA_PLATFORM=offscreen "$PREFIX/bin/velmar" --screenshot "$WORK/shot.png" \
        >"$WORK/gui.log" 2>&1 && [[ -s "$WORK/shot.png" ]]; then
        pass "the installed velmar starts and shows the archive"
    else
        fail "the installed velmar: $(tail -n 5 "$WORK/gui.log")"
    fi
    base="$WORK/user/data/velmar"
    if grep -q 'seeded from the installed copy' "$base/INI/MAIN.INI" 2>/dev/null; then
        pass "the base directory was seeded from the installed share/velmar"
    else
        fail "the base directory $base was not seeded from the installed copy"
    fi
    ls "$base"/*/ >/dev/null 2>&1 && [[ -n "$(find "$base" -name 'UNIT_D.INF' -print -quit)" ]] ||
        fail "no demo archive in $base"
fi

echo "$failures failed"
[[ $failures -eq 0 ]]
