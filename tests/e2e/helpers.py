"""What the end-to-end tests share: Wine and its reg.exe in the build's private
prefix, the program folder in the prefix's drive C:, the program itself, and
uia, our UI-automation client (one long-lived `uia serve` per test module).

The fixtures in conftest.py put these together; the tests only call them.
"""

import copy
import os
import queue
import shutil
import struct
import subprocess
import tempfile
import threading
import time
from pathlib import Path

TITLE = b"Lyng-Orvel oppsettsfil"
CAPTION = TITLE + b", versjon 1.4.1"
LABEL = b"Velg hvilken oppsettsfil Lyng-Orvel skal bruke:"
INFO_TEXT = b"\r".join([
    b"Hvordan Lyng-Orvel (kommuinkasjon, editor, utforsker, simulering mm) er satt opp",
    b"bestemmes normalt av filen C:\\Orvel\\Orvel.ini. Hvis du \xf8nsker \xe5 benytte en annen",
    b"oppsettsfil (eksempelvis i et klasserom), oppgi navnet p\xe5 denne oppsettsfilen her.",
    b"Informasjonen lagres i registry under HKEY_CURRENT_USER\\Software\\Orvel",
    b"i strengvariabelen INI-Fil.",
])
REFUSED_TEXT = b"Adgangen til \xe5 oppdatere registry er sperret"

# Control ids (GetDlgCtrlID) of the main window.
BROWSE, LABEL1, INFO, PANEL, LAGRE, AVSLUTT, INI = 101, 102, 103, 104, 105, 106, 107

KEY = "Software\\Orvel"
HKLM, HKCU = "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"

TOOLS = Path(__file__).resolve().parents[2] / "tools"
PICTURES = Path(__file__).resolve().parents[2] / "app" / "pictures"


def unescape(text):
    """Inverse of uia's escaping: \\\\ and \\xHH; everything else stands for itself."""
    out = bytearray()
    i = 0
    raw = text.encode("latin-1")
    while i < len(raw):
        if raw[i] == 0x5C and i + 1 < len(raw):
            if raw[i + 1] == 0x5C:
                out.append(0x5C)
                i += 2
                continue
            if raw[i + 1] in b"xX":
                out.append(int(raw[i + 2:i + 4], 16))
                i += 4
                continue
        out.append(raw[i])
        i += 1
    return bytes(out)


def quote(value):
    """A uia argument: quoted, with \\, " and every byte outside ASCII escaped."""
    if isinstance(value, str):
        value = value.encode("cp1252")
    out = '"'
    for b in value:
        if b in (0x5C, 0x22) or b < 0x20 or b >= 0x7F:
            out += "\\x%02X" % b
        else:
            out += chr(b)
    return out + '"'


def reg_string(value):
    """A REGEDIT4 string: backslash and quote escaped."""
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


def ini_file(**keys):
    """A setup file's text: section [Program] with the given keys."""
    return "[Program]\r\n" + "".join("%s=%s\r\n" % kv for kv in keys.items())


def mul_div(value, numerator, denominator):
    """Windows' MulDiv for positive values: the product's quotient, rounded half up."""
    return (2 * value * numerator + denominator) // (2 * denominator)


def numbers(reply):
    """The integers of a reply such as b"16 40 257 21"."""
    return [int(x) for x in reply.split()]


def snap(actual, expected, slack):
    """actual with each number that is within slack of the expected one
    replaced by it, so that one comparison of the two shows every number that
    is off by more (dicts of lists of numbers)."""
    snapped = {}
    for key, values in actual.items():
        wanted = expected.get(key)
        if wanted is not None and len(values) == len(wanted):
            values = [e if abs(a - e) <= slack else a for a, e in zip(values, wanted)]
        snapped[key] = values
    return snapped


class Wine:
    """Wine programs in the private prefix, on the tests' display. The prefix
    is a WoW64 one (arch "win64": 64-bit Windows, which runs 32-bit programs
    too) or a 32-bit one ("win32": 32-bit Windows, one registry view)."""

    def __init__(self, prefix, display, arch="win64"):
        self.prefix = Path(prefix)
        self.arch = arch
        self.drive_c = self.prefix / "drive_c"
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": str(self.prefix),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "LC_ALL": "C.UTF-8",
            "WINEARCH": arch,
            "DISPLAY": display,
        })
        self.last_error = b""

    def run(self, *args, timeout=60):
        """Runs a Wine program to its end and gives (exit code, output); its
        output goes through files, since Wine's helper processes would keep a
        pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = subprocess.run([str(TOOLS / "wine"), *args], stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                  env=self.env, timeout=timeout)
            out.seek(0)
            err.seek(0)
            self.last_error = err.read()
            return proc.returncode, out.read()

    def start(self, *args, cwd=None, **streams):
        return subprocess.Popen([str(TOOLS / "wine"), *args], cwd=cwd, env=self.env, stdin=streams.get("stdin", subprocess.DEVNULL),
                                stdout=streams.get("stdout", subprocess.DEVNULL), stderr=subprocess.DEVNULL)

    def ensure_prefix(self):
        subprocess.run([str(TOOLS / "wine-prefix"), "ensure", str(self.prefix)], check=True, env=self.env)


def polish_pc(wine, locales):
    """Wine in the same prefix as a Polish PC: ANSI code page 1250, as
    Windows's "language for non-Unicode programs" gives it, and OEM code page
    852. Wine takes them from LC_CTYPE, here a locale made with localedef
    (from the package locales' sources) into the folder `locales`, once."""
    name = "pl_PL.UTF-8"
    if not (locales / name).is_dir():
        locales.mkdir(exist_ok=True)
        made = subprocess.run(["localedef", "-i", "pl_PL", "-f", "UTF-8", str(locales / name)],
                              capture_output=True, text=True)
        if not (locales / name).is_dir():
            raise RuntimeError("localedef cannot make %s (tools/install-deps installs the package locales): %s"
                               % (name, made.stderr))
    pc = copy.copy(wine)
    pc.env = {k: v for k, v in wine.env.items() if not k.startswith("LC_")}
    pc.env.update(LANG="C.UTF-8", LC_CTYPE=name, LOCPATH=str(locales))
    return pc


class Registry:
    """Software\\Orvel and the prefix's settings, through Wine's own reg.exe
    (the 32-bit view unless told otherwise)."""

    def __init__(self, wine):
        self.wine = wine

    def import_lines(self, lines, view="32"):
        with tempfile.NamedTemporaryFile("wb", suffix=".reg", delete=False) as f:
            f.write("\r\n".join(lines + [""]).encode("cp1252"))
            name = f.name
        try:
            args = ["reg", "import", "Z:" + name.replace("/", "\\")]
            if view:
                args.append("/reg:" + view)
            for _ in range(3):
                rc, out = self.wine.run(*args)
                if rc == 0:
                    return
                print("  (reg import failed: rc %r %r %r, again)" % (rc, out, self.wine.last_error))
            raise RuntimeError("reg import failed:\n" + "\n".join(lines))
        finally:
            os.unlink(name)

    def use_desktop(self, desktop):
        """The program and uia on one Wine desktop, so that uia can see and
        drive the program's windows; other Wine programs are not affected. The
        desktop "e2e" is a virtual one; any other has no size and each
        top-level window is an X window of its own. Set before uia starts."""
        lines = ["REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]", '"e2e"="1024x768"']
        for app in ("INI_Fil.exe", "uia.exe"):
            lines += ["", "[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\Explorer]" % app,
                      '"Desktop"="%s"' % desktop]
        self.import_lines(lines, view=None)

    def set_density(self, dpi):
        """The prefix's screen density, read by each Wine program at its start."""
        self.import_lines(["REGEDIT4", "", "[HKEY_CURRENT_USER\\Control Panel\\Desktop]",
                           '"LogPixels"=dword:%08x' % dpi], view=None)

    def delete(self, root, view):
        """Deletes Software\\Orvel under the root; a missing key is fine."""
        for _ in range(3):
            rc, out = self.wine.run("reg", "delete", "%s\\%s" % (root, KEY), "/reg:" + view, "/f")
            if rc == 0 or b"Unable to find" in out + self.wine.last_error:
                return
            print("  (reg delete %s failed: rc %r %r %r, again)" % (root, rc, out, self.wine.last_error))
        raise RuntimeError("cannot delete %s\\%s" % (root, KEY))

    def set_aside(self, folder):
        """Software\\Orvel under both roots (32-bit view) exported to files in
        `folder`: {root: the .reg file's bytes}, for put_back."""
        saved = {}
        for root in (HKLM, HKCU):
            target = Path(folder) / (root + ".reg")
            rc, _ = self.wine.run("reg", "export", "%s\\%s" % (root, KEY), "Z:" + str(target).replace("/", "\\"),
                                  "/reg:32", "/y")
            if rc == 0 and target.exists():
                saved[root] = target.read_bytes()
            elif self.query(root) is not None:
                raise RuntimeError("cannot set %s\\%s aside: reg export failed" % (root, KEY))
        return saved

    def put_back(self, folder, saved):
        """Software\\Orvel under both roots as set_aside found it."""
        for root in (HKLM, HKCU):
            self.delete(root, "32")
        for root, content in saved.items():
            target = Path(folder) / (root + ".restore.reg")
            target.write_bytes(content)
            rc, _ = self.wine.run("reg", "import", "Z:" + str(target).replace("/", "\\"), "/reg:32")
            if rc != 0:
                print("cannot put %s\\%s back: %r" % (root, KEY, self.wine.last_error))

    def set(self, hklm=None, hkcu=None):
        """Removes Software\\Orvel under both roots (32-bit view) and writes the
        given keys: None for no key, else a dict of value name to a str (REG_SZ)
        or to ("raw", REGEDIT4 data) such as ("raw", "dword:00000005")."""
        # Wine's reg import does not delete keys in the 32-bit view; reg delete does.
        for root in (HKLM, HKCU):
            self.delete(root, "32")
        lines = ["REGEDIT4"]
        for root, values in ((HKLM, hklm), (HKCU, hkcu)):
            if values is None:
                continue
            lines += ["", "[%s\\%s]" % (root, KEY)]
            for name, data in values.items():
                if isinstance(data, tuple):
                    lines.append('"%s"=%s' % (name, data[1]))
                else:
                    lines.append('"%s"=%s' % (name, reg_string(data)))
        self.import_lines(lines)

    def query(self, root, view="32"):
        """The values of Software\\Orvel under a root as {name: (type, data)},
        or None when the key does not exist, as Wine's reg.exe sees them."""
        for _ in range(3):
            rc, out = self.wine.run("reg", "query", "%s\\%s" % (root, KEY), "/reg:" + view)
            missing = b"Unable to find" in out + self.wine.last_error
            if rc == 0 or missing:
                break
            print("  (reg query %s failed: rc %r out %r err %r, again)" % (root, rc, out, self.wine.last_error))
        if rc != 0:
            if not missing:
                raise RuntimeError("reg query failed: %r %r" % (out, self.wine.last_error))
            return None
        values = {}
        # reg.exe writes to a pipe in the OEM code page (437 for this locale).
        for line in out.decode("cp437").splitlines():
            if not line.startswith("    "):
                continue
            parts = line.strip().split("    ")
            if len(parts) >= 2:
                values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
        return values

    def ini_fil(self, root):
        """The value INI-Fil under a root, or None."""
        values = self.query(root)
        if values is None:
            return None
        entry = values.get("INI-Fil")
        return entry[1] if entry else None

    def roots(self):
        """INI-Fil under HKLM and under HKCU."""
        return self.ini_fil(HKLM), self.ini_fil(HKCU)


class Folders:
    """The prefix's drive C: the program in C:\\Suite, and the setup files."""

    def __init__(self, drive_c, exe, suite_program=None):
        self.drive_c = Path(drive_c)
        self.exe = Path(exe)
        self.suite_program = Path(suite_program) if suite_program else None

    def path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\"
        return self.drive_c / windows_path[3:].replace("\\", "/")

    def reset(self, files):
        """Recreates C:\\Suite (with the program) and leaves C:\\Lab, C:\\Orvel
        and C:\\Klasserom away, then writes the given files (Windows path ->
        bytes or str; None makes a folder)."""
        for folder in ("Suite", "Lab", "Orvel", "Klasserom"):
            shutil.rmtree(self.drive_c / folder, ignore_errors=True)
        (self.drive_c / "Suite").mkdir(parents=True)
        shutil.copy2(self.exe, self.drive_c / "Suite" / "INI_Fil.exe")
        for path, content in files.items():
            target = self.path(path)
            target.parent.mkdir(parents=True, exist_ok=True)
            if content is None:
                target.mkdir(exist_ok=True)
            else:
                target.write_bytes(content if isinstance(content, bytes) else content.encode("cp1252"))

    def suite_program_sees(self, wine):
        """What another program of the suite, in the same folder, takes as its
        setup file when it starts now."""
        shutil.copy2(self.suite_program, self.drive_c / "Suite" / "Demo.exe")
        _, out = wine.run("C:\\Suite\\Demo.exe")
        for line in out.decode("cp1252").splitlines():
            if line.startswith("AktivIniFil="):
                return line.split("=", 1)[1].rstrip("\r")
        return None


class UiaError(Exception):
    pass


def read_bmp(path):
    """A 24-bit uncompressed BMP as rows of (r, g, b), top row first."""
    data = Path(path).read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24, "%s: %d bits a pixel" % (path, bits)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + stride * (abs(height) - 1 - y if height > 0 else y)
        row = data[start:start + width * 3]
        rows.append([(row[x + 2], row[x + 1], row[x]) for x in range(0, width * 3, 3)])
    return rows


def picture(name):
    """The first image of one of the program's picture maps (app/pictures/NAME.txt)
    as rows of (r, g, b), None where it is transparent (the bottom-left pixel's colour)."""
    colours = {}
    for line in (PICTURES / "palette.txt").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            letter, r, g, b = line.split()[:4]
            colours[letter] = (int(r, 16), int(g, 16), int(b, 16))
    rows = [line for line in (PICTURES / (name + ".txt")).read_text().splitlines()
            if line and not line.startswith("#")]
    size = len(rows)
    transparent = rows[-1][0]
    return [[None if ch == transparent else colours[ch] for ch in row[:size]] for row in rows]


def find_picture(shot, image):
    """Where the image lies in the shot pixel for pixel, as (left, top), or None."""
    size = len(image)
    for top in range(len(shot) - size + 1):
        for left in range(len(shot[0]) - size + 1):
            if all(colour is None or shot[top + y][left + x] == colour
                   for y, row in enumerate(image) for x, colour in enumerate(row)):
                return left, top
    return None


class Uia:
    """`uia serve`: one command a line, one answer a line."""

    def __init__(self, wine, exe, shots):
        self.shots = Path(shots)
        self.server = wine.start(str(exe), "serve", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.replies = queue.Queue()

        def read(stream, replies):
            for line in iter(stream.readline, b""):
                replies.put(line.decode("latin-1").rstrip("\r\n"))

        threading.Thread(target=read, args=(self.server.stdout, self.replies), daemon=True).start()

    def __call__(self, *words, expect_ok=True, timeout=30):
        """Runs one command and gives its result as bytes (unescaped). With
        expect_ok None a failure gives the reason as str instead of raising."""
        line = " ".join(str(w) if isinstance(w, (int, str)) else quote(w) for w in words)
        self.server.stdin.write(line.encode("latin-1") + b"\n")
        self.server.stdin.flush()
        try:
            reply = self.replies.get(timeout=timeout)
        except queue.Empty:
            raise UiaError("uia did not answer: " + line) from None
        ok = reply.startswith("ok")
        payload = reply.split(" ", 1)[1] if " " in reply else ""
        if expect_ok and not ok:
            raise UiaError("uia %s: %s" % (line, reply))
        return unescape(payload) if ok else payload

    def get(self, *words):
        """A value to check: a failure becomes b"err: <reason>"."""
        reply = self(*words, expect_ok=None)
        return reply if isinstance(reply, bytes) else b"err: " + reply.encode("latin-1")

    def numbers(self, *words):
        return numbers(self(*words))

    def visible_windows(self):
        return [w.split(b":", 1) for w in self("windows").split(b"|") if w]

    def no_box(self, wait_ms=300):
        """The message box that shows within wait_ms, as uia reads it (b""
        when none does); one that shows is closed, so the next steps can go on."""
        reply = self.get("no-box", str(wait_ms))
        if reply != b"":
            self("box-ok", expect_ok=None)
        return reply

    def box(self, shot=None):
        """The message box: [caption, text, icon, owner]; taken as a picture
        when asked, then closed with its OK button."""
        parts = self.get("box").split(b"|")
        if len(parts) == 4:
            if shot:
                self.shot("box", shot)
            self("box-ok")
        return parts

    def pixels(self, what):
        """A screenshot of the window or control as rows of (r, g, b)."""
        bmp = self.shots / ("pixels-%s.bmp" % what)
        self("shot", what, quote("Z:" + str(bmp).replace("/", "\\")))
        try:
            return read_bmp(bmp)
        finally:
            bmp.unlink()

    def shot(self, what, name):
        """A picture of the window (form, box or dialog) as SHOTS/name.png."""
        bmp = self.shots / (name + ".bmp")
        self("shot", what, quote("Z:" + str(bmp).replace("/", "\\")))
        subprocess.run(["convert", str(bmp), str(self.shots / (name + ".png"))], check=True)
        bmp.unlink()

    def close(self):
        try:
            self.server.stdin.write(b"quit\n")
            self.server.stdin.flush()
            self.server.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.server.kill()
            self.server.wait(timeout=10)


class Program:
    """C:\\Suite\\INI_Fil.exe, started with C:\\Suite as current folder."""

    def __init__(self, wine, uia):
        self.wine = wine
        self.uia = uia
        self.process = None

    def start(self):
        """Starts the program (ending one that still runs) and waits for its window."""
        self.stop()
        self.process = self.wine.start("C:\\Suite\\INI_Fil.exe", cwd=str(self.wine.drive_c / "Suite"))
        deadline = time.time() + 20
        while True:
            reply = self.uia("wait-window", "TINIForm", "1000", expect_ok=None)
            if isinstance(reply, bytes):
                return
            assert self.process.poll() is None, \
                "the program ended (exit code %s) before its window showed" % self.process.returncode
            assert time.time() < deadline, "no window: " + reply

    def wait_exit(self, timeout=10):
        """Waits for the program's end; fails when it still runs."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program is still running") from None
        self.process = None

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        self.process = None


def wait_state(uia, expected, timeout=10):
    """uia's `state` once it is the expected one, or the last one after the timeout."""
    deadline = time.time() + timeout
    while True:
        state = uia.get("state")
        if state == expected or time.time() > deadline:
            return state
        time.sleep(0.2)
