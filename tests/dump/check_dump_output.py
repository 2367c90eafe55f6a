#!/usr/bin/python3
"""xlr-dump whose output cannot be written fails and says why on stderr: into a full disk
(/dev/full) whatever it writes, into a pipe its reader closes half way through a large
sheet (on one thread and with its workers), and with stdout closed. A pipe closed early
ends it by SIGPIPE, quietly, as it ends other filters; only where SIGPIPE is ignored does
the write fail and is said.

usage: check_dump_output.py XLR_DUMP OUT_DIR

Writes its workbooks with Debian's python3-xlwt (only /usr/bin/python3 sees it): one of a
few cells, and one whose sheet of 120,000 cells is written by the dump's workers and makes
some MB of output, far more than a pipe holds.
"""
import os
import signal
import subprocess
import sys

import xlwt

FULL = "xlr-dump: cannot write the output: No space left on device\n"
BROKEN = "xlr-dump: cannot write the output: Broken pipe\n"
CLOSED = "xlr-dump: cannot write the output: Bad file descriptor\n"


def workbooks(out_dir):
    small = os.path.join(out_dir, "small.xls")
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Uno")
    ws.write(0, 0, "testo")
    ws.write(1, 1, 2.5)
    wb.save(small)
    large = os.path.join(out_dir, "large.xls")
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Grande")
    for r in range(2000):
        for c in range(60):
            ws.write(r, c, "cella %d %d" % (r, c) if c % 2 else r * 100 + c + 0.5)
        if r % 500 == 499:
            ws.flush_row_data()
    wb.save(large)
    return small, large


def main():
    xlr_dump, out_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(out_dir, exist_ok=True)
    small, large = workbooks(out_dir)
    missing = os.path.join(out_dir, "missing.xls")
    failures = []

    def expect(what, code, stderr, got_code, got_stderr):
        if got_code != code or got_stderr != stderr:
            failures.append("%s: exit %s, stderr %r; expected exit %s, stderr %r"
                            % (what, got_code, got_stderr[:300], code, stderr))

    # A full disk: the dump of a small workbook (held by stdio until the end), of a large
    # one (failing at its first block), the usage and an "error" line alike.
    for args in (["--help"], [small], [missing], ["--threads", "1", large], ["--threads", "4", large]):
        with open("/dev/full", "wb") as full:
            run = subprocess.run([xlr_dump] + args, stdout=full, stderr=subprocess.PIPE, timeout=120)
        expect("xlr-dump %s > /dev/full" % " ".join(args), 1, FULL, run.returncode,
               run.stderr.decode("utf-8", "replace"))

    run = subprocess.run([xlr_dump, small], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120,
                         preexec_fn=lambda: os.close(1))
    expect("xlr-dump with stdout closed", 1, CLOSED, run.returncode, run.stderr.decode("utf-8", "replace"))

    # A pipe whose reader goes after the first byte. Python ignores SIGPIPE, and its
    # children inherit that unless the signals are restored.
    for threads in ("1", "4"):
        for ignored, code, stderr in ((False, -signal.SIGPIPE, ""), (True, 1, BROKEN)):
            err_path = os.path.join(out_dir, "stderr.txt")
            with open(err_path, "wb") as err_file:
                p = subprocess.Popen([xlr_dump, "--threads", threads, large], stdout=subprocess.PIPE,
                                     stderr=err_file, restore_signals=not ignored)
            try:
                first = p.stdout.read(1)
                p.stdout.close()
                p.wait(timeout=120)
            finally:
                p.kill()
                p.wait()
            with open(err_path, "rb") as f:
                err = f.read()
            expect("xlr-dump --threads %s, its pipe closed after %r, SIGPIPE %s"
                   % (threads, first, "ignored" if ignored else "as it comes"),
                   code, stderr, p.returncode, err.decode("utf-8", "replace"))

    for f in failures:
        print("FAILED: " + f)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
