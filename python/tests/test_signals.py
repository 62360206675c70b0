"""Ctrl-C during a long call: KeyboardInterrupt comes within a fraction of a second, not when the call
would have ended, and the interpreter goes on normally afterwards."""

import os
import signal
import subprocess
import sys
import time

import pytest

LONG_CALL = """
import signal
import time
import numpy as np
import nerlo

# Started from a background job, the child inherits SIGINT ignored and Python then installs no handler:
# the test checks the package, not how it was started.
signal.signal(signal.SIGINT, signal.default_int_handler)

# 10^9 elements written into one float: many seconds of computing in one call, in no memory.
def one_float_for(count, value=0.0):
    return np.lib.stride_tricks.as_strided(np.full(1, value, dtype=np.float32), shape=(count,), strides=(0,))

S, out = one_float_for(10**9, 35.0), one_float_for(10**9)
print("ready", flush=True)
try:
    nerlo.{function}(S, 10, 1000, out=out)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
# The interpreter is in order: the next call computes, and is not interrupted.
print("after", nerlo.density(35, 10, 1000), flush=True)
"""


@pytest.mark.skipif(sys.platform == "win32", reason="POSIX signals")
@pytest.mark.parametrize("function", ["sound_speed", "potential_temperature"])
def test_ctrl_c_stops_a_long_call_at_once(function):
    child = subprocess.Popen(
        [sys.executable, "-c", LONG_CALL.format(function=function)],
        stdout=subprocess.PIPE,
        text=True,
        env=os.environ,
    )
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(0.3)  # well into the call
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        output, _ = child.communicate(timeout=60)
    finally:
        child.kill()
    lines = output.splitlines()
    assert lines[0].startswith("interrupted"), output
    # Within 0.2 s on an idle machine; the bound leaves room for a loaded one, and is still far below
    # the many seconds the call takes to its end.
    assert float(lines[0].split()[1]) - sent < 1.5
    assert lines[1] == "after 1031.4305"
