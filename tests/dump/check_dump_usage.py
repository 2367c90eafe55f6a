#!/usr/bin/env python3
"""xlr-dump's command line as a user meets it: --help and -h, --version, an option without
its value, an option it does not know, a second file, a folder in place of a file, a file
whose name begins with "-" after "--"; and --help names each exit status these give, and
says that a file it cannot read is a line of the output.

usage: check_dump_usage.py XLR_DUMP OUT_DIR VERSION
"""
import os
import re
import subprocess
import sys

USAGE = "usage: xlr-dump [--password PASSWORD] [--free] [--threads N] [--worker-min-bytes N] FILE\n"


def main():
    xlr_dump, out_dir, version = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    folder = os.path.join(out_dir, "a folder.xls")
    os.makedirs(folder, exist_ok=True)
    # Named relative to OUT_DIR, where every case runs.
    dash_folder = "-a folder.xls"
    os.makedirs(os.path.join(out_dir, dash_folder), exist_ok=True)
    # (arguments, exit code, start of stdout, stderr); None: not compared.
    cases = [
        (["--help"], 0, USAGE, ""),
        (["--password", "x", "--help"], 0, USAGE, ""),
        (["-h"], 0, USAGE, ""),
        (["--version"], 0, "xlr-dump " + version + "\n", ""),
        (["--password"], 2, "", "xlr-dump: --password needs a value\n" + USAGE),
        (["--threads"], 2, "", "xlr-dump: --threads needs a value\n" + USAGE),
        (["--threads", "two", "f.xls"], 2, "", "xlr-dump: --threads needs a number, not \"two\"\n" + USAGE),
        (["--threads", "0", "f.xls"], 2, "", "xlr-dump: --threads needs at least 1\n" + USAGE),
        (["--worker-min-bytes"], 2, "", "xlr-dump: --worker-min-bytes needs a value\n" + USAGE),
        ([], 2, "", "xlr-dump: no FILE given\n" + USAGE),
        # Misspelt options are not taken for the file (nor is their value), and the first
        # fault is the one named.
        (["--thread", "1", folder], 2, "", "xlr-dump: unknown option --thread\n" + USAGE),
        (["--pasword", "x", folder], 2, "", "xlr-dump: unknown option --pasword\n" + USAGE),
        (["--thread=1", folder], 2, "", "xlr-dump: unknown option --thread=1\n" + USAGE),
        (["--free=yes", folder], 2, "", "xlr-dump: --free takes no value\n" + USAGE),
        (["-x", folder], 2, "", "xlr-dump: unknown option -x\n" + USAGE),
        # A name that begins with "-" is an option, unless "--" comes before it.
        ([dash_folder], 2, "", "xlr-dump: unknown option -a\n" + USAGE),
        (["--", dash_folder], 1, "error\tCannot open file \"%s\": it is a folder\n" % dash_folder, ""),
        (["--threads", "1", "--", dash_folder, "--help"], 2, "",
         "xlr-dump: one FILE only, not also --help\n" + USAGE),
        # A value after "=" is the value, as after a space.
        (["--threads=1", folder], 1, "error\tCannot open file \"%s\": it is a folder\n" % folder, ""),
        (["--threads=two", folder], 2, "", "xlr-dump: --threads needs a number, not \"two\"\n" + USAGE),
        ([folder, "--threads", "two"], 2, "", "xlr-dump: --threads needs a number, not \"two\"\n" + USAGE),
        ([folder, folder + "-missing"], 2, "", "xlr-dump: one FILE only, not also %s-missing\n" % folder + USAGE),
        (["--threads", "two", "--password"], 2, "",
         "xlr-dump: --threads needs a number, not \"two\"\n" + USAGE),
        ([folder], 1, "error\tCannot open file \"%s\": it is a folder\n" % folder, ""),
        ([folder + "-missing"], 1,
         "error\tCannot open file \"%s-missing\": No such file or directory\n" % folder, ""),
    ]
    failures = 0
    for args, code, out, err in cases:
        run = subprocess.run([xlr_dump] + args, capture_output=True, timeout=60, cwd=out_dir)
        stdout = run.stdout.decode("utf-8", "replace")
        stderr = run.stderr.decode("utf-8", "replace")
        if run.returncode != code or not stdout.startswith(out) or (out == "" and stdout) or stderr != err:
            print("xlr-dump %s: exit %d, stdout %r, stderr %r; expected exit %d, stdout %r, stderr %r"
                  % (" ".join(args), run.returncode, stdout[:300], stderr[:300], code, out, err))
            failures += 1
    help_text = subprocess.run([xlr_dump, "--help"], capture_output=True, timeout=60).stdout.decode("utf-8", "replace")
    statuses = help_text.partition("\nExit status:\n")[2]
    listed = {int(n) for n in re.findall(r"^  (\d+)  ", statuses, re.M)}
    given = {code for _, code, _, _ in cases}
    if listed != given or 'one line "error<TAB>message" (on standard output' not in " ".join(statuses.split()):
        print("xlr-dump --help lists exit statuses %s (the cases give %s), and says that a file it cannot read is "
              "an error line on standard output: %s\n%s" % (sorted(listed), sorted(given), "error<TAB>" in statuses,
                                                           help_text))
        failures += 1
    print("%d case(s), %d failure(s)" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
