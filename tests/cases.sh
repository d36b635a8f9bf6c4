# shellcheck shell=sh
# The table of cases of the programs' shell tests: each case a command line,
# the exit status it must end with and the line it must say on standard
# error.
#
# A test sets CASE_PROGRAM to the program and WORK to a folder of its own,
# has a fail MESSAGE (which ends the test or counts the failure), and
# sources this. A case's standard error stays in $WORK/err for the checks
# the test makes after it.

# check [-i IN] [-o OUT] [-n LINES] STATUS STDERR-LINE ARGUMENT...: runs the
# program with the arguments, standard input and output /dev/null unless
# given (an OUT of &N: the open descriptor N). It must end with STATUS and
# say on standard error one line matching the pattern STDERR-LINE, then
# nothing more or, after a wrong command line, the program's --help; with
# -n, LINES lines in all; with a STDERR-LINE of "", nothing at all.
check() {
    in=/dev/null out=/dev/null lines=""
    while :; do
        case $1 in
        -i) in=$2 ;;
        -o) out=$2 ;;
        -n) lines=$2 ;;
        *) break ;;
        esac
        shift 2
    done
    want_status=$1 pattern=$2
    shift 2
    status=0
    case $out in
    '&'*) timeout 60 "$CASE_PROGRAM" "$@" 1>&"${out#&}" 2>"$WORK/err" <"$in" || status=$? ;;
    *) timeout 60 "$CASE_PROGRAM" "$@" >"$out" 2>"$WORK/err" <"$in" || status=$? ;;
    esac
    if [ "$status" != "$want_status" ] || ! case_said "$want_status" "$pattern" "$lines"; then
        fail "$*: status $status (want $want_status), standard error:
$(cat "$WORK/err")"
    fi
}

# case_said STATUS PATTERN LINES: whether $WORK/err is what a case that ends
# with STATUS must say.
case_said() {
    [ -n "$2" ] || { [ ! -s "$WORK/err" ]; return; }
    head -n 1 "$WORK/err" | grep -q -- "$2" || return 1
    said_lines=$(wc -l <"$WORK/err")
    [ -z "$3" ] || { [ "$said_lines" = "$3" ]; return; }
    [ "$said_lines" = 1 ] && return
    [ "$1" = 2 ] || return 1
    [ -s "$WORK/help" ] || "$CASE_PROGRAM" --help >"$WORK/help" 2>/dev/null
    tail -n +2 "$WORK/err" | cmp -s - "$WORK/help"
}
