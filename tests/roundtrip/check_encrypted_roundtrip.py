#!/usr/bin/env python3
"""Packages encrypted by another program read back to the same cells as the plain ones.

usage: check_encrypted_roundtrip.py XLR_DUMP OUT_DIR PLAIN.xlsx...

officecrypto-tool (npm) is installed into OUT_DIR/npm when it is not there yet; each
package is encrypted agile and standard, with passwords of our own and with the formats'
default password (which must open without one), and dumped with xlr-dump.
"""
import os
import re
import subprocess
import sys

NPM_PACKAGE = "officecrypto-tool@0.0.19"
HERE = os.path.dirname(os.path.abspath(__file__))


def dump(xlr_dump, path, password=None):
    cmd = [xlr_dump] + (["--password", password] if password is not None else []) + [path]
    run = subprocess.run(cmd, capture_output=True, timeout=300)
    return run.returncode, run.stdout.decode("utf-8", "replace")


def registry():
    """The registry npm installs from (npm's setting "registry")."""
    try:
        run = subprocess.run(["npm", "config", "get", "registry"], capture_output=True, timeout=60)
        said = run.stdout.decode("utf-8", "replace").strip()
        if run.returncode == 0 and said:
            return said
    except (OSError, subprocess.TimeoutExpired):
        pass
    return "(npm's setting \"registry\", unknown)"


def install(npm_dir, log):
    """Installs the package with npm; one line saying what went wrong, or None. npm's own
    output, of many lines, goes to LOG."""
    try:
        run = subprocess.run(["npm", "install", "--prefix", npm_dir, "--no-audit", "--no-fund", NPM_PACKAGE],
                             capture_output=True, timeout=600)
    except OSError as e:
        return "cannot run npm to install the npm package %s: %s" % (NPM_PACKAGE, e)
    except subprocess.TimeoutExpired:
        said, how = b"", "npm did not finish within 10 minutes"
    else:
        if run.returncode == 0:
            return None
        said, how = run.stderr + run.stdout, "npm exited with %d" % run.returncode
    with open(log, "wb") as f:
        f.write(said)
    code = re.search(rb"^npm ERR! code (\S+)", said, re.M)
    if code:
        how += ", code " + code.group(1).decode("utf-8", "replace")
    return ("cannot install the npm package %s from the registry %s (%s); offline, or that registry unreachable? "
            "Set another with NPM_CONFIG_REGISTRY=URL or \"npm config set registry URL\"; npm's output: %s"
            % (NPM_PACKAGE, registry(), how, log))


def main():
    xlr_dump, out_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    plains = sys.argv[3:]
    npm_dir = os.path.join(out_dir, "npm")
    modules = os.path.join(npm_dir, "node_modules")
    if not os.path.exists(os.path.join(modules, "officecrypto-tool", "package.json")):
        os.makedirs(npm_dir, exist_ok=True)
        failed = install(npm_dir, os.path.join(out_dir, "npm-install.log"))
        if failed:
            print(failed)
            return 1
    cases = [
        ("agile", "p\u00e4ssw\u00f6rd 1", True),
        ("standard", "Secret-2", True),
        ("agile", "VelvetSweatshop", False),
        ("standard", "VelvetSweatshop", False),
    ]
    failures = 0
    for plain in plains:
        rc, expected = dump(xlr_dump, plain)
        if rc != 0:
            print("plain package does not open: %s: %s" % (plain, expected[:300]))
            failures += 1
            continue
        base = os.path.splitext(os.path.basename(plain))[0]
        for kind, password, give in cases:
            enc = os.path.join(out_dir, "%s.%s.%s.xlsx" % (base, kind, "default" if not give else "own"))
            subprocess.run(["node", os.path.join(HERE, "encrypt.js"), modules, plain, enc, password, kind],
                           check=True, timeout=300)
            rc, actual = dump(xlr_dump, enc, password if give else None)
            if rc != 0 or actual != expected:
                print("%s (%s, %s): differs from the plain package: %s" % (base, kind, password, actual[:300]))
                failures += 1
            if give:
                rc, wrong = dump(xlr_dump, enc, password + "x")
                if rc == 0 or wrong != "error\tInvalid password to open or create a file.\n":
                    print("%s (%s): a wrong password gave: %s" % (base, kind, wrong[:300]))
                    failures += 1
    print("%d package(s) checked, %d failure(s)" % (len(plains), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
