# shellcheck shell=bash
# Helpers for the package tests, sourced by check-deb and install-deb: one line per check, a count
# of failures, and `finish` to end with status 1 if any check failed.

failures=0

section() { printf '%s\n' "-- $1"; }
pass() { printf '   ok    %s\n' "$1"; }
fail() {
    printf '   FAIL  %s\n' "$1"
    failures=$((failures + 1))
}

# expect NAME COMMAND...: passes when COMMAND succeeds; its output is shown only on failure.
expect() {
    local name="$1" out
    shift
    if out="$("$@" 2>&1)"; then
        pass "$name"
    else
        fail "$name"
        [ -z "$out" ] || printf '%s\n' "$out" | sed 's/^/         /'
    fi
}

# expect_run NAME STATUS LINE COMMAND...: passes when COMMAND ends with STATUS and its standard
# error holds a line starting with LINE (any standard error when LINE is empty).
expect_run() {
    local name="$1" want="$2" line="$3" status=0 err
    shift 3
    err="$("$@" 2>&1 >/dev/null)" || status=$?
    if [ "$status" -eq "$want" ] && { [ -z "$line" ] || grep -qF -- "$line" <<<"$err"; }; then
        pass "$name: status $want"
    else
        fail "$name: status $status (wanted $want), standard error:"
        printf '%s\n' "$err" | sed 's/^/         /'
    fi
}

# man_text PAGE: a manual page formatted as plain ASCII text, without bold or underlining.
man_text() {
    zcat "$1" | groff -man -Tascii -P-cbou 2>/dev/null
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
}
