#!/bin/sh
# The compile check's compiler launcher (MORVANTIS_COMPILE_CHECK): runs the compile command it is given
# with -fsyntax-only in place of "-c" and without its "-o <object>", so that the compiler checks the
# source, warnings and errors as in a build, and writes no code; then leaves an empty object for Ninja.
# Precompiled headers (an output ending in .gch) are compiled as they are: the checks read them.
# The command may start with further launchers (ccache), which see the changed command.
set -eu

output=""
previous=""
for argument in "$@"; do
    if [ "$previous" = "-o" ]; then
        output="$argument"
    fi
    previous="$argument"
done

case "$output" in
    "" | *.gch) exec "$@" ;;
esac

# Rebuilt in place: "-c" becomes -fsyntax-only, "-o <object>" goes.
count=$#
index=0
skip=0
while [ "$index" -lt "$count" ]; do
    argument="$1"
    shift
    index=$((index + 1))
    if [ "$skip" = 1 ]; then
        skip=0
    elif [ "$argument" = "-o" ]; then
        skip=1
    elif [ "$argument" = "-c" ]; then
        set -- "$@" -fsyntax-only
    else
        set -- "$@" "$argument"
    fi
done

"$@"
: >"$output"
