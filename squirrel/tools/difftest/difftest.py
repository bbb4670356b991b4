#!/usr/bin/env python3
"""Differential tester: runs generated and mutated programs through two interpreters.

    difftest.py gen OURS OTHER [--seeds 0:2000] [--save DIR] [--without KIND,...]
    difftest.py mutate OURS OTHER [--seeds 0:2000] [--per 5] [--from FILE...] [--save DIR]
    difftest.py reduce OURS OTHER FILE                            shrink one diverging program
    difftest.py show SEED                                         print a generated program
    difftest.py lib OURS OTHER [--only PREFIX] [--show N] [--save DIR]   library probes

Divergences are grouped by class (how the outcomes differ); with --save each diverging
program is written to DIR as <class-number>-<seed>.nut.
"""
import argparse
import collections
import concurrent.futures
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen import generate  # noqa: E402
from mutate import mutate  # noqa: E402
from reduce import reduce  # noqa: E402
from run import compare, run_source  # noqa: E402
import lib  # noqa: E402


def seed_range(text):
    a, _, b = text.partition(":")
    return range(int(a), int(b)) if b else range(int(a), int(a) + 1)


def class_of(label, ours, other):
    if label == "compile message":
        return "compile message: %s | ours: %s" % (other.message.decode("utf-8", "replace"),
                                                   ours.message.decode("utf-8", "replace"))
    if label == "compile position":
        return "compile position: %s" % other.message.decode("utf-8", "replace")
    if label == "runtime message":
        return "runtime message: %s | ours: %s" % (other.message.decode("utf-8", "replace"),
                                                   ours.message.decode("utf-8", "replace"))
    if label.startswith("outcome"):
        return "%s (%s | ours: %s)" % (label, other.describe(), ours.describe())
    return label


def survey(args, programs):
    """programs: iterable of (name, source). Prints divergence classes and counts."""
    classes = collections.OrderedDict()
    total = 0

    def one(item):
        name, source = item
        label, a, b = compare(args.ours, args.other, source, args.timeout)
        return name, source, label, a, b

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for name, source, label, a, b in pool.map(one, programs):
            total += 1
            if label is None:
                continue
            cls = class_of(label, a, b)
            classes.setdefault(cls, []).append(name)
            if args.save:
                os.makedirs(args.save, exist_ok=True)
                index = list(classes).index(cls)
                with open(os.path.join(args.save, "%03d-%s.nut" % (index, name)), "w") as f:
                    f.write(source)
    diverged = sum(len(v) for v in classes.values())
    print("%d programs, %d diverge, %d classes" % (total, diverged, len(classes)))
    for cls, names in sorted(classes.items(), key=lambda kv: -len(kv[1])):
        print("%5d  %s   e.g. %s" % (len(names), cls, " ".join(names[:3])))
    return diverged


def lib_crashes(interp, source, timeout):
    """Cases that crash the interpreter, found by bisecting the case lines; returns the source
    without them and the list of crashing cases."""
    head, _, body = source.partition("\np(")
    cases = ["p(" + c for c in body.split("\np(")]
    crashed = []
    while True:
        program = head + "\n" + "\n".join(cases) + "\n"
        if not run_source(interp, program, timeout).kind.startswith("crash"):
            return program, crashed
        lo, hi = 1, len(cases)  # the shortest crashing prefix ends with the culprit
        while lo < hi:
            mid = (lo + hi) // 2
            prefix = head + "\n" + "\n".join(cases[:mid]) + "\n"
            if run_source(interp, prefix, timeout).kind.startswith("crash"):
                hi = mid
            else:
                lo = mid + 1
        crashed.append(cases.pop(lo - 1).rstrip())


def lib_survey(args):
    """Runs the library probe groups through both and prints the lines that differ."""
    groups = [(n, s) for n, s in lib.programs() if n.startswith(args.only)]

    def one(item):
        name, source = item
        b = run_source(args.other, source, args.timeout)
        crashed = []
        if b.kind.startswith("crash"):
            source, crashed = lib_crashes(args.other, source, args.timeout)
            b = run_source(args.other, source, args.timeout)
        return name, source, crashed, run_source(args.ours, source, args.timeout), b

    cases = diverged = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for name, source, crashed, a, b in pool.map(one, groups):
            ours, other = a.stdout.splitlines(), b.stdout.splitlines()
            cases += source.count("\np(")
            diff = [(x, y) for x, y in zip(ours, other) if x != y]
            # a caught error crossing a thread or native call is reported on one side only
            if len(ours) != len(other) or a.kind.startswith("crash") or a.kind == "timeout":
                diff.append((b"%d lines, %s" % (len(ours), a.describe().encode()),
                             b"%d lines, %s" % (len(other), b.describe().encode())))
            for c in crashed:
                print("== %s: the other crashes on %s" % (name, c))
            if not diff:
                continue
            diverged += len(diff)
            print("== %s: %d differ" % (name, len(diff)))
            for x, y in diff[:args.show]:
                print("  ours: %s\n   ref: %s" % (x.decode("utf-8", "replace"),
                                                 y.decode("utf-8", "replace")))
            if args.save:
                os.makedirs(args.save, exist_ok=True)
                with open(os.path.join(args.save, name + ".nut"), "w") as f:
                    f.write(source)
    print("%d groups, %d cases, %d differ" % (len(groups), cases, diverged))
    return diverged


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = p.add_subparsers(dest="cmd", required=True)
    for name in ("gen", "mutate", "reduce"):
        s = sub.add_parser(name)
        s.add_argument("ours")
        s.add_argument("other")
        s.add_argument("--timeout", type=float, default=10)
        s.add_argument("-j", "--jobs", type=int, default=4)
        if name == "reduce":
            s.add_argument("file")
        else:
            s.add_argument("--seeds", type=seed_range, default=range(0, 200))
            s.add_argument("--save")
            s.add_argument("--without", default="",
                           help="comma-separated statement kinds the generator leaves out")
            s.add_argument("--library", action="store_true",
                           help="mix calls of the built-in and standard library into the programs")
        if name == "mutate":
            s.add_argument("--per", type=int, default=5, help="mutations of each program")
            s.add_argument("--from", dest="sources", nargs="*",
                           help="valid programs to mutate instead of generated ones")
    s = sub.add_parser("lib")
    s.add_argument("ours")
    s.add_argument("other")
    s.add_argument("--timeout", type=float, default=30)
    s.add_argument("-j", "--jobs", type=int, default=4)
    s.add_argument("--only", default="", help="group name prefix, such as string. or array.sort")
    s.add_argument("--show", type=int, default=5, help="differing lines shown per group")
    s.add_argument("--save")
    s = sub.add_parser("show")
    s.add_argument("seed", type=int)
    args = p.parse_args()

    if args.cmd == "show":
        sys.stdout.write(generate(args.seed))
        return 0
    if args.cmd == "lib":
        return 1 if lib_survey(args) else 0
    if args.cmd == "reduce":
        with open(args.file) as f:
            sys.stdout.write(reduce(f.read(), args.ours, args.other, args.timeout))
        return 0
    if args.cmd == "gen":
        without = [k for k in args.without.split(",") if k]
        programs = ((str(seed), generate(seed, without, args.library)) for seed in args.seeds)
    else:
        bases = []
        for path in args.sources or []:
            with open(path) as f:
                bases.append((os.path.basename(path), f.read()))
        if not bases:
            without = [k for k in args.without.split(",") if k]
            bases = [(str(seed), generate(seed, without, args.library)) for seed in args.seeds]
        programs = (("%s.m%d" % (name, k), mutate(src, zlib.crc32(("%s.%d" % (name, k)).encode())))
                    for name, src in bases for k in range(args.per))
    return 1 if survey(args, programs) else 0


if __name__ == "__main__":
    sys.exit(main())
