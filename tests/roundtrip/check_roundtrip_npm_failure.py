#!/usr/bin/env python3
"""When npm cannot install officecrypto-tool, the encrypted round trip says so in one line
naming the package, the registry and how to set another, and where npm's own output is; not
with a traceback, nor with npm's many lines.

usage: check_roundtrip_npm_failure.py OUT_DIR

Runs check_encrypted_roundtrip.py with an npm on the PATH that fails as npm does when the
registry cannot be reached, and with none at all.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REGISTRY = "https://registry.example.test/"
NPM_SAYS = "npm ERR! code EAI_AGAIN\nnpm ERR! request to %s failed" % REGISTRY


def run_roundtrip(out_dir, path):
    env = dict(os.environ, PATH=path)
    run = subprocess.run([sys.executable, os.path.join(HERE, "check_encrypted_roundtrip.py"), "xlr-dump",
                          os.path.join(out_dir, "roundtrip"), "plain.xlsx"],
                         capture_output=True, timeout=60, env=env)
    return run.returncode, (run.stdout + run.stderr).decode("utf-8", "replace")


def main():
    out_dir = os.path.abspath(sys.argv[1])
    bin_dir = os.path.join(out_dir, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    npm = os.path.join(bin_dir, "npm")
    with open(npm, "w") as f:
        f.write("#!/bin/sh\n[ \"$1 $2 $3\" = \"config get registry\" ] && { echo %s; exit 0; }\n"
                "printf '%s\\n' >&2\nexit 1\n" % (REGISTRY, NPM_SAYS.replace("\n", "\\n")))
    os.chmod(npm, 0o755)
    empty_dir = os.path.join(out_dir, "empty")
    os.makedirs(empty_dir, exist_ok=True)
    log = os.path.join(out_dir, "roundtrip", "npm-install.log")
    cases = [
        ("npm fails", bin_dir, ["npm package officecrypto-tool@", "registry " + REGISTRY, "npm exited with 1, code EAI_AGAIN",
                                "NPM_CONFIG_REGISTRY=URL", "npm's output: " + log]),
        ("no npm", empty_dir, ["cannot run npm to install the npm package officecrypto-tool@"]),
    ]
    failures = 0
    for name, path, expected in cases:
        if os.path.exists(log):
            os.remove(log)
        rc, said = run_roundtrip(out_dir, path)
        if rc != 1 or said.count("\n") != 1 or any(e not in said for e in expected):
            print("%s: exit %d, output:\n%s" % (name, rc, said))
            failures += 1
        elif name == "npm fails" and (not os.path.exists(log) or NPM_SAYS not in open(log).read()):
            print("%s: npm's output is not kept in %s" % (name, log))
            failures += 1
    print("%d case(s), %d failure(s)" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
