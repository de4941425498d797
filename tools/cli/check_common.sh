# Sourced by the check_*.sh scripts, which drive velmar-cli from outside as scripts use it.
#   check_begin NAME "$@"  takes the one argument, the velmar-cli to drive, into CLI; makes a fresh temporary
#                          directory WORK, removed at exit, and works in it from then on.
#   cli ARGS...            runs the program with the shipped settings (VELMAR_HOME unset).
#   fail TEXT              reports a failed check and counts it.
#   check_end TEXT         exits 1 when a check failed, else prints TEXT.

check_begin() {
    local name=$1
    shift
    if [[ $# -ne 1 ]]; then
        echo "usage: $0 VELMAR-CLI" >&2
        exit 2
    fi
    CLI=$(realpath "$1")
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmar-$name-check.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
    cd "$WORK" || exit 2
    failures=0
}

cli() { env -u VELMAR_HOME "$CLI" "$@"; }

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

check_end() {
    if [[ $failures -ne 0 ]]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "$1"
}
