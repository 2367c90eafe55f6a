#!/usr/bin/python3
"""Whether the graphical display Quorvantil would open its window on answers: run.sh asks
before it installs or builds anything. Plain Python, as a fresh desktop has it, for
nothing may be installed yet.

usage: check_display.py
Exit 0 when the display answers (or Qt is told to draw elsewhere: QT_QPA_PLATFORM other
than xcb); else exit 3 and say why on stderr (a status of its own: Python's for a fault of
the check, an uncaught exception, is 1).

Qt draws through X11 here (on a Wayland desktop, XWayland gives DISPLAY): the check opens a
connection to the X server as a client does, with the cookie of XAUTHORITY (else
~/.Xauthority), and reads the server's answer.
"""
import os
import socket
import struct
import sys

TIMEOUT = 5
NO_DISPLAY = 3


def parse_display(display):
    """(host, number) of DISPLAY "[host]:N[.S]", or None."""
    host, sep, rest = display.rpartition(":")
    if not sep:
        return None
    number = rest.split(".", 1)[0]
    if not number.isdigit():
        return None
    return host, number


def cookie(number, local):
    """The MIT-MAGIC-COOKIE-1 of display number from the authority file, or None."""
    path = os.environ.get("XAUTHORITY") or os.path.join(os.path.expanduser("~"), ".Xauthority")
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    hostname = socket.gethostname().encode()
    pos = 0
    try:
        while pos + 2 <= len(data):
            (family,) = struct.unpack_from(">H", data, pos)
            pos += 2
            fields = []
            for _ in range(4):
                (n,) = struct.unpack_from(">H", data, pos)
                fields.append(data[pos + 2:pos + 2 + n])
                pos += 2 + n
            address, num, name, value = fields
            # FamilyLocal (256) names this host; FamilyWild (65535) any.
            host_matches = family == 65535 or (family == 256 and address == hostname) or not local
            if host_matches and (num == number.encode() or num == b"") and name == b"MIT-MAGIC-COOKIE-1":
                return value
    except struct.error:
        return None
    return None


def connect(host, number):
    """A connected socket, or raises OSError with what failed."""
    if host in ("", "unix"):
        path = "/tmp/.X11-unix/X" + number
        for address in ("\0" + path, path):  # Linux's abstract socket first, as Xlib does
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.settimeout(TIMEOUT)
            try:
                s.connect(address)
                return s
            except OSError:
                s.close()
        raise OSError("no X server listens on " + path)
    s = socket.create_connection((host, 6000 + int(number)), timeout=TIMEOUT)
    return s


def read_exactly(s, n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise OSError("the connection was closed before the X server answered")
        data += chunk
    return data


def pad(b):
    return b + b"\0" * (-len(b) % 4)


def check_x(display):
    parsed = parse_display(display)
    if parsed is None:
        return "DISPLAY=%s is not a display name (such as :0)" % display
    host, number = parsed
    try:
        s = connect(host, number)
    except OSError as e:
        return "DISPLAY=%s does not answer: %s" % (display, e.strerror or e)
    with s:
        value = cookie(number, host in ("", "unix"))
        name = b"MIT-MAGIC-COOKIE-1" if value is not None else b""
        value = value or b""
        # Connection setup, little-endian: protocol 11.0 and the authorization.
        setup = struct.pack("<BxHHHHxx", 0x6C, 11, 0, len(name), len(value)) + pad(name) + pad(value)
        try:
            s.sendall(setup)
            status, reason_len = struct.unpack("<BB", read_exactly(s, 2))
            read_exactly(s, 6)
            if status == 1:
                return None
            reason = read_exactly(s, reason_len).decode("latin-1").strip() if status == 0 else ""
        except socket.timeout:
            return "DISPLAY=%s does not answer: no reply from the X server in %d s" % (display, TIMEOUT)
        except OSError as e:
            return "DISPLAY=%s does not answer: %s" % (display, e.strerror or e)
    return "the X server of DISPLAY=%s refused the connection: %s" % (
        display, reason or "it asks for another authorization")


def main():
    platform = os.environ.get("QT_QPA_PLATFORM", "")
    if platform and not platform.startswith("xcb"):
        return 0
    display = os.environ.get("DISPLAY", "")
    if not display:
        why = "DISPLAY is not set"
    else:
        why = check_x(display)
    if why:
        print(why, file=sys.stderr)
        return NO_DISPLAY
    return 0


if __name__ == "__main__":
    sys.exit(main())
