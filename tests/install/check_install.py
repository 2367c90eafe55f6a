#!/usr/bin/env python3
"""cmake --install into a folder of the build, then the installed tree used as a user who
cannot write to the program's folder: the program started offscreen from another folder
(driven by drive_program.cpp: "Lettura" on the bundled sample, its configuration saved into
the settings folder, a save into the program folder refused with the program's message),
the program folder unchanged afterwards, the desktop entry valid, the installed xlr-dump
writing what the build's writes, and a program outside the tree built against the installed
reader with find_package and with pkg-config.

Under root the program runs as "nobody" (or, where nobody cannot reach the build folder, as
root without its capabilities, which then cannot write past the folder's modes); otherwise as
the user, the program folder made read-only.

usage: check_install.py SOURCE_DIR BUILD_DIR WORK_DIR DRIVER XLR_DUMP WORKBOOK CXX_COMPILER
"""
import hashlib
import os
import pwd
import shutil
import stat
import subprocess
import sys

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what)
    return ok


def run(args, **kw):
    kw.setdefault("capture_output", True)
    kw.setdefault("timeout", 300)
    return subprocess.run(args, **kw)


def make_writable(path):
    for root, dirs, files in os.walk(path):
        os.chmod(root, stat.S_IMODE(os.lstat(root).st_mode) | stat.S_IWUSR)


def snapshot(folder):
    """Every entry of the folder with its type, mode, size, time and content."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            digest = ""
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            out[os.path.relpath(path, folder)] = (st.st_mode, st.st_size, st.st_mtime_ns, digest)
    return out


def as_other_user(prefix, driver, folders):
    """The command prefix that runs a program as a user who cannot write to the program
    folder, and a description of that user; the folders it must write are given to it."""
    if os.geteuid() != 0:
        return [], "the user %s (the program folder read-only)" % pwd.getpwuid(os.geteuid()).pw_name
    nobody = pwd.getpwnam("nobody")
    as_nobody = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups"]
    reach = run(as_nobody + ["test", "-x", os.path.join(prefix, "bin", "quorvantil"), "-a", "-r", driver])
    if reach.returncode == 0:
        for folder in folders:
            for root, dirs, files in os.walk(folder):
                os.chown(root, nobody.pw_uid, nobody.pw_gid)
        return as_nobody, "nobody"
    return (["setpriv", "--inh-caps=-all", "--bounding-set=-all", "--no-new-privs"],
            "root without capabilities (nobody cannot reach the build folder)")


def check_program(prefix, work, driver):
    program_dir = os.path.join(prefix, "lib", "quorvantil")
    for name in ("quorvantil", "Example.xlsx", "Config.xlsx", "data/NoImg.jpg"):
        check(os.path.isfile(os.path.join(program_dir, name)), "installed: lib/quorvantil/" + name)
    launcher = os.path.join(prefix, "bin", "quorvantil")
    check(os.path.islink(launcher) and os.path.realpath(launcher) == os.path.realpath(
        os.path.join(program_dir, "quorvantil")), "bin/quorvantil leads to lib/quorvantil/quorvantil")
    entry = os.path.join(prefix, "share", "applications", "quorvantil.desktop")
    icon = os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps", "quorvantil.svg")
    check(os.path.isfile(icon), "installed: the icon " + icon)
    if check(os.path.isfile(entry), "installed: the desktop entry " + entry):
        v = run(["desktop-file-validate", entry])
        check(v.returncode == 0 and not v.stdout and not v.stderr,
              "desktop-file-validate says nothing: %r %r" % (v.stdout, v.stderr))

    # Nobody writes here: the folder and everything in it without write permission.
    for root, dirs, files in os.walk(program_dir):
        for name in [root] + [os.path.join(root, f) for f in files]:
            os.chmod(name, stat.S_IMODE(os.lstat(name).st_mode) & ~0o222)
    before = snapshot(program_dir)

    settings, home, elsewhere, runtime = (os.path.join(work, n) for n in ("config", "home", "elsewhere", "runtime"))
    for folder in (settings, home, elsewhere, runtime):
        os.makedirs(folder)
    os.chmod(runtime, 0o700)
    user, who = as_other_user(prefix, driver, [settings, home, elsewhere, runtime])
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_CONFIG_HOME": settings,
           "XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "offscreen", "LD_PRELOAD": driver, "LANG": "C.UTF-8"}
    print("The installed program, as %s, started in %s" % (who, elsewhere))
    p = run(user + [launcher], cwd=elsewhere, env=env, timeout=180)
    said = p.stderr.decode("utf-8", "replace")
    lines = [l[len("drive: "):] for l in said.splitlines() if l.startswith("drive: ")]
    print("\n".join(lines))
    real_dir = os.path.realpath(program_dir)
    expected_message = "Errore di sistema: Impossibile scrivere il file [%s/mine.cfg]" % real_dir
    ok = check(p.returncode == 0 and "done" in lines, "the program ran every step (exit %d):\n%s" % (p.returncode, said))
    check(not ok or "program folder " + real_dir in lines, "the program took %s as its folder" % real_dir)
    check(not ok or any(l.startswith("read ") and l.endswith(" products") and l != "read 0 products" for l in lines),
          "\"Lettura\" read the sample")
    check(not ok or any(l.startswith("message: " + expected_message) for l in lines),
          "a save into the program folder gives the message \"%s\"" % expected_message)
    cfg = os.path.join(settings, "Kemvo", "Quorvantil2", "cfg32", "Quorvantil.cfg")
    if check(os.path.isfile(cfg), "the configuration is saved in the settings folder: " + cfg):
        with open(cfg, "rb") as f:
            cfg_lines = f.read().split(b"\r\n")
        check(len(cfg_lines) == 171 and cfg_lines[0] == b"Example.xlsx" and cfg_lines[2] == b"Config.xlsx",
              "the saved configuration names the sample: %r" % cfg_lines[:4])
    after = snapshot(program_dir)
    check(after == before, "the program folder is unchanged: added %s, removed %s, changed %s" % (
        sorted(set(after) - set(before)), sorted(set(before) - set(after)),
        sorted(k for k in before if k in after and before[k] != after[k])))
    make_writable(program_dir)


def check_dump(prefix, xlr_dump, workbook):
    installed = os.path.join(prefix, "bin", "xlr-dump")
    mine = run([installed, workbook])
    theirs = run([xlr_dump, workbook])
    check(mine.returncode == 0 and mine.stdout == theirs.stdout and mine.stdout.startswith(b"workbook\t"),
          "the installed xlr-dump writes what the build's writes of %s (exit %d)" % (workbook, mine.returncode))
    return theirs.stdout.decode("utf-8").splitlines()


def check_consumer(source, prefix, work, workbook, dump, cxx):
    # What xlr-consumer prints: the first sheet's name and its cell A1 (a text).
    name = dump[1].split("\t")[2]
    a1 = [l.split("\t") for l in dump[2:] if l.startswith("A1\t")]
    check(bool(a1) and a1[0][1] == "s", "the workbook's A1 is a text: %r" % a1)
    expected = "%s!A1: %s" % (name, a1[0][2] if a1 else "")
    consumer = os.path.join(source, "tests", "install", "consumer")
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"))
    for way, options in (("find_package", ["-DCMAKE_PREFIX_PATH=" + prefix]),
                         ("pkg-config", ["-DXLR_USE_PKG_CONFIG=ON"])):
        build = os.path.join(work, "consumer-" + way)
        c = run(["cmake", "-S", consumer, "-B", build, "-G", "Ninja", "-DCMAKE_CXX_COMPILER=" + cxx] + options, env=env)
        if not check(c.returncode == 0, "the consumer configures with %s:\n%s%s" % (
                way, c.stdout.decode(errors="replace"), c.stderr.decode(errors="replace"))):
            continue
        b = run(["cmake", "--build", build], env=env)
        if not check(b.returncode == 0, "the consumer builds with %s:\n%s%s" % (
                way, b.stdout.decode(errors="replace"), b.stderr.decode(errors="replace"))):
            continue
        r = run([os.path.join(build, "xlr-consumer"), workbook])
        out = r.stdout.decode("utf-8", "replace").rstrip("\n")
        check(r.returncode == 0 and out == expected, "the consumer built with %s prints %r (exit %d, %r); expected %r"
              % (way, out, r.returncode, r.stderr, expected))
        print("consumer (%s): %s" % (way, out))


def main():
    source, build, work, driver, xlr_dump, workbook, cxx = sys.argv[1:8]
    work = os.path.abspath(work)
    if os.path.exists(work):
        make_writable(work)
        shutil.rmtree(work)
    prefix = os.path.join(work, "prefix")
    i = run(["cmake", "--install", build, "--prefix", prefix])
    if not check(i.returncode == 0, "cmake --install:\n%s%s" % (i.stdout.decode(errors="replace"),
                                                               i.stderr.decode(errors="replace"))):
        return 1
    for name in ("bin/xlr-dump", "include/xlr/XlsFile.h", "lib/libxlr.a", "lib/cmake/Xlr/XlrConfig.cmake",
                 "lib/pkgconfig/xlr.pc"):
        check(os.path.isfile(os.path.join(prefix, name)), "installed: " + name)
    check_program(prefix, work, driver)
    dump = check_dump(prefix, xlr_dump, workbook)
    check_consumer(source, prefix, work, workbook, dump, cxx)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
