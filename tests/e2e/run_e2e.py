#!/usr/bin/env python3
"""End-to-end tests: the real INI_Fil.exe in a Wine virtual desktop on Xvfb.

Each case prepares the registry (with Wine's own reg.exe, 32-bit view) and the
files in the private prefix's drive C:, starts the program from C:\\Suite, drives
it through uia (our UI-automation client, one long-lived `uia serve` per run)
and checks what a person would see, and what ends up in the registry.

    run_e2e.py --build BUILD_DIR --exe INI_Fil.exe --uia uia.exe GROUP

GROUP is one of: window, startup, commands, dpi, wm. The group wm starts a
display of its own with a window manager (IceWM) and is skipped when that or
its tools are missing. Screenshots go to
BUILD_DIR/screenshots/.
"""

import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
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


class CheckFailed(Exception):
    pass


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


class Harness:
    def __init__(self, build, exe, uia, suite_program=None, display_dir=None):
        self.build = Path(build).resolve()
        self.exe = Path(exe).resolve()
        self.uia_exe = Path(uia).resolve()
        self.suite_program = Path(suite_program).resolve() if suite_program else None
        self.prefix = Path(os.environ.get("WINE_TEST_PREFIX", self.build / "wineprefix"))
        self.drive_c = self.prefix / "drive_c"
        self.shots = self.build / "screenshots"
        self.shots.mkdir(parents=True, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": str(self.prefix),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "LC_ALL": "C.UTF-8",
            "WINEARCH": "win64",
        })
        # A display of our own when there is one, else the tests' shared one.
        display_file = Path(display_dir or self.build) / "xvfb.display"
        if not display_file.exists():
            display_file = self.build / "xvfb.display"
        if display_file.exists():
            self.env["DISPLAY"] = display_file.read_text().strip()
        self.program = None
        self.server = None
        self.last_error = b""
        self.replies = queue.Queue()
        self.failures = []

    # --- Wine and the registry -------------------------------------------

    def wine(self, *args, timeout=60):
        """Runs a Wine program to its end; its output goes through files, since
        Wine's helper processes would keep a pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = subprocess.run(["wine", *args], stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                  env=self.env, timeout=timeout)
            out.seek(0)
            err.seek(0)
            self.last_error = err.read()
            return proc.returncode, out.read()

    def prepare_prefix(self):
        tools = Path(__file__).resolve().parents[2] / "tools"
        subprocess.run([str(tools / "wine-prefix"), "ensure", str(self.prefix)], check=True, env=self.env)
        # The program and uia share one virtual desktop, "e2e", so uia can see
        # and drive the program's windows; other Wine programs are not affected.
        lines = ["REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]", '"e2e"="1024x768"']
        for app in ("INI_Fil.exe", "uia.exe"):
            lines += ["", "[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\Explorer]" % app, '"Desktop"="e2e"']
        self.reg_import(lines, view=None)

    def reg_import(self, lines, view="32"):
        with tempfile.NamedTemporaryFile("wb", suffix=".reg", delete=False) as f:
            f.write("\r\n".join(lines + [""]).encode("cp1252"))
            name = f.name
        try:
            args = ["reg", "import", "Z:" + name.replace("/", "\\")]
            if view:
                args.append("/reg:" + view)
            for _ in range(3):
                rc, out = self.wine(*args)
                if rc == 0:
                    break
                print("  (reg import failed: rc %r %r %r, again)" % (rc, out, self.last_error))
            if rc != 0:
                raise CheckFailed("reg import failed:\n" + "\n".join(lines))
        finally:
            os.unlink(name)

    def reg_delete(self, root, view):
        """Deletes Software\\Orvel under the root; a missing key is fine."""
        for _ in range(3):
            rc, out = self.wine("reg", "delete", "%s\\%s" % (root, KEY), "/reg:" + view, "/f")
            if rc == 0 or b"Unable to find" in out + self.last_error:
                return
            print("  (reg delete %s failed: rc %r %r %r, again)" % (root, rc, out, self.last_error))
        raise CheckFailed("cannot delete %s\\%s" % (root, KEY))

    def set_registry(self, hklm=None, hkcu=None):
        """Removes Software\\Orvel under both roots (32-bit view) and writes the
        given keys: None for no key, else a dict of value name to a str (REG_SZ)
        or to a raw REGEDIT4 data text such as 'dword:00000005'."""
        # Wine's reg import does not delete keys in the 32-bit view; reg delete does.
        for root in (HKLM, HKCU):
            self.reg_delete(root, "32")
        lines = ["REGEDIT4"]
        for root, values in ((HKLM, hklm), (HKCU, hkcu)):
            if values is None:
                continue
            lines += ["", "[%s\\%s]" % (root, KEY)]
            for name, data in values.items():
                if isinstance(data, tuple):  # ("raw", 'dword:00000005')
                    lines.append('"%s"=%s' % (name, data[1]))
                else:
                    lines.append('"%s"=%s' % (name, reg_string(data)))
        self.reg_import(lines)

    def reg_query(self, root, view="32"):
        """The values of Software\\Orvel under a root as {name: (type, data)},
        or None when the key does not exist, as Wine's reg.exe sees them."""
        for _ in range(3):
            rc, out = self.wine("reg", "query", "%s\\%s" % (root, KEY), "/reg:" + view)
            missing = b"Unable to find" in out + self.last_error
            if rc == 0 or missing:
                break
            print("  (reg query %s failed: rc %r out %r err %r, again)" % (root, rc, out, self.last_error))
        if rc != 0:
            if not missing:
                raise CheckFailed("reg query failed: %r %r" % (out, self.last_error))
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
        values = self.reg_query(root)
        if values is None:
            return None
        entry = values.get("INI-Fil")
        return entry[1] if entry else None

    # --- files --------------------------------------------------------------

    def c_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\"
        return self.drive_c / windows_path[3:].replace("\\", "/")

    def reset_files(self, files):
        """Recreates C:\\Suite (with the program), C:\\Lab and C:\\Orvel empty,
        then writes the given files (Windows path -> bytes or str)."""
        for folder in ("Suite", "Lab", "Orvel", "Klasserom"):
            shutil.rmtree(self.drive_c / folder, ignore_errors=True)
        (self.drive_c / "Suite").mkdir(parents=True)
        shutil.copy2(self.exe, self.drive_c / "Suite" / "INI_Fil.exe")
        for path, content in files.items():
            target = self.c_path(path)
            target.parent.mkdir(parents=True, exist_ok=True)
            if content is None:
                target.mkdir(exist_ok=True)
            else:
                target.write_bytes(content if isinstance(content, bytes) else content.encode("cp1252"))

    def suite_program_sees(self):
        """What another program of the suite, in the same folder, takes as its
        setup file when it starts now."""
        shutil.copy2(self.suite_program, self.drive_c / "Suite" / "Demo.exe")
        _, out = self.wine("C:\\Suite\\Demo.exe")
        for line in out.decode("cp1252").splitlines():
            if line.startswith("AktivIniFil="):
                return line.split("=", 1)[1].rstrip("\r")
        return None

    # --- the program and uia --------------------------------------------------

    def start_uia(self):
        self.server = subprocess.Popen(["wine", str(self.uia_exe), "serve"], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)

        def read(stream, replies):
            for line in iter(stream.readline, b""):
                replies.put(line.decode("latin-1").rstrip("\r\n"))

        threading.Thread(target=read, args=(self.server.stdout, self.replies), daemon=True).start()

    def uia(self, *words, expect_ok=True, timeout=30):
        """Runs one uia command; gives the result as bytes (unescaped)."""
        line = " ".join(str(w) if isinstance(w, (int, str)) else quote(w) for w in words)
        self.server.stdin.write(line.encode("latin-1") + b"\n")
        self.server.stdin.flush()
        try:
            reply = self.replies.get(timeout=timeout)
        except queue.Empty:
            raise CheckFailed("uia did not answer: " + line)
        ok = reply.startswith("ok")
        payload = reply.split(" ", 1)[1] if " " in reply else ""
        if expect_ok and not ok:
            raise CheckFailed("uia %s: %s" % (line, reply))
        if expect_ok is False and ok:
            raise CheckFailed("uia %s succeeded, expected a failure: %s" % (line, reply))
        return unescape(payload) if ok else payload

    def get(self, *words):
        """Like uia(), for a value to check: a failure becomes b"err: <reason>"."""
        reply = self.uia(*words, expect_ok=None)
        return reply if isinstance(reply, bytes) else b"err: " + reply.encode("latin-1")

    def start(self):
        """Starts C:\\Suite\\INI_Fil.exe with C:\\Suite as current folder and
        waits for its window."""
        self.stop()
        self.program = subprocess.Popen(["wine", "C:\\Suite\\INI_Fil.exe"], cwd=str(self.drive_c / "Suite"),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=self.env)
        deadline = time.time() + 20
        while True:
            reply = self.uia("wait-window", "TINIForm", "1000", expect_ok=None)
            if isinstance(reply, bytes):
                return
            if self.program.poll() is not None:
                raise CheckFailed("the program ended (exit code %s) before its window showed" % self.program.returncode)
            if time.time() > deadline:
                raise CheckFailed("no window: " + reply)

    def wait_exit(self, timeout=10):
        try:
            self.program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise CheckFailed("the program is still running")
        self.program = None

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait(timeout=10)
        self.program = None

    def shot(self, what, name):
        bmp = self.shots / (name + ".bmp")
        self.uia("shot", what, quote("Z:" + str(bmp).replace("/", "\\")))
        subprocess.run(["convert", str(bmp), str(self.shots / (name + ".png"))], check=True)
        bmp.unlink()

    def close(self):
        self.stop()
        if self.server:
            try:
                self.server.stdin.write(b"quit\n")
                self.server.stdin.flush()
                self.server.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                self.server.kill()

    # --- checks ---------------------------------------------------------------

    def check(self, what, actual, expected):
        if actual != expected:
            self.failures.append("%s: expected %r, got %r" % (what, expected, actual))
            print("  FAIL %s: expected %r, got %r" % (what, expected, actual))
        else:
            print("  ok   %s" % what)

    def check_true(self, what, condition, detail=""):
        if not condition:
            self.failures.append("%s %s" % (what, detail))
            print("  FAIL %s %s" % (what, detail))
        else:
            print("  ok   %s" % what)

    def visible_windows(self):
        return [w.split(b":", 1) for w in self.uia("windows").split(b"|") if w]

    def check_no_box(self, what, wait_ms=300):
        reply = self.uia("no-box", str(wait_ms), expect_ok=None)
        self.check_true(what + ": no message box", reply == b"", reply)
        if reply != b"":
            self.uia("box-ok", expect_ok=None)  # so that the next steps can go on

    def box(self):
        caption, text, icon, owner = self.uia("box").split(b"|")
        return caption, text, icon, owner


def ini_file(**keys):
    return "[Program]\r\n" + "".join("%s=%s\r\n" % kv for kv in keys.items())


# --- group: the window as Part of the layout ----------------------------------

def group_window(h):
    h.set_registry(hklm=None, hkcu={"INI-Fil": "Klasse.ini"})
    h.reset_files({"C:\\Suite\\Klasse.ini": ini_file(ExeKatalog="d:\\suite\\bin")})
    h.start()

    h.check("caption", h.get("caption"), CAPTION)
    h.check("task-bar title", h.get("title"), TITLE)
    h.check("client size", h.get("client-size"), b"310 117")
    style, exstyle = (int(x) for x in h.uia("style").split())
    ws_thickframe, ws_maximizebox, ws_minimizebox, ws_sysmenu = 0x40000, 0x10000, 0x20000, 0x80000
    h.check("fixed frame, system menu and Minimise, no Maximise",
            (bool(style & ws_thickframe), bool(style & ws_maximizebox), bool(style & ws_minimizebox),
             bool(style & ws_sysmenu)), (False, False, True, True))

    # Centred on the screen (or on its work area, should the desktop keep a task bar).
    left, top, width, height = (int(x) for x in h.uia("window-rect").split())
    sw, sh = (int(x) for x in h.uia("screen-size").split())
    wl, wt, ww, wh = (int(x) for x in h.uia("work-area").split())
    h.check_true("centred horizontally", abs(left - (sw - width) // 2) <= 1, (left, width, sw))
    h.check_true("centred vertically", abs(top - (sh - height) // 2) <= 1 or abs(top - wt - (wh - height) // 2) <= 1,
                 (top, height, sh, wt, wh))

    label_width, label_height = (int(x) for x in h.uia("extent", quote("MS Sans Serif"), "-11", quote(LABEL)).split())
    layout = [
        # id, class, parent, rectangle in the parent's client area, text
        (BROWSE, b"TSpeedButton", b"form", b"280 40 23 22", b""),
        (LABEL1, b"Static", b"form", b"16 16 %d 13" % label_width, LABEL),
        (INFO, b"TSpeedButton", b"form", b"280 8 23 22", b""),
        (PANEL, b"TPanel", b"form", b"0 76 310 41", b""),
        (LAGRE, b"Button", b"104", b"16 8 75 25", b"Lagre"),
        (AVSLUTT, b"Button", b"104", b"216 8 75 25", b"Avslutt"),
        (INI, b"Edit", b"form", b"16 40 257 21", b"C:\\Suite\\Klasse.ini"),
    ]
    for cid, cls, parent, rect, text in layout:
        h.check("control %d class" % cid, h.get("class", cid), cls)
        h.check("control %d parent" % cid, h.get("parent", cid), parent)
        h.check("control %d rectangle" % cid, h.get("rect", cid), rect)
        h.check("control %d text" % cid, h.get("text", cid), text)
        if text:  # the controls that show text; the others draw pictures or nothing
            h.check("control %d font" % cid, h.get("font", cid).split(b"|")[:2], [b"MS Sans Serif", b"-11"])

    h.check("tool tip of SpeedButton1", h.get("tooltip", BROWSE), b"Velg fil")
    h.check("tool tip of SpeedButton2", h.get("tooltip", INFO), b"Informasjon")
    h.check("no tool tip on Lagre", h.get("tooltip", LAGRE, "1500"), b"err: no tool tip")

    h.shot("form", "main-window")

    # Minimise by the title bar's button: the window goes and the task-bar
    # entry, which carries the program title, is minimised; back from there.
    h.uia("minimize-click")
    h.check("minimised: window hidden, task-bar entry minimised", h.get("state"), b"hidden iconic")
    h.check("minimised: the entry's title", h.get("title"), TITLE)
    h.uia("restore-click")
    h.check("restored from the minimised entry", h.get("state"), b"shown normal")
    h.check("restored: the focus is back in the window", h.get("focus"), b"105")

    # Keyboard: first focus on Lagre, then Tab goes Avslutt, INI, Lagre.
    h.uia("activate")
    h.check("first focus", h.get("focus"), b"105")
    order = []
    for _ in range(3):
        h.uia("key", "TAB")
        order.append(h.uia("focus"))
    h.check("focus order under Tab", order, [b"106", b"107", b"105"])
    h.uia("key", "SHIFT+TAB")
    h.check("Shift+Tab goes back to INI", h.get("focus"), b"107")

    # Enter in the edit box and Escape anywhere start nothing.
    h.uia("key", "RETURN")
    h.check_no_box("Enter in INI")
    h.check("Enter in INI leaves the focus", h.get("focus"), b"107")
    h.uia("key", "ESCAPE")
    h.uia("click", LAGRE)  # via the mouse, so the focus is on a push button
    h.check("a click on Lagre gives it the focus", h.get("focus"), b"105")
    h.check_no_box("Escape and a save of an existing file", 500)
    h.uia("key", "ESCAPE")
    h.check_no_box("Escape on Lagre")
    h.check("the window stays after Escape", h.get("caption"), CAPTION)

    # The title bar's close button ends the program; nothing is saved.
    h.uia("set-text", INI, quote("C:\\Suite\\Other.ini"))
    h.uia("close-click")
    h.wait_exit()
    # What the click on Lagre saved stays; the later change to INI is not saved.
    check_roots(h, "after closing", "C:\\Suite\\Klasse.ini", "C:\\Suite\\Klasse.ini")


# --- group: the layout at higher pixel densities --------------------------------

def mul_div(value, numerator, denominator):
    """Windows' MulDiv for positive values: the product's quotient, rounded half up."""
    return (2 * value * numerator + denominator) // (2 * denominator)


def set_density(h, dpi):
    """The prefix's screen density, read by each Wine program at its start."""
    h.reg_import(["REGEDIT4", "", "[HKEY_CURRENT_USER\\Control Panel\\Desktop]", '"LogPixels"=dword:%08x' % dpi],
                 view=None)


def group_dpi(h):
    h.set_registry(hklm=None, hkcu={"INI-Fil": "Klasse.ini"})
    h.reset_files({"C:\\Suite\\Klasse.ini": ini_file()})
    label_width = int(h.uia("extent", quote("MS Sans Serif"), "-11", quote(LABEL)).split()[0])
    layout = [(BROWSE, 280, 40, 23, 22), (INFO, 280, 8, 23, 22), (PANEL, 0, 76, 310, 41),
              (LAGRE, 16, 8, 75, 25), (AVSLUTT, 216, 8, 75, 25), (INI, 16, 40, 257, 21)]
    try:
        for dpi in (144, 192):
            print("density %d" % dpi)
            set_density(h, dpi)
            h.start()
            scaled = lambda v: mul_div(v, dpi, 96)

            def near(what, actual, expected, slack=1):
                h.check_true(what, len(actual) == len(expected) and
                             all(abs(a - e) <= slack for a, e in zip(actual, expected)), (actual, expected))

            near("%d dpi: client size" % dpi, [int(x) for x in h.uia("client-size").split()],
                 [scaled(310), scaled(117)])
            for cid, left, top, width, height in layout:
                near("%d dpi: control %d rectangle" % (dpi, cid), [int(x) for x in h.uia("rect", cid).split()],
                     [scaled(v) for v in (left, top, width, height)])
            for cid in (LABEL1, LAGRE, AVSLUTT, INI):
                h.check("%d dpi: control %d font height" % (dpi, cid), h.get("font", cid).split(b"|")[1],
                        b"%d" % -scaled(11))
            # The label is sized to its text: a line as high as the font's
            # line scaled (13 at 96), and about as long as the text scaled. A
            # bitmap font without the size would give a smaller line.
            left, top, width, height = (int(x) for x in h.uia("rect", LABEL1).split())
            near("%d dpi: label position and line height" % dpi, [left, top, height],
                 [scaled(16), scaled(16), scaled(13)])
            h.check_true("%d dpi: label width follows the text" % dpi,
                         abs(width - scaled(label_width)) <= scaled(label_width) // 10, (width, scaled(label_width)))
            h.shot("form", "main-window-%ddpi" % dpi)
            h.uia("close")
            h.wait_exit()
    finally:
        h.stop()
        set_density(h, 96)
    h.start()
    h.check("back at 96 dpi: client size", h.get("client-size"), b"310 117")
    h.uia("close")
    h.wait_exit()


# --- group: under Wine on a desktop with a window manager ---------------------

class WindowManager:
    """A display of our own with a window manager and its task bar (IceWM),
    queried and driven through the EWMH tools a task bar uses."""

    TOOLS = ("Xvfb", "icewm", "wmctrl", "xdotool", "xprop", "xwd")

    def __init__(self, build):
        self.dir = Path(build).resolve() / "e2e-wm-display"
        self.tools = Path(__file__).resolve().parents[2] / "tools"
        self.process = None
        self.env = dict(os.environ)

    def start(self):
        subprocess.run([str(self.tools / "xvfb"), "start", str(self.dir)], check=True, stdout=subprocess.DEVNULL)
        self.env["DISPLAY"] = (self.dir / "xvfb.display").read_text().strip()
        home = self.dir / "home"  # no settings of the user's
        home.mkdir(parents=True, exist_ok=True)
        self.env["HOME"] = str(home)
        self.process = subprocess.Popen(["icewm"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=self.env, start_new_session=True)
        deadline = time.time() + 15
        while self.run("wmctrl", "-m") is None:
            if time.time() > deadline:
                raise CheckFailed("the window manager did not start")
            time.sleep(0.2)

    def stop(self):
        if self.process:
            self.process.kill()
            self.process.wait(timeout=10)
        subprocess.run([str(self.tools / "xvfb"), "stop", str(self.dir)], stdout=subprocess.DEVNULL)

    def run(self, *args):
        """A tool's output, or None when it fails."""
        proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                              env=self.env, timeout=30)
        return proc.stdout if proc.returncode == 0 else None

    def listed(self):
        """The managed windows as {title: X id}, as wmctrl -l lists them."""
        windows = {}
        for line in (self.run("wmctrl", "-l") or b"").splitlines():
            parts = line.split(None, 3)
            if len(parts) == 4:
                windows[parts[3]] = parts[0].decode()
        return windows

    def states(self, xid):
        """The window's ICCCM state (Normal, Iconic or none when withdrawn) and its EWMH states."""
        out = self.run("xprop", "-id", xid, "WM_STATE", "_NET_WM_STATE") or b""
        state = b"Iconic" if b"state: Iconic" in out else b"Normal" if b"state: Normal" in out else b"none"
        return state, set(t.strip() for t in out.split(b"=", 1)[-1].split(b",")) if b"_NET_WM_STATE(ATOM)" in out else set()

    def shot(self, path):
        with open(path, "wb") as png:
            xwd = subprocess.Popen(["xwd", "-root", "-silent"], stdout=subprocess.PIPE, env=self.env)
            subprocess.run(["convert", "xwd:-", "png:-"], stdin=xwd.stdout, stdout=png, check=True)
            xwd.wait()


def wait_state(h, expected, timeout=10):
    deadline = time.time() + timeout
    while True:
        state = h.get("state")
        if state == expected or time.time() > deadline:
            return state
        time.sleep(0.2)


def use_desktop_without_frame(h):
    """The program and uia on a desktop of their own that is not a virtual one
    (no size under Explorer\\Desktops): each top-level window is an X window
    that the window manager frames and lists. Set before uia starts."""
    lines = ["REGEDIT4"]
    for app in ("INI_Fil.exe", "uia.exe"):
        lines += ["", "[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\Explorer]" % app, '"Desktop"="wm"']
    h.reg_import(lines, view=None)


def group_wm(h, wm):
    h.set_registry(hklm=None, hkcu={"INI-Fil": "Klasse.ini"})
    h.reset_files({"C:\\Suite\\Klasse.ini": ini_file()})
    h.start()
    deadline = time.time() + 10
    while not {TITLE, CAPTION} <= set(wm.listed()) and time.time() < deadline:
        time.sleep(0.2)
    listed = wm.listed()
    h.check_true("the window manager lists the window and the task-bar entry", {TITLE, CAPTION} <= set(listed),
                 listed)
    if not {TITLE, CAPTION} <= set(listed):
        return
    entry, form = listed[TITLE], listed[CAPTION]
    on_task_bar = sorted(t for t, x in listed.items() if b"_NET_WM_STATE_SKIP_TASKBAR" not in wm.states(x)[1])
    h.check("what a task bar shows: the program title", on_task_bar, [TITLE])
    wm.shot(h.shots / "wm-desktop.png")

    # Minimised twice, and brought back from the task bar each time: first the
    # window itself (its title bar's Minimise button asks the window manager
    # the same), then the task-bar entry (a click on the active entry).
    rounds = [
        ("window minimised", ["xdotool", "windowminimize", form], ["wmctrl", "-i", "-a", entry]),
        ("task-bar entry minimised", ["xdotool", "windowminimize", entry], ["xdotool", "windowactivate", entry]),
    ]
    for index, (what, minimise, restore) in enumerate(rounds):
        wm.run(*minimise)
        h.check(what + ": window hidden, entry minimised", wait_state(h, b"hidden iconic"), b"hidden iconic")
        h.check(what + ": the entry is iconified", wm.states(entry)[0], b"Iconic")
        h.check_true(what + ": the window manager still lists the entry", TITLE in wm.listed(), wm.listed())
        if index == 0:
            wm.shot(h.shots / "wm-minimised.png")
        wm.run(*restore)
        h.check(what + ": back from the task bar", wait_state(h, b"shown normal"), b"shown normal")
        h.check(what + ": the window is mapped again", wm.states(form)[0], b"Normal")
        focus = h.get("focus")
        h.check_true(what + ": a control has the focus", focus in (b"105", b"106", b"107"), focus)
    wm.shot(h.shots / "wm-restored.png")

    # Closing from the window manager ends the program.
    wm.run("wmctrl", "-i", "-c", form)
    h.wait_exit()


# --- group: what the window shows at start, for each registry and setup file --

STARTUP_CASES = [
    # name, HKLM values, HKCU values, files, the path the edit box shows
    ("bare file name under HKCU, in the program folder",
     None, {"INI-Fil": "Klasse.ini"},
     {"C:\\Suite\\Klasse.ini": ini_file(ExeKatalog="d:\\suite\\bin")}, b"C:\\Suite\\Klasse.ini"),
    ("value named after the program wins; HKCU not read",
     {"INI_Fil": "C:\\Lab\\Lab.ini", "INI-Fil": "C:\\Orvel\\Orvel.ini", "DataKatalog": "e:\\data"},
     {"INI-Fil": "C:\\Other.ini"},
     {"C:\\Lab\\Lab.ini": ini_file(), "C:\\Suite\\Tools.ini": ""}, b"C:\\Lab\\Lab.ini"),
    ("empty HKLM key: the program folder's Orvel.ini",
     {}, {"INI-Fil": "C:\\Lab\\Lab.ini"},
     {"C:\\Suite\\Orvel.ini": ini_file(), "C:\\Lab\\Lab.ini": ""}, b"C:\\Suite\\Orvel.ini"),
    ("missing file is shown all the same",
     None, {"INI-Fil": "C:\\Nowhere\\Missing.ini"}, {}, b"C:\\Nowhere\\Missing.ini"),
    ("empty own value: INI-Fil, a relative path unchanged",
     None, {"INI_Fil": "", "INI-Fil": "sub\\Orvel2.ini"}, {}, b"sub\\Orvel2.ini"),
    ("no key at all: the built-in default",
     None, None, {}, b"C:\\Orvel\\Orvel.ini"),
    ("a folder counts as missing: the program folder's Orvel.ini",
     None, {"INI-Fil": "C:\\Lab"}, {"C:\\Lab\\x.txt": "", "C:\\Suite\\Orvel.ini": ""}, b"C:\\Suite\\Orvel.ini"),
    ("REG_EXPAND_SZ is taken unexpanded",
     None, {"INI-Fil": ("raw", "hex(2):25,57,49,4e,44,49,52,25,5c,78,2e,69,6e,69,00")}, {}, b"%WINDIR%\\x.ini"),
    ("Windows-1252 letters in the path",
     None, {"INI-Fil": "C:\\Klasserom\\\u00d8konomi \u00e5r 2.ini"},
     {"C:\\Klasserom\\\u00d8konomi \u00e5r 2.ini": ini_file()}, b"C:\\Klasserom\\\xd8konomi \xe5r 2.ini"),
    ("values that are not text, and a hostile setup file: no box",
     {"INI_Fil": ("raw", "dword:00000005"), "INI-Fil": ("raw", "hex:01,02,03"), "ExeKatalog": ("raw", "dword:1")},
     None,
     {"C:\\Suite\\Orvel.ini": ini_file(Firma="abcde Tindverk", ForInst="zz", TestModus="[CR][255", SysExt="x" * 5000,
                                       ExeKatalog="")},
     b"C:\\Suite\\Orvel.ini"),
]


def group_startup(h):
    for index, (name, hklm, hkcu, files, shown) in enumerate(STARTUP_CASES):
        print("case: " + name)
        h.set_registry(hklm=hklm, hkcu=hkcu)
        h.reset_files(files)
        try:
            h.start()
        except CheckFailed as failure:
            h.check_true("the window starts", False, str(failure))
            continue
        h.check("edit box", h.get("text", INI), shown)
        windows = h.visible_windows()
        h.check_true("no box at start", not any(cls == b"#32770" for cls, _ in windows), windows)
        # Closing by the system menu's command and by Alt+F4, in turn.
        h.uia(*(("key", "ALT+F4") if index % 2 else ("close",)))
        h.wait_exit()

    # The last case rewrote the firm name in the setup file, once.
    setup = (h.drive_c / "Suite" / "Orvel.ini").read_bytes()
    h.check_true("firm name rewritten", b"Firma=Tindel Industri AS" in setup, setup[:200])
    # A start with no key anywhere creates it, without values, under HKCU only.
    h.set_registry(hklm=None, hkcu=None)
    h.reset_files({})
    h.start()
    h.uia("close")
    h.wait_exit()
    h.check("HKCU key created without values", h.reg_query(HKCU), {})
    h.check("HKLM key not created", h.reg_query(HKLM), None)


# --- group: the four commands -------------------------------------------------

def check_roots(h, what, hklm, hkcu):
    h.check(what + ": HKLM INI-Fil", h.ini_fil(HKLM), hklm)
    h.check(what + ": HKCU INI-Fil", h.ini_fil(HKCU), hkcu)


def check_box(h, what, caption, text, icon, shot=None):
    reply = h.get("box")
    parts = reply.split(b"|")
    h.check(what + ": box", parts, [caption, text, icon, b"owned"])
    if shot and len(parts) == 4:
        h.shot("box", shot)
    if len(parts) == 4:
        h.uia("box-ok")


def check_offered(h, what, path):
    """The Open dialog offers the path: Wine shows the folder in "Look in" and
    the file name alone, Windows may show the whole path."""
    parts = h.get("dialog").split(b"|")
    folder, name = path.rsplit(b"\\", 1)
    offered = len(parts) == 5 and (parts[1] == path or
                                   (parts[1] == name and parts[3] == folder.rsplit(b"\\", 1)[-1]))
    h.check_true(what + ": the dialog offers " + path.decode("cp1252"), offered, parts)


def group_commands(h):
    h.reg_delete(HKLM, "64")
    h.set_registry(hklm=None, hkcu={"INI-Fil": "C:\\Suite\\Klasse.ini"})
    h.reset_files({"C:\\Suite\\Klasse.ini": ini_file(), "C:\\Lab\\Lab.ini": ini_file(),
                   "C:\\Lab\\Annen.ini": ini_file()})
    h.start()

    # Information: the box, and a picture button leaves the focus where it was.
    h.uia("click", INI)
    h.uia("click", INFO)
    check_box(h, "information", b"Informasjon", INFO_TEXT, b"information", shot="information-box")
    h.check("focus after the information box", h.get("focus"), b"107")
    check_roots(h, "after information", None, "C:\\Suite\\Klasse.ini")

    # A relative path typed into INI is tested and saved as typed.
    h.uia("set-text", INI, quote("Klasse.ini"))
    h.uia("click", LAGRE)
    h.check_no_box("save of a relative path", 500)
    check_roots(h, "relative path", "Klasse.ini", "Klasse.ini")
    h.check("value type", (h.reg_query(HKLM) or {}).get("INI-Fil", ("?",))[0], "REG_SZ")
    h.check("nothing in the 64-bit view", h.reg_query(HKLM, view="64"), None)

    # Browse to an existing file: shown, saved under both roots, no box.
    h.uia("click", BROWSE)
    parts = h.get("dialog").split(b"|")
    h.check("Open dialog: file name, filter, owner", [parts[i] for i in (1, 2, 4)] if len(parts) == 5 else parts,
            [b"Orvel.INI", b"Oppsetsfiler (*.INI)", b"owned"])
    # Centred across the screen, a third of the free height above it.
    left, top, width, height = (int(x) for x in h.uia("dialog-rect").split())
    sw, sh = (int(x) for x in h.uia("screen-size").split())
    wl, wt, ww, wh = (int(x) for x in h.uia("work-area").split())
    h.check_true("Open dialog centred across", abs(left - (sw - width) // 2) <= 1 or
                 abs(left - wl - (ww - width) // 2) <= 1, (left, width, sw))
    h.check_true("Open dialog a third down", abs(top - (sh - height) // 3) <= 1 or
                 abs(top - wt - (wh - height) // 3) <= 1, (top, height, sh))
    h.shot("dialog", "open-dialog")
    h.uia("dialog-type", quote("C:\\Lab\\Lab.ini"))
    h.uia("dialog-ok")
    h.check("edit box after browsing", h.get("text", INI), b"C:\\Lab\\Lab.ini")
    h.check_no_box("browse to an existing file", 500)
    check_roots(h, "browse", "C:\\Lab\\Lab.ini", "C:\\Lab\\Lab.ini")

    # A missing name without extension: the dialog adds .INI, the save refuses.
    h.uia("click", BROWSE)
    check_offered(h, "second browse", b"C:\\Lab\\Lab.ini")
    h.uia("dialog-type", quote("C:\\Lab\\Ny"))
    h.uia("dialog-ok")
    h.check("edit box after a missing name", h.get("text", INI), b"C:\\Lab\\Ny.INI")
    check_box(h, "missing file", b"Lagre", b'Filen "C:\\Lab\\Ny.INI" eksisterer ikke', b"error",
              shot="missing-file-box")
    check_roots(h, "missing file", "C:\\Lab\\Lab.ini", "C:\\Lab\\Lab.ini")
    h.uia("click", BROWSE)
    check_offered(h, "browse after a missing name", b"C:\\Lab\\Ny.INI")
    h.uia("dialog-cancel")
    h.check_no_box("cancelled browse")
    h.check("edit box after a cancelled browse", h.get("text", INI), b"C:\\Lab\\Ny.INI")

    # Enter in the edit box starts nothing; Enter on the focused Lagre saves.
    h.uia("click", INI)
    h.uia("key", "RETURN")
    h.check_no_box("Enter in the edit box")
    h.uia("key", "TAB")
    h.check("Tab from INI", h.get("focus"), b"105")
    h.uia("key", "RETURN")
    check_box(h, "Enter on Lagre", b"Lagre", b'Filen "C:\\Lab\\Ny.INI" eksisterer ikke', b"error")

    # A folder and an empty path do not exist as files.
    for path in (b"C:\\Lab", b""):
        h.uia("set-text", INI, quote(path))
        h.uia("click", LAGRE)
        check_box(h, "save of %r" % path, b"Lagre", b'Filen "' + path + b'" eksisterer ikke', b"error")
    check_roots(h, "refused saves", "C:\\Lab\\Lab.ini", "C:\\Lab\\Lab.ini")

    # Avslutt with an unsaved change ends the program and saves nothing.
    h.uia("set-text", INI, quote("C:\\Suite\\Klasse.ini"))
    h.uia("click", AVSLUTT)
    h.wait_exit()
    check_roots(h, "Avslutt", "C:\\Lab\\Lab.ini", "C:\\Lab\\Lab.ini")

    # The round trip: the next start shows the saved choice, and another
    # program of the suite takes it as its setup file.
    h.start()
    h.check("edit box at the next start", h.get("text", INI), b"C:\\Lab\\Lab.ini")
    if h.suite_program:
        h.check("another program's AktivIniFil", h.suite_program_sees(), "C:\\Lab\\Lab.ini")
    h.uia("set-text", INI, quote("C:\\Suite\\Klasse.ini"))
    h.uia("close-click")
    h.wait_exit()
    check_roots(h, "title-bar close", "C:\\Lab\\Lab.ini", "C:\\Lab\\Lab.ini")

    # Refused keys, for real: an access list that only lets everyone read.
    h.set_registry(hklm={"INI-Fil": "C:\\Lab\\Lab.ini"}, hkcu=None)
    try:
        h.uia("lock-key", "HKLM")
        h.start()
        h.check("edit box with a read-only HKLM key", h.get("text", INI), b"C:\\Lab\\Lab.ini")
        h.uia("set-text", INI, quote("C:\\Suite\\Klasse.ini"))
        h.uia("click", LAGRE)
        h.check_no_box("HKLM refused", 500)
        check_roots(h, "HKLM refused", "C:\\Lab\\Lab.ini", "C:\\Suite\\Klasse.ini")

        h.uia("unlock-key", "HKLM")
        h.uia("lock-key", "HKCU")
        h.uia("set-text", INI, quote("C:\\Lab\\Annen.ini"))
        h.uia("click", LAGRE)
        check_box(h, "HKCU refused", b"Oppdatere registry", REFUSED_TEXT, b"none", shot="registry-refused-box")
        check_roots(h, "HKCU refused", "C:\\Lab\\Annen.ini", "C:\\Suite\\Klasse.ini")
        h.uia("close")
        h.wait_exit()
    finally:
        h.stop()
        h.uia("unlock-key", "HKLM", expect_ok=None)
        h.uia("unlock-key", "HKCU", expect_ok=None)
        h.set_registry(hklm=None, hkcu=None)


GROUPS = {"window": group_window, "startup": group_startup, "commands": group_commands, "dpi": group_dpi,
          "wm": None}
SKIPPED = 77  # CTest's SKIP_RETURN_CODE for the end-to-end tests


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--uia", required=True)
    parser.add_argument("--display-dir", help="where tools/xvfb keeps the display of the end-to-end tests")
    parser.add_argument("--suite-program", help="a program that links Util and prints AktivIniFil")
    parser.add_argument("group", choices=sorted(GROUPS))
    args = parser.parse_args()

    wm = None
    if args.group == "wm":
        missing = [tool for tool in WindowManager.TOOLS if not shutil.which(tool)]
        if missing:
            print("skipped: %s not installed (tools/install-deps installs them)" % ", ".join(missing))
            return SKIPPED
        wm = WindowManager(args.build)
        args.display_dir = str(wm.dir)
    elif not os.environ.get("DISPLAY") and not Path(args.display_dir or args.build, "xvfb.display").exists() \
            and not Path(args.build, "xvfb.display").exists():
        print("no display: start one with tools/xvfb start %s" % args.build)
        return 1
    started = time.time()
    h = Harness(args.build, args.exe, args.uia, args.suite_program, args.display_dir)
    try:
        if wm:
            wm.start()
            h.env["DISPLAY"] = wm.env["DISPLAY"]
        h.prepare_prefix()
        if wm:
            use_desktop_without_frame(h)
        h.start_uia()
        if wm:
            group_wm(h, wm)
        else:
            GROUPS[args.group](h)
    except CheckFailed as failure:
        h.failures.append(str(failure))
        print("  FAIL " + str(failure))
    except Exception:  # a fault of the test itself: report it as a failure
        h.failures.append(traceback.format_exc())
        print(traceback.format_exc())
    finally:
        h.close()
        if wm:
            h.prepare_prefix()  # the other groups' virtual desktop again
            wm.stop()
    print("%s: %d failure(s) in %.1f s" % (args.group, len(h.failures), time.time() - started))
    return 1 if h.failures else 0

if __name__ == "__main__":
    sys.exit(main())
