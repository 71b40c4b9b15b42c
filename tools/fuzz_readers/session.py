"""One reader's share of the fuzzing: mutated inputs, and now and then a
growth trial (a part of an input repeated more and more): what takes time
or memory faster than its size grows is super-linear. Every finding is
kept, input included."""

import hashlib
import os
import time

from .mutations import mutated
from .worker import Worker

# Seconds that one input may take before it counts as a hang.
HANG = 5.0
# A growth trial: how many times over the repeated part stands (times its
# count for about 16 KB), and what counts as growing faster than it: from
# the second count to the last (16 times as much, each an even count, so
# that a part of an odd length leaves a text of two-byte units aligned
# alike), a time or a peak of memory 48 times as large (a power above
# about 1.4), once it is large enough to tell from noise.
GROWTH = (1, 4, 16, 64)
FASTER = 48
SLOW = 0.05
LARGE = 64 * 2**20
GROWTH_EVERY = 150


class Findings:
    """What one reader's session found, by kind: the inputs tried and
    their outcomes, and each distinct crash, hang and super-linear input,
    kept in the output folder."""

    def __init__(self, reader, out):
        self.reader = reader
        self.out = out
        self.counts = {"read": 0, "refused": 0, "crash": 0, "hang": 0}
        self.growth_trials = 0
        self.kept = {"crash": {}, "hang": {}, "super-linear": {}}

    def keep(self, kind, where, data, details):
        if where in self.kept[kind]:
            return
        folder = os.path.join(self.out, kind)
        os.makedirs(folder, exist_ok=True)
        slug = "".join(c if c.isalnum() else "-" for c in self.reader.name).strip("-")
        stem = os.path.join(folder, "%s-%s" % (slug, hashlib.sha1(data).hexdigest()[:12]))
        with open(stem + ".input", "wb") as file:
            file.write(data)
        with open(stem + ".txt", "w") as file:
            file.write("%s\n%s\n\n%s\n" % (self.reader.name, where, details))
        self.kept[kind][where] = stem + ".input"


def run(index, reader, seeds, seconds, rng, out):
    findings = Findings(reader, out)
    if not seeds:
        return findings
    pool = list(seeds)
    worker = Worker(index)
    try:
        ends = time.monotonic() + seconds
        tried = 0
        while time.monotonic() < ends:
            tried += 1
            if tried % GROWTH_EVERY == 0:
                _growth(worker, findings, rng.choice(pool), rng)
                continue
            data = mutated(rng.choice(pool), rng, reader.seeds, pool)
            outcome = worker.run(data, HANG)
            findings.counts[outcome.kind] += 1
            if outcome.kind in ("crash", "hang"):
                findings.keep(outcome.kind, outcome.where, data, outcome.details)
            elif outcome.kind == "read" and len(pool) < 200 and len(data) < 2**20 and rng.random() < 0.05:
                pool.append(data)  # a taken input to build on
    finally:
        worker.stop()
    return findings


def _growth(worker, findings, base, rng):
    """One growth trial on base; a super-linear one is kept (its largest
    input)."""
    if not base:
        return
    findings.growth_trials += 1
    at = rng.randrange(len(base))
    if rng.random() < 0.5:
        part = base[at : at + rng.randint(1, 24)]
    else:  # a line or a few: records, continued lines
        at = base.rfind(b"\n", 0, at) + 1
        end = at
        for _ in range(rng.randint(1, 3)):
            end = base.find(b"\n", end) + 1 or len(base)
        part = base[at:end] or base[at : at + 1]
    measured = []
    count = max(1, 2**14 // len(part))
    for times in GROWTH:
        data = base[:at] + part * (count * times) + base[at:]
        size = len(part) * count * times
        outcome = worker.run(data, HANG * 6, measure=True)
        if outcome.kind == "hang":
            findings.keep("hang", "a growth trial of %r repeated to %d bytes" % (part, size), data, outcome.where)
            return
        if outcome.kind == "crash":
            findings.keep("crash", outcome.where, data, outcome.details)
            return
        measured.append((outcome.seconds, outcome.peak))
    (time_before, peak_before), (time_after, peak_after) = measured[1], measured[-1]
    for what, before, after, enough in (("time", time_before, time_after, SLOW),
                                        ("memory", peak_before, peak_after, LARGE)):
        if after >= enough and after > FASTER * max(before, 1e-9 if what == "time" else 1):
            where = "%s grows %.0f times for 16 times the input (%r repeated)" % (what, after / max(before, 1e-9),
                                                                                 part)
            findings.keep("super-linear", "%s of %r" % (what, part), data, where + "\n" + repr(measured))
