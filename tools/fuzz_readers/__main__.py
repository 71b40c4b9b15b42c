"""tools/fuzz-readers [--minutes M] [--jobs N] [--out FOLDER] [--seed S] [--only TEXT]

Fuzzes the launcher's readers of the files in a player's home (the package
in linux/ of this checkout), each called as the launcher calls it, for M
minutes (3) on N processes side by side. The inputs start from seeds that
the real writers make (see seeds.py; this machine's Wine makes a prefix
for the registry's once, kept in FOLDER), changed as damage and hostile
edits change files. Reports, for each reader, the inputs tried, those it
read and those it refused with its own format error, and what it must
never do: crash (any other exception, the process ending), hang (no answer
within seconds), take time or memory that grows faster than the input.
Each finding's input is kept in FOLDER (build/fuzz-readers): crash/,
hang/ and super-linear/, an .input and a .txt a finding. Exits 1 where it
found any. Not part of ./test: it takes minutes, and each run tries other
inputs (--seed repeats one).
"""

import argparse
import os
import random
import sys
import threading
import time

from . import seeds as seed_files
from . import session
from .readers import READERS


def main(argv=None):
    parser = argparse.ArgumentParser(prog="tools/fuzz-readers", usage=__doc__.split("\n")[0])
    parser.add_argument("--minutes", type=float, default=3.0)
    parser.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2) // 2)))
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "fuzz-readers"))
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--only", default="")
    args = parser.parse_args(argv)
    out = os.path.abspath(args.out)
    seed = args.seed if args.seed is not None else random.randrange(2**32)
    chosen = [(index, reader) for index, reader in enumerate(READERS) if args.only.lower() in reader.name.lower()]
    began = time.monotonic()
    inputs = {}
    for kind in dict.fromkeys(reader.seeds for _, reader in chosen):
        try:
            inputs[kind] = seed_files.seeds(kind, os.path.join(out, "seeds"))
        except (OSError, RuntimeError, ValueError) as error:  # no Wine here, say
            print("no seeds of %s: %s" % (kind, error), file=sys.stderr)
            inputs[kind] = []
    print("fuzz-readers: seed %d, %d readers, %g minutes on %d processes, seeds made in %.0f s"
          % (seed, len(chosen), args.minutes, args.jobs, time.monotonic() - began), flush=True)
    share = args.minutes * 60 * args.jobs / max(1, len(chosen))
    results = {}
    queue = list(chosen)
    lock = threading.Lock()

    def work():
        while True:
            with lock:
                if not queue:
                    return
                index, reader = queue.pop(0)
            rng = random.Random("%d %d" % (seed, index))
            results[index] = session.run(index, reader, inputs[reader.seeds], share, rng, out)

    threads = [threading.Thread(target=work) for _ in range(args.jobs)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return _report(chosen, results, inputs, out, time.monotonic() - began)


def _report(chosen, results, inputs, out, seconds):
    lines = ["%-36s %9s %9s %9s %6s %5s %5s %6s" % ("reader", "inputs", "read", "refused", "growth", "crash",
                                                     "hang", "super")]
    total = found = 0
    for index, reader in chosen:
        findings = results[index]
        counts = findings.counts
        tried = sum(counts.values())
        total += tried
        kept = {kind: len(findings.kept[kind]) for kind in findings.kept}
        found += sum(kept.values())
        note = "" if inputs[reader.seeds] else "  (no seeds: its writer is not here)"
        lines.append("%-36s %9d %9d %9d %6d %5d %5d %6d%s" % (
            reader.name, tried, counts["read"], counts["refused"], findings.growth_trials, kept["crash"],
            kept["hang"], kept["super-linear"], note))
        for kind, places in findings.kept.items():
            for where, path in places.items():
                lines.append("    %s: %s (%s)" % (kind, where, os.path.relpath(path, out)))
    lines.append("%d inputs in %.0f s; %d findings, kept in %s" % (total, seconds, found, out))
    report = "\n".join(lines) + "\n"
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "report.txt"), "w") as file:
        file.write(report)
    print(report, end="")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
