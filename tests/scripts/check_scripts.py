#!/usr/bin/env python3
"""run.sh, test.sh and .ci/run as a new user meets them, each run from a copy of the source
folder with stand-ins on the PATH: apt-get, dpkg-query, sudo, cmake and ctest that write
down how they were called (nothing is installed, nothing built unless a case asks for
CMake's configure step).

usage: check_scripts.py CASE SOURCE_DIR OUT_DIR
CASE: apt-lock   test.sh waits, a bounded time and saying so, for another apt's lock
      display    run.sh stops before installing or building for a display that does not
                 answer, goes on for one that does, and builds in its own folder with only
                 the program's packages; a display check that fails (a Python traceback) is
                 not taken for the display's answer
      ci-corpus  .ci/run stops at once without the corpus; a relative QV_SHARED_DIR is the
                 caller's folder
      test-sh    test.sh without the corpus: its three build folders, the corpus warning
                 said once (CMake's real configure step); a relative QV_SHARED_DIR is the
                 caller's folder
      no-sudo    run as a user other than root: packages installed through sudo, and
                 without sudo the missing ones named, and a stop before apt-get
"""
import os
import shutil
import socket
import stat
import subprocess
import sys
import time

FAILURES = []

# The stand-ins write one line per call into $QV_FAKE_LOG/<name>.log.
FAKE_DPKG_QUERY = r"""#!/bin/sh
echo "$@" >>"$QV_FAKE_LOG/dpkg-query.log"
for p in $QV_FAKE_MISSING; do
  for a in "$@"; do [ "$a" = "$p" ] && { echo "dpkg-query: no packages found matching $p" >&2; exit 1; }; done
done
printf 'install ok installed'
"""
# As apt-get install does through debconf, without apt-utils; then fails (unless
# QV_FAKE_APT_EXIT says otherwise), so that the script stops there.
FAKE_APT_GET = r"""#!/bin/sh
echo "$(date +%s.%N) DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*" >>"$QV_FAKE_LOG/apt-get.log"
case " $* " in
  *" install "*)
    [ "${DEBCONF_NOWARNINGS:-}" = yes ] || echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
    echo "stand-in apt-get install ends here"
    exit "${QV_FAKE_APT_EXIT:-100}" ;;
esac
exit 0
"""
FAKE_SUDO = r"""#!/bin/sh
echo "$*" >>"$QV_FAKE_LOG/sudo.log"
exec "$@"
"""
# QV_FAKE_CMAKE: "fail" (the configure step fails), "ok" (it succeeds, saying what CMake
# says; the build makes a program that says it started), "real" (CMake's own configure
# step; the build does nothing).
FAKE_CMAKE = r"""#!/bin/sh
echo "$*" >>"$QV_FAKE_LOG/cmake.log"
if [ "$1" = --build ]; then
  if [ "$QV_FAKE_CMAKE" = ok ]; then
    printf '#!/bin/sh\necho "stand-in quorvantil started"\n' >"$2/quorvantil"; chmod +x "$2/quorvantil"
  fi
  exit 0
fi
case $QV_FAKE_CMAKE in
  real) exec "$QV_REAL_CMAKE" "$@" ;;
  ok) printf -- '-- Configuring done\n-- Generating done\n-- Build files have been written to: somewhere\n'
      for a in "$@"; do case $a in -B) next=1 ;; *) [ -n "${next:-}" ] && { mkdir -p "$a"; : >"$a/build.ninja"; next=""; } ;; esac; done
      exit 0 ;;
  *) echo "CMake Error: the stand-in configure step fails"; exit 1 ;;
esac
"""
FAKE_CTEST = r"""#!/bin/sh
echo "$*" >>"$QV_FAKE_LOG/ctest.log"
"""
FAKE_NPM = "#!/bin/sh\nexit 0\n"
# A user other than root.
FAKE_ID = r"""#!/bin/sh
[ "$1" = -u ] && { echo 1000; exit 0; }
exec /usr/bin/id "$@"
"""


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAILED: " + what)


def copy_source(source, dest):
    """The source folder as a fresh clone has it (no build folders)."""
    if os.path.exists(dest):
        shutil.rmtree(dest)

    def ignore(folder, names):
        if os.path.samefile(folder, source):
            return [n for n in names if n.startswith("build") or n in (".git", "fuzz-out")]
        return [n for n in names if n == "__pycache__"]
    shutil.copytree(source, dest, ignore=ignore, symlinks=True)


class Stage:
    """A copy of the source with the stand-ins, in out/name."""

    def __init__(self, source, out, name):
        self.root = os.path.join(out, name)
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        self.clone = os.path.join(self.root, "clone")
        copy_source(source, self.clone)
        self.bin = os.path.join(self.root, "bin")
        self.log = os.path.join(self.root, "log")
        os.makedirs(self.bin)
        os.makedirs(self.log)
        real_cmake = shutil.which("cmake")
        for name, text in (("dpkg-query", FAKE_DPKG_QUERY), ("apt-get", FAKE_APT_GET), ("sudo", FAKE_SUDO),
                           ("cmake", FAKE_CMAKE), ("ctest", FAKE_CTEST), ("npm", FAKE_NPM)):
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY", "QV_SHARED_DIR",
                                 "QV_APT_WAIT", "JOBS")}
        self.env.update(PATH=self.bin + os.pathsep + os.environ["PATH"], QV_FAKE_LOG=self.log,
                        QV_REAL_CMAKE=real_cmake or "cmake", QV_FAKE_MISSING="", QV_FAKE_CMAKE="fail",
                        QV_TEST_APT_LOCKS=os.path.join(self.root, "no-lock"))

    def run(self, script, timeout=60, **env):
        for name in os.listdir(self.log):
            os.remove(os.path.join(self.log, name))
        start = time.monotonic()
        run = subprocess.run([os.path.join(self.clone, script)], cwd=self.root, env=dict(self.env, **env),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return run.returncode, run.stdout.decode("utf-8", "replace"), time.monotonic() - start

    def calls(self, tool):
        try:
            with open(os.path.join(self.log, tool + ".log")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []


def apt_lock(source, out):
    stage = Stage(source, out, "apt-lock")
    lock = os.path.join(stage.root, "lock-frontend")
    open(lock, "w").close()

    # Another apt holds its lock as apt does (an fcntl lock) for the given seconds.
    def holder(seconds):
        p = subprocess.Popen([sys.executable, "-c",
                              "import fcntl, sys, time\n"
                              "f = open(sys.argv[1], 'w')\n"
                              "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                              "print('locked', flush=True)\n"
                              "time.sleep(float(sys.argv[2]))\n", lock, str(seconds)],
                             stdout=subprocess.PIPE)
        p.stdout.readline()
        return p

    env = dict(QV_TEST_APT_LOCKS=lock, QV_FAKE_MISSING="clang qt6-base-dev")
    # Held past the wait: the script says it waits, gives up after it, and never runs apt-get.
    p = holder(60)
    try:
        code, text, took = stage.run("test.sh", QV_APT_WAIT="2", **env)
    finally:
        p.kill()
        p.wait()
    check(code != 0, "test.sh with the lock held past the wait: exit %d" % code)
    check("Waiting for another package manager to finish: it holds %s (held by process %d" % (lock, p.pid) in text
          and text.count("Waiting for another") == 1,
          "test.sh says once that it waits, for which lock and process:\n" + text)
    check("error: another package manager still holds %s" % lock in text and "after 2 s" in text,
          "test.sh says why it gives up:\n" + text)
    check(stage.calls("apt-get") == [] and stage.calls("sudo") == [],
          "apt-get not run while the lock is held: %s" % stage.calls("apt-get"))
    check(took < 15, "the wait is bounded: %.1f s" % took)

    # Released after a while: apt-get runs after that, and debconf's note is not shown.
    p = holder(1.5)
    released = time.time() + 1.5
    code, text, took = stage.run("test.sh", QV_APT_WAIT="30", **env)
    p.wait()
    calls = stage.calls("apt-get")
    check("Waiting for another package manager" in text and "The other package manager is done" in text,
          "test.sh says it waits, then that the wait is over:\n" + text)
    check(len(calls) == 2 and " update" in calls[0] and " install " in calls[1] and "clang" in calls[1]
          and "qt6-base-dev" in calls[1] and all("DPkg::Lock::Timeout=" in c for c in calls)
          and "DEBIAN_FRONTEND=noninteractive" in calls[1],
          "apt-get update, then install of what is missing, after the lock: %s" % calls)
    check(calls and all(float(c.split()[0]) >= released - 0.2 for c in calls),
          "apt-get runs after the lock is given back: %s" % calls)
    check("stand-in apt-get install ends here" in text and "debconf:" not in text,
          "apt-get's output without debconf's note:\n" + text)

    # Nothing holds it: no word of waiting. test.sh asks for the program's and the tests' packages.
    code, text, _ = stage.run("test.sh", **env)
    queried = " ".join(stage.calls("dpkg-query"))
    check("Waiting" not in text and len(stage.calls("apt-get")) == 2, "no lock, no wait:\n" + text)
    check(all(p in queried for p in ("qt6-base-dev", "clang", "googletest", "xvfb", "python3-openpyxl")),
          "test.sh checks the program's and the tests' packages: " + queried)


def free_display():
    """A display number nothing answers at."""
    for n in range(140, 200):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect("\0/tmp/.X11-unix/X%d" % n)
        except OSError:
            return n
        finally:
            s.close()
    raise RuntimeError("no free display number")


def write_xauthority(path, cookie):
    """An authority file with a cookie for any display of this host (as xauth writes one)."""
    def field(b):
        return len(b).to_bytes(2, "big") + b
    with open(path, "wb") as f:
        f.write((256).to_bytes(2, "big") + field(socket.gethostname().encode()) + field(b"")
                + field(b"MIT-MAGIC-COOKIE-1") + field(cookie))


def start_xvfb(root):
    """(process, display, authority file) of an Xvfb that asks for a cookie, on a display
    number it chose."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        raise RuntimeError("Xvfb is not installed (Debian package xvfb, which ./test.sh installs)")
    auth = os.path.join(root, "Xauthority")
    write_xauthority(auth, os.urandom(16))
    read_end, write_end = os.pipe()
    p = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-auth", auth, "-nolisten", "tcp"],
                         pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number.isdigit():
        p.kill()
        p.wait()
        raise RuntimeError("Xvfb did not start")
    return p, ":" + number, auth


def display(source, out):
    stage = Stage(source, out, "display")
    nothing_done = lambda: (stage.calls("dpkg-query") == [] and stage.calls("apt-get") == []  # noqa: E731
                            and stage.calls("cmake") == [])
    env = dict(QV_FAKE_MISSING="qt6-base-dev")
    dead = ":%d" % free_display()
    for name, extra, says in [
        ("no display", {}, "Quorvantil needs a graphical display: DISPLAY is not set."),
        ("a display nothing answers at", {"DISPLAY": dead},
         "Quorvantil needs a graphical display: DISPLAY=%s does not answer: no X server listens on "
         "/tmp/.X11-unix/X%s." % (dead, dead[1:])),
    ]:
        code, text, took = stage.run("run.sh", **dict(env, **extra))
        check(code == 1 and says in text and "xvfb-run ./run.sh" in text,
              "run.sh with %s: exit %d, says:\n%s" % (name, code, text))
        check(nothing_done(), "run.sh with %s installs and builds nothing" % name)
        check(took < 10, "run.sh with %s stops at once (%.1f s)" % (name, took))

    display_check_fails(stage, env)

    p, live, auth = start_xvfb(stage.root)
    try:
        # A server that refuses this user: why is said.
        no_cookie = os.path.join(stage.root, "no-cookie")
        open(no_cookie, "wb").close()
        code, text, _ = stage.run("run.sh", DISPLAY=live, XAUTHORITY=no_cookie, **env)
        check(code == 1 and "DISPLAY=%s refused the connection: Authorization required" % live in text
              and nothing_done(), "run.sh with a display that refuses it: exit %d, says:\n%s" % (code, text))

        # A display that answers: run.sh goes on, asks for the program's packages only,
        # and configures its own folder, whose output is shown when it fails...
        code, text, _ = stage.run("run.sh", DISPLAY=live, XAUTHORITY=auth, QV_FAKE_APT_EXIT="0", **env)
        queried = stage.calls("dpkg-query")
        cmake = stage.calls("cmake")
        check(code == 1 and "CMake Error: the stand-in configure step fails" in text,
              "run.sh with a display that answers, configure failing: exit %d, says:\n%s" % (code, text))
        check(any("qt6-base-dev" in q for q in queried) and "qt6-base-dev" in " ".join(stage.calls("apt-get")),
              "run.sh installs the program's packages: %s" % queried)
        test_only = ("clang", "libclang-rt-14-dev", "googletest", "libgtest-dev", "libgmock-dev", "xvfb", "xauth",
                     "python3-openpyxl", "python3-xlrd", "python3-xlsxwriter", "python3-xlwt", "python3-pil", "npm", "desktop-file-utils")
        check(not any(q.split()[-1] in test_only for q in queried),
              "run.sh asks for none of the tests' packages: %s" % queried)
        check(len(cmake) == 1 and " -B build-run " in " %s " % cmake[0] and "-DBUILD_TESTING=OFF" in cmake[0],
              "run.sh configures build-run/, without the tests: %s" % cmake)
        # ... and not when it succeeds.
        code, text, _ = stage.run("run.sh", DISPLAY=live, XAUTHORITY=auth, QV_FAKE_CMAKE="ok")
        cmake = stage.calls("cmake")
        check(code == 0 and "stand-in quorvantil started" in text and "-- " not in text,
              "run.sh, configure succeeding, says nothing of it and starts the program: exit %d, says:\n%s"
              % (code, text))
        check(len(cmake) == 2 and cmake[1].startswith("--build build-run "),
              "run.sh builds build-run/: %s" % cmake)
    finally:
        p.kill()
        p.wait()


def display_check_fails(stage, env):
    """run.sh goes by the display check's exit status: one that fails as a check (a Python
    traceback) is not taken for the display's answer, and one that answers goes on,
    whatever it says."""
    check_display = os.path.join(stage.clone, "tools", "check_display.py")
    with open(check_display) as f:
        real = f.read()
    try:
        for name, text in [
            ("raises", 'raise RuntimeError("the stand-in check fails")\n'),
            ("answers with a warning", 'import sys\nprint("a warning", file=sys.stderr)\n'),
        ]:
            with open(check_display, "w") as f:
                f.write(text)
            code, text, _ = stage.run("run.sh", DISPLAY=":0", QV_FAKE_APT_EXIT="0", **env)
            check("needs a graphical display" not in text and len(stage.calls("cmake")) == 1,
                  "run.sh with a display check that %s goes on to build: exit %d, says:\n%s" % (name, code, text))
            if name == "raises":
                check("the check of the display failed (tools/check_display.py, exit status 1)" in text
                      and "RuntimeError: the stand-in check fails" in text,
                      "run.sh says that the display check failed, and how:\n" + text)
    finally:
        with open(check_display, "w") as f:
            f.write(real)


def ci_corpus(source, out):
    stage = Stage(source, out, "ci-corpus")
    # .ci/run's own check only: test.sh stands in.
    with open(os.path.join(stage.clone, "test.sh"), "w") as f:
        f.write('#!/bin/sh\necho "test.sh ran with QV_SHARED_DIR=$QV_SHARED_DIR"\n')
    beside = os.path.join(stage.root, "shared")
    elsewhere = os.path.join(stage.root, "elsewhere")
    for name, extra, missing in [("no corpus beside it", {}, beside),
                                 ("QV_SHARED_DIR naming no corpus", {"QV_SHARED_DIR": elsewhere}, elsewhere)]:
        code, text, took = stage.run(".ci/run", **extra)
        check(code != 0 and "error: CI needs the real-file corpus, and it is not at %s" % missing in text
              and "test.sh ran" not in text and took < 10,
              ".ci/run with %s: exit %d, says:\n%s" % (name, code, text))
    # A relative QV_SHARED_DIR is the caller's folder (the stage's root), not the repository's.
    for folder, extra in [(beside, {}), (elsewhere, {"QV_SHARED_DIR": elsewhere}),
                          (elsewhere, {"QV_SHARED_DIR": "elsewhere"})]:
        os.makedirs(os.path.join(folder, "corpus"), exist_ok=True)
        open(os.path.join(folder, "corpus", "MANIFEST.tsv"), "w").close()
        code, text, _ = stage.run(".ci/run", **extra)
        check(code == 0 and "test.sh ran with QV_SHARED_DIR=%s\n" % folder in text,
              ".ci/run with the corpus at %s (%s): exit %d, says:\n%s" % (folder, extra, code, text))


def test_sh(source, out):
    stage = Stage(source, out, "test-sh")
    missing = os.path.join(stage.root, "no-corpus")
    # CMake's real configure step; the build does nothing, so the run ends at the first
    # ThreadSanitizer test, which is not there. QV_SHARED_DIR relative to the caller's folder.
    code, text, _ = stage.run("test.sh", timeout=300, QV_FAKE_CMAKE="real", QV_SHARED_DIR="no-corpus", JOBS="2")
    configures = [c for c in stage.calls("cmake") if " -B " in c]
    configured = [c.split(" -B ")[1].split()[0] for c in configures]
    check(configured == ["build", "build-asan", "build-tsan"], "test.sh's build folders: %s" % configured)
    check(all(" -DQV_SHARED_DIR=%s " % missing in c + " " for c in configures),
          "test.sh gives each build the corpus folder from the caller's: %s" % configures)
    check(code != 0 and "build-tsan/tests/test_xlr_core" in text, "test.sh ran up to its TSan tests:\n" + text[-3000:])
    check(text.count("real-file corpus not found") == 1,
          "test.sh's configure steps say once that the corpus is missing (%d times):\n%s"
          % (text.count("real-file corpus not found"), text[-6000:]))


def path_without(tool, folder):
    """A PATH of the folder, which is made to hold links to what the PATH has but the tool."""
    os.makedirs(folder)
    for d in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(d):
            continue
        for name in os.listdir(d):
            link = os.path.join(folder, name)
            if name != tool and not os.path.lexists(link) and os.access(os.path.join(d, name), os.X_OK):
                os.symlink(os.path.join(d, name), link)
    return folder


def no_sudo(source, out):
    stage = Stage(source, out, "no-sudo")
    with open(os.path.join(stage.bin, "id"), "w") as f:
        f.write(FAKE_ID)
    os.chmod(os.path.join(stage.bin, "id"), 0o755)
    env = dict(QV_FAKE_MISSING="clang qt6-base-dev", QV_FAKE_APT_EXIT="0", QT_QPA_PLATFORM="offscreen")
    # With sudo: apt-get through it.
    code, text, _ = stage.run("test.sh", **env)
    sudo = stage.calls("sudo")
    check(len(sudo) == 2 and sudo[0].startswith("apt-get ") and "apt-get " in sudo[1] and "clang" in sudo[1],
          "test.sh as another user installs through sudo: %s\n%s" % (sudo, text))
    # Without: the missing packages named, and nothing run as root.
    os.remove(os.path.join(stage.bin, "sudo"))
    path = stage.bin + os.pathsep + path_without("sudo", os.path.join(stage.root, "path-without-sudo"))
    # run.sh needs only the program's packages.
    for script, missing in (("test.sh", "qt6-base-dev clang"), ("run.sh", "qt6-base-dev")):
        code, text, _ = stage.run(script, PATH=path, **env)
        check(code == 1 and "must be installed as root (there is no sudo here): %s\n" % missing in text
              and "apt-get install %s\n" % missing in text and "not found" not in text,
              "%s as another user without sudo: exit %d, says:\n%s" % (script, code, text))
        check(stage.calls("apt-get") == [] and stage.calls("cmake") == [],
              "%s without sudo runs neither apt-get nor cmake: %s %s"
              % (script, stage.calls("apt-get"), stage.calls("cmake")))


def main():
    case, source, out = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    os.makedirs(out, exist_ok=True)
    {"apt-lock": apt_lock, "display": display, "ci-corpus": ci_corpus, "test-sh": test_sh,
     "no-sudo": no_sudo}[case](source, out)
    print("%s: %d failure(s)" % (case, len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
