"""Runs a script through an interpreter and reduces what it did to a comparable outcome."""
import os
import re
import subprocess
import tempfile

COMPILE_RE = re.compile(rb"line = \((-?\d+)\) column = \((-?\d+)\) : error (.*)")
RUNTIME_RE = re.compile(rb"AN ERROR HAS OCCURRED \[(.*)\]")
# objects print with their address, which no two runs share
ADDRESS_RE = re.compile(rb"\((\w+) : 0x(?:0x)?[0-9A-Fa-f]+\)")


class Outcome:
    """stdout, and how it ended: ok, compile (message, line, column), runtime (message), crash."""

    def __init__(self, stdout, kind, message=b"", line=0, column=0):
        self.stdout, self.kind, self.message, self.line, self.column = (
            stdout, kind, message, line, column)

    def key(self):
        return (self.stdout, self.kind, self.message, self.line, self.column)

    def describe(self):
        if self.kind == "compile":
            return "compile error %d:%d %s" % (self.line, self.column,
                                                self.message.decode("utf-8", "replace"))
        if self.kind == "runtime":
            return "runtime error " + self.message.decode("utf-8", "replace")
        return self.kind


def _plain(stdout):
    return ADDRESS_RE.sub(rb"(\1 : ADDRESS)", stdout)


def run_file(interp, path, timeout=10):
    o = _run_file(interp, path, timeout)
    o.stdout = _plain(o.stdout)
    return o


def _run_file(interp, path, timeout):
    try:
        p = subprocess.run([interp, path], stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout)
    except subprocess.TimeoutExpired:
        return Outcome(b"", "timeout")
    if p.returncode < 0:
        return Outcome(p.stdout, "crash %d" % -p.returncode)
    m = COMPILE_RE.search(p.stderr)
    if m:
        # stdout then holds "Error [message]"; it is compared through the message instead
        return Outcome(b"", "compile", m.group(3).rstrip(), int(m.group(1)), int(m.group(2)))
    # an error crossing a native call is reported even when caught; the last report is the one
    # that ended the run, if any did
    reports = RUNTIME_RE.findall(p.stderr)
    if reports:
        return Outcome(p.stdout, "runtime", reports[-1])
    return Outcome(p.stdout, "ok")


def run_source(interp, source, timeout=10):
    # the same file name on both sides, since scripts can see it (getinfos, getstackinfos)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "probe.nut")
        with open(path, "wb") as f:
            f.write(source.encode() if isinstance(source, str) else source)
        outcome = run_file(interp, path, timeout)
        outcome.stdout = outcome.stdout.replace(folder.encode(), b"FOLDER")
        return outcome


def first_difference(a, b):
    """A short label of how two outcomes differ, used to group divergences into classes."""
    if a.kind != b.kind:
        if {a.kind, b.kind} == {"ok", "runtime"} and a.stdout == b.stdout:
            return "error report on one side only, same output"
        return "outcome %s vs %s" % (a.kind, b.kind)
    if a.kind == "compile":
        if a.message != b.message:
            return "compile message"
        if (a.line, a.column) != (b.line, b.column):
            return "compile position"
        return None
    if a.kind == "runtime" and a.message != b.message:
        return "runtime message"
    if a.stdout != b.stdout:
        return "stdout"
    return None


def compare(ours, ref, source, timeout=10):
    a, b = run_source(ours, source, timeout), run_source(ref, source, timeout)
    return first_difference(a, b), a, b
