#!/usr/bin/env python3
"""Dumps one corpus file with xlr-dump and compares it with the expected dump.

usage: check_corpus_file.py XLR_DUMP SHARED_DIR LOCAL_NAME KNOWN_FAULTS OUT_DIR [--opens | --fails TEXT]

The file is opened with the password of the manifest, except for files protected with
the formats' default password, which must open without one.  With --opens the file must
only open (it has no expected dump); with --fails it must fail with that message.

Cells listed in KNOWN_FAULTS (file, sheet index, A1 reference, reason) are places
where the expected dump made by another reader is wrong; they are left out of both
dumps before the comparison.  Everything else must match.
"""
import os
import subprocess
import sys


def read_known_faults(path, local_name):
    faults = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) >= 3 and parts[0] == local_name:
                faults.add((parts[1], parts[2]))
    return faults


def filter_dump(text, faults):
    out = []
    sheet = "0"
    for line in text.splitlines():
        fields = line.split("\t")
        if fields[0] == "sheet":
            sheet = fields[1]
        elif fields[0] != "workbook" and (sheet, fields[0]) in faults:
            continue
        out.append(line)
    return "\n".join(out) + "\n"


def main():
    xlr_dump, shared, local_name, known, out_dir = sys.argv[1:6]
    mode = sys.argv[6] if len(sys.argv) > 6 else None
    corpus = os.path.join(shared, "corpus")
    manifest = os.path.join(corpus, "MANIFEST.tsv")
    password = None
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if cols[0] == local_name and len(cols) > 5 and cols[5] and "default password" not in cols[5]:
                pw = cols[5]
                for sep in (" (", " ["):
                    if sep in pw:
                        pw = pw[: pw.index(sep)]
                password = pw
    path = os.path.join(corpus, "files", local_name)
    if not os.path.isfile(path):
        print("FAILED: %s is listed in %s but missing: %s" % (local_name, manifest, path))
        return 1
    cmd = [xlr_dump]
    if password:
        cmd += ["--password", password]
    cmd.append(path)
    run = subprocess.run(cmd, capture_output=True, timeout=300)
    actual = run.stdout.decode("utf-8", "replace")
    if mode == "--fails":
        wanted = "error\t" + sys.argv[7] + "\n"
        if run.returncode != 0 and actual == wanted:
            return 0
        print("expected %r, got (%d): %s" % (wanted, run.returncode, actual[:500]))
        return 1
    if mode == "--opens":
        if run.returncode == 0 and actual.startswith("workbook\t"):
            return 0
        print("xlr-dump failed (%d): %s" % (run.returncode, actual[:500]))
        return 1
    if run.returncode != 0:
        print("xlr-dump failed (%d): %s %s" % (run.returncode, actual[:500], run.stderr.decode("utf-8", "replace")[:500]))
        return 1
    expected_path = os.path.join(corpus, "expected", local_name + ".tsv")
    if not os.path.isfile(expected_path):
        print("FAILED: the expected dump of %s is missing: %s" % (local_name, expected_path))
        return 1
    with open(expected_path, encoding="utf-8") as f:
        expected = f.read()
    faults = read_known_faults(known, local_name)
    os.makedirs(out_dir, exist_ok=True)
    base = local_name.replace("/", "_")
    exp_path = os.path.join(out_dir, base + ".expected.tsv")
    act_path = os.path.join(out_dir, base + ".actual.tsv")
    with open(exp_path, "w", encoding="utf-8") as f:
        f.write(filter_dump(expected, faults))
    with open(act_path, "w", encoding="utf-8") as f:
        f.write(filter_dump(actual, faults))
    cmp = subprocess.run([sys.executable, os.path.join(shared, "tools", "compare-dumps.py"), exp_path, act_path],
                         capture_output=True, text=True)
    sys.stdout.write(cmp.stdout)
    sys.stderr.write(cmp.stderr)
    return cmp.returncode


if __name__ == "__main__":
    sys.exit(main())
