#!/usr/bin/env bash
# Builds the libFuzzer targets of the field reader, the result text, the whole table command, the
# command line's shortcut for plain decimals (against the field reader), the CSV reader's two ways of
# handing out records (against each other) and the reading of the command line's options with clang,
# address and undefined-behaviour sanitizers, and runs each for a bounded time. Fails on any crash,
# sanitizer finding, broken property, leak or timeout.
#   NERLO_FUZZ_SECONDS  time per target (default 20)
#   NERLO_WERROR        ON: warnings are errors (`make test` sets it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${NERLO_FUZZ_SECONDS:-20}

# The fuzz preset of CMakePresets.json: clang, the fuzz targets only, no tests, Qt or Python.
(cd "$root" && cmake --preset fuzz ${NERLO_WERROR:+-DNERLO_WERROR=$NERLO_WERROR} >/dev/null)
# The fuzz build preset names the targets; each of them is run below.
(cd "$root" && cmake --build --preset fuzz -j 2)

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# folder of the target and its seeds, name, longest input
for target in "catalogue/fuzz read_field_value 200" "catalogue/fuzz format_result 200" "cli/fuzz table 4096" "cli/fuzz plain_number 64" "cli/fuzz csv_records 4096" "cli/fuzz command_line 512" "cli/fuzz cnv 4096"; do
    read -r folder name max_len <<<"$target"
    # New inputs go into the build folder; the checked-in seeds stay as they are.
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name/"
    mkdir -p "$corpus" "$artifacts"
    echo "fuzz_$name: ${seconds} s"
    "$build/$folder/fuzz_$name" -max_len="$max_len" -max_total_time="$seconds" -timeout=5 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$root/$folder/corpus/$name" \
        2>"$build/fuzz_$name.log" || {
        tail -n 60 "$build/fuzz_$name.log"
        echo "fuzz_$name failed; the input is in $artifacts" >&2
        exit 1
    }
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/fuzz_$name.log" || true
done
