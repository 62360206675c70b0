#!/usr/bin/env python3
"""Runs the array routines' bit tests on every instruction-set path this machine can run and says which.

The array loops are compiled for AVX-512, AVX2 and the SSE2 baseline and one is picked when the program is
loaded. The best path the processor has runs natively; the others run on an emulated processor that lacks
the better ones (qemu-x86_64 -cpu Haswell: AVX2 without AVX-512; -cpu Westmere: neither). Each run checks
that it took the path it was meant for (NERLO_EXPECTED_VECTOR_SET) and that every array element has the
scalar routine's bits. A path this machine cannot run is reported and fails the test only when the
machine has it and the run was not made.

Usage: array_paths.py SEAWATER_TESTS [QEMU_X86_64]
"""

import os
import subprocess
import sys

BIT_TESTS = "Array*:LastBit*:Cast*"
# Best first: the loader picks the first the processor has.
PATHS = [("avx512f", "avx512f", None), ("avx2", "avx2", "Haswell"), ("sse2", "sse2", "Westmere")]


def cpu_flags():
    try:
        with open("/proc/cpuinfo", encoding="ascii", errors="replace") as info:
            for line in info:
                if line.startswith("flags"):
                    return set(line.split(":", 1)[1].split())
    except OSError:
        pass
    return set()


def main():
    tests = sys.argv[1]
    qemu = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] and not sys.argv[2].endswith("-NOTFOUND") else None
    flags = cpu_flags()
    native = next((index for index, (_, flag, _) in enumerate(PATHS) if flag in flags), len(PATHS) - 1)
    failed = False
    report = []
    for index, (name, _, emulated_cpu) in enumerate(PATHS):
        if index < native:
            report.append(f"  {name:<8} not run: this processor lacks it")
            continue
        if index == native:
            command = [tests]
            how = "natively"
        elif qemu is None:
            report.append(f"  {name:<8} NOT RUN: no qemu-x86_64 to emulate a processor without the better paths")
            failed = True
            continue
        else:
            command = [qemu, "-cpu", emulated_cpu, tests]
            how = f"on qemu-x86_64 -cpu {emulated_cpu}"
        environment = dict(os.environ, NERLO_EXPECTED_VECTOR_SET=name)
        run = subprocess.run(command + [f"--gtest_filter={BIT_TESTS}", "--gtest_brief=1"], env=environment,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
        if run.returncode == 0:
            report.append(f"  {name:<8} passed {how}")
        else:
            failed = True
            report.append(f"  {name:<8} FAILED {how}")
            print(run.stdout)
    print(f"The array routines' bit tests ({BIT_TESTS}) on each path:")
    print("\n".join(report))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
