#!/usr/bin/env python3
"""What CMake's configure step makes of the source folder, configured into OUT_DIR.

usage: check_configure.py CASE SOURCE_DIR OUT_DIR SHARED_DIR
CASE: python  with another python3 first on the PATH (one without the tests' libraries, as
              pyenv's), every test that runs Python runs one interpreter, the one with the
              libraries tools/deps.sh installs
      corpus  without the corpus, the count of tests not built is the whole count: with
              SHARED_DIR (the corpus, when there) the tests it adds are those named
      docs    the fuzz build as fuzz/CMakeLists.txt and the README give it configures
              without warnings; fuzz/run.sh's usage as its callers give it; the README's
              Layout names every program, script and folder of src/, tools/ and bench/
"""
import json
import os
import re
import shutil
import subprocess
import sys

FAILURES = []
LIBRARIES = ["openpyxl", "xlrd", "xlsxwriter", "xlwt", "PIL"]


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAILED: " + what)


def configure(source, build, *args, env=None):
    if os.path.exists(build):
        shutil.rmtree(build)
    run = subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja"] + list(args),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=300)
    text = run.stdout.decode("utf-8", "replace")
    if run.returncode != 0:
        raise RuntimeError("configure of %s failed:\n%s" % (build, text))
    return text


def tests_of(build):
    """{name: command} of the tests registered at the configure step (not those a test
    program lists when built)."""
    run = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, stdout=subprocess.PIPE, check=True)
    return {t["name"]: t.get("command", []) for t in json.loads(run.stdout)["tests"]}


def with_corpus(shared, out):
    """The corpus: the real one when there, else one of a single file."""
    if os.path.isfile(os.path.join(shared, "corpus", "MANIFEST.tsv")):
        return shared, True
    stand_in = os.path.join(out, "stand-in-corpus")
    os.makedirs(os.path.join(stand_in, "corpus"), exist_ok=True)
    with open(os.path.join(stand_in, "corpus", "MANIFEST.tsv"), "w") as f:
        f.write("xlsx/a.xlsx\tsrc\turl\tlicence\txlsx transitional\t1\t2\t3\tok\n")
    return stand_in, False


def python(source, out, shared):
    # A python3 without the site libraries, first on the PATH.
    bin_dir = os.path.join(out, "other-python")
    os.makedirs(bin_dir, exist_ok=True)
    other = os.path.join(bin_dir, "python3")
    with open(other, "w") as f:
        f.write('#!/bin/sh\nexec /usr/bin/python3 -S "$@"\n')
    os.chmod(other, 0o755)
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
    corpus, _ = with_corpus(shared, out)
    build = os.path.join(out, "python")
    configure(source, build, "-DQV_SHARED_DIR=" + corpus, env=env)
    interpreters = {}
    for name, command in tests_of(build).items():
        if command and os.path.basename(command[0]).startswith("python"):
            interpreters.setdefault(command[0], []).append(name)
    check(len(interpreters) == 1, "one interpreter for every test: %s"
          % {k: v[:3] + ["..."] * (len(v) > 3) for k, v in interpreters.items()})
    for python in interpreters:
        run = subprocess.run([python, "-c", "import " + ", ".join(LIBRARIES)], capture_output=True)
        check(run.returncode == 0, "%s, run by %s, has %s: %s"
              % (python, ", ".join(interpreters[python][:3]), ", ".join(LIBRARIES), run.stderr.decode()[-300:]))
    with open(os.path.join(build, "build.ninja")) as f:
        check(bin_dir not in f.read(), "the build runs no python3 from the PATH")


def corpus(source, out, shared):
    without = os.path.join(out, "without")
    text = configure(source, without, "-DQV_SHARED_DIR=" + os.path.join(out, "no-corpus"))
    with open(os.path.join(without, "corpus-not-found.txt")) as f:
        note = f.read()
    m = re.search(r"(\d+) tests not built, the (\d+) checks of single files its manifest lists and (\d+) other "
                  r"tests that read it", note)
    named = re.search(r"Not built: (.*)", note)
    check(m is not None and named is not None, "the note counts what is not built:\n" + note)
    check(text.count("real-file corpus not found") == 1, "the configure step says so once:\n" + text)
    if not m or not named:
        return
    total, files, others = (int(g) for g in m.groups())
    names = named.group(1).split(", ")
    check(total == files + others and others == len(names),
          "%d = %d + %d, and %d named: %s" % (total, files, others, len(names), names))
    corpus_dir, real = with_corpus(shared, out)
    if not real:
        print("the corpus is not at %s: what it adds is not compared" % shared)
        return
    with_dir = os.path.join(out, "with")
    configure(source, with_dir, "-DQV_SHARED_DIR=" + corpus_dir)
    added = sorted(set(tests_of(with_dir)) - set(tests_of(without)))
    file_checks = [n for n in added if n.startswith("corpus/")]
    check(len(file_checks) == files, "the corpus adds %d checks of single files; the note says %d"
          % (len(file_checks), files))
    unnamed = [n for n in added if not n.startswith("corpus/") and n not in names]
    check(not unnamed, "tests the corpus adds that the note does not name: %s" % unnamed)


def docs(source, out, shared):
    with open(os.path.join(source, "fuzz", "CMakeLists.txt")) as f:
        header = f.read().split("\n\n", 1)[0]
    with open(os.path.join(source, "README.md")) as f:
        readme = f.read()
    # The configure command of the header, its continuation lines joined.
    m = re.search(r"#\s+(cmake -S \. -B build-fuzz .*?)\n#\s+cmake --build", header, re.S)
    check(m is not None, "fuzz/CMakeLists.txt's header gives the configure command:\n" + header)
    if m:
        command = re.sub(r"\\\n#\s*", " ", m.group(1)).split()
        check(" ".join(command) in re.sub(r"\s*\\\n\s*", " ", readme),
              "the README builds the fuzz targets as fuzz/CMakeLists.txt does: " + " ".join(command))
        build = os.path.join(out, "build-fuzz")
        args = [a for a in command[5:] if a not in ("-G", "Ninja")]
        text = configure(source, build, "-DQV_SHARED_DIR=" + os.path.join(out, "no-corpus"), "-DQV_CORPUS_WARN=OFF",
                         *args)
        check("CMake Warning" not in text,
              "the fuzz build configures without warnings:\n" + text)
    with open(os.path.join(source, "fuzz", "run.sh")) as f:
        usage = re.search(r"^#\s+(fuzz/run\.sh [^\n]*?)\s{2,}e\.g\.", f.read(), re.M)
    check(usage is not None and usage.group(1) in header and usage.group(1) in readme,
          "fuzz/CMakeLists.txt and the README give fuzz/run.sh's usage %r" % (usage and usage.group(1)))
    layout = readme.split("## Layout", 1)[-1]
    entries = ["src/%s/" % d for d in sorted(os.listdir(os.path.join(source, "src")))
               if os.path.isdir(os.path.join(source, "src", d))]
    entries += ["tools/" + n for n in sorted(os.listdir(os.path.join(source, "tools")))
                if n.endswith((".sh", ".py", ".cpp"))]
    entries += ["bench/" + n for n in sorted(os.listdir(os.path.join(source, "bench"))) if n.endswith(".sh")]
    missing = [e for e in entries
               if e not in layout and os.path.basename(e.rstrip("/")) not in re.findall(r"`([^`]+)`", layout)]
    check(not missing, "the README's Layout names %s" % missing)


def main():
    case, source, out, shared = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4]
    out = os.path.join(out, case)
    os.makedirs(out, exist_ok=True)
    {"python": python, "corpus": corpus, "docs": docs}[case](source, out, shared)
    print("%s: %d failure(s)" % (case, len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
