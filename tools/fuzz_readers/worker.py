"""A process of its own that runs one reader on the inputs it is sent: an
input that hangs, or takes the process down, costs that process alone,
which is then replaced. Its memory is limited, so that an input that makes
a reader take all of it ends as a MemoryError there (a crash)."""

import multiprocessing
import os
import resource
import shutil
import tempfile
import time
import traceback
import tracemalloc

from .readers import READERS

MEMORY = 4 * 2**30


class Outcome:
    """What one input did: kind is "read" (the reader took it), "refused"
    (its own format error), "crash" (any other exception, or the process
    ended), or "hang"; for a crash, where (the exception's type and the
    launcher's innermost line) and the traceback; seconds and peak (bytes
    allocated at most, where measured)."""

    def __init__(self, kind, where=None, details="", seconds=0.0, peak=0):
        self.kind, self.where, self.details, self.seconds, self.peak = kind, where, details, seconds, peak


def _serve(connection, index):
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY, MEMORY))
    reader = READERS[index]
    folder = tempfile.mkdtemp(prefix="fuzz-readers.")
    try:
        while True:
            try:
                data, measure = connection.recv()
            except EOFError:
                return
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
            if measure:
                tracemalloc.start()
            began = time.perf_counter()
            try:
                reader.read(data, folder)
                kind, where, details = "read", None, ""
            except reader.refusals:
                kind, where, details = "refused", None, ""
            except BaseException as error:  # noqa: BLE001 - what the fuzzing looks for
                frames = [frame for frame in traceback.extract_tb(error.__traceback__)
                          if "marquell_config" in frame.filename]
                place = "%s:%d" % (frames[-1].filename.split("marquell_config/")[-1], frames[-1].lineno) \
                    if frames else "?"
                kind, where, details = "crash", "%s at %s" % (type(error).__name__, place), traceback.format_exc()
            seconds = time.perf_counter() - began
            peak = 0
            if measure:
                peak = tracemalloc.get_traced_memory()[1]
                tracemalloc.stop()
            connection.send((kind, where, details[-4000:], seconds, peak))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Worker:
    """The process of one reader (READERS[index]), started again after an
    input that it did not come back from."""

    def __init__(self, index):
        self.index = index
        self._start()

    def _start(self):
        self.connection, theirs = multiprocessing.Pipe()
        self.process = multiprocessing.get_context("fork").Process(target=_serve, args=(theirs, self.index),
                                                                     daemon=True)
        self.process.start()
        theirs.close()

    def run(self, data, timeout, measure=False):
        self.connection.send((data, measure))
        if not self.connection.poll(timeout):
            self._restart()
            return Outcome("hang", "no answer within %g s" % timeout, seconds=timeout)
        try:
            kind, where, details, seconds, peak = self.connection.recv()
        except EOFError:
            code = self.process.exitcode
            self._restart()
            return Outcome("crash", "the process ended (status %s)" % code)
        return Outcome(kind, where, details, seconds, peak)

    def _restart(self):
        self.stop()
        self._start()

    def stop(self):
        self.process.kill()
        self.process.join()
        self.connection.close()
