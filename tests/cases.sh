# shellcheck shell=sh
# The table of cases of the programs' shell tests: each case a command line,
# the exit status it must end with and the line it must say on standard
# error.
#
# A test sets CASE_PROGRAM to the program and WORK to a folder of its own,
# has a fail MESSAGE (which ends the test or counts the failure), and
# sources this. A case's standard error stays in $WORK/err for the checks
# the test makes after it.

# check [-i IN] [-o OUT] [-n LINES] [-u] STATUS STDERR-LINE ARGUMENT...: runs
# the program with the arguments, standard input and output /dev/null unless
# given (an OUT of &N: the open descriptor N). It must end with STATUS and
# say on standard error one line matching the pattern STDERR-LINE, then
# nothing more; with -u, a wrong command line, that line and then the one
# the GNU tools give, "Try 'PROGRAM --help' for more information."; with -n,
# LINES lines in all; with a STDERR-LINE of "", nothing at all. Whatever it
# says holds no control byte but the Tab that could steer the terminal.
check() {
    in=/dev/null out=/dev/null lines="" usage=""
    while :; do
        case $1 in
        -i) in=$2 && shift ;;
        -o) out=$2 && shift ;;
        -n) lines=$2 && shift ;;
        -u) usage=yes ;;
        *) break ;;
        esac
        shift
    done
    [ -n "$lines" ] || lines=${usage:+2}
    want_status=$1 pattern=$2
    shift 2
    status=0
    case $out in
    '&'*) timeout 60 "$CASE_PROGRAM" "$@" 1>&"${out#&}" 2>"$WORK/err" <"$in" || status=$? ;;
    *) timeout 60 "$CASE_PROGRAM" "$@" >"$out" 2>"$WORK/err" <"$in" || status=$? ;;
    esac
    if [ "$status" != "$want_status" ] || ! case_said "$pattern" "${lines:-1}" "$usage"; then
        fail "$*: status $status (want $want_status), standard error:
$(cat "$WORK/err")"
    fi
}

# case_said PATTERN LINES USAGE: whether $WORK/err is what the case must say.
case_said() {
    [ -n "$1" ] || { [ ! -s "$WORK/err" ]; return; }
    ! LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" "$WORK/err" || return 1
    head -n 1 "$WORK/err" | grep -q -- "$1" && [ "$(wc -l <"$WORK/err")" = "$2" ] || return 1
    [ -z "$3" ] || [ "$(sed -n 2p "$WORK/err")" = "Try '$(basename "$CASE_PROGRAM") --help' for more information." ]
}

# The cases of every program: an unknown option, long or short, holding an
# escape sequence is named with its control bytes written as \xHH.
check_unknown_options() {
    check -u 2 "unknown option '--bad\\\\x1b\\[31m\\\\x07'\$" "--bad$(printf '\033[31m\007')"
    check -u 2 "unknown option '-\\\\x1b'\$" "-$(printf '\033')"
}

# A pipe whose reader has gone, as descriptor 4: opened both ways first, so
# that neither end waits, then the reading end closed.
pipe_without_reader() {
    mkfifo "$WORK/gone"
    # shellcheck disable=SC2094  # both ends of the one FIFO, on purpose
    exec 3<>"$WORK/gone" 4>"$WORK/gone"
    exec 3<&-
}
