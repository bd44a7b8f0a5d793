"""Under Wine on a desktop with a window manager and its task bar (IceWM)
rather than in a virtual desktop: a display of its own. Skipped when the
window manager or its tools are not installed (tools/install-deps installs
them). The tests run in this order on one program."""

import os
import shutil
import subprocess
import time

import pytest

from helpers import CAPTION, TITLE, TOOLS, ini_file, wait_state

REQUIRED = ("Xvfb", "icewm", "wmctrl", "xdotool", "xprop", "xwd", "xwininfo")
_missing = [tool for tool in REQUIRED if not shutil.which(tool)]
if _missing:
    pytest.skip("%s not installed (tools/install-deps installs them)" % ", ".join(_missing), allow_module_level=True)


class WindowManager:
    """A display of our own with a window manager and its task bar (IceWM),
    queried and driven through the EWMH tools a task bar uses."""

    def __init__(self, folder):
        self.dir = folder
        self.process = None
        self.env = None

    def start(self):
        subprocess.run([str(TOOLS / "xvfb"), "start", str(self.dir)], check=True, stdout=subprocess.DEVNULL)
        home = self.dir / "home"  # no settings of the user's
        home.mkdir(parents=True, exist_ok=True)
        self.env = {**os.environ, "DISPLAY": self.display, "HOME": str(home)}
        self.process = subprocess.Popen(["icewm"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=self.env, start_new_session=True)
        deadline = time.time() + 15
        while self.run("wmctrl", "-m") is None:
            if time.time() > deadline:
                raise RuntimeError("the window manager did not start")
            time.sleep(0.2)

    @property
    def display(self):
        return (self.dir / "xvfb.display").read_text().strip()

    def stop(self):
        if self.process:
            self.process.kill()
            self.process.wait(timeout=10)
        subprocess.run([str(TOOLS / "xvfb"), "stop", str(self.dir)], stdout=subprocess.DEVNULL)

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
        ewmh = set(t.strip() for t in out.split(b"=", 1)[-1].split(b",")) if b"_NET_WM_STATE(ATOM)" in out else set()
        return state, ewmh

    def task_buttons(self):
        """How many buttons IceWM's task bar shows: the mapped windows in its
        task pane (IceWM names its own windows; each button is one)."""
        tree = (self.run("xwininfo", "-root", "-tree") or b"").decode("latin-1")
        pane = next((line.split()[0] for line in tree.splitlines() if '"TaskPane"' in line), None)
        if pane is None:
            return None
        children = (self.run("xwininfo", "-children", "-id", pane) or b"").decode("latin-1")
        buttons = [line.split()[0] for line in children.splitlines() if line.strip().startswith("0x")]
        return sum(b"IsViewable" in (self.run("xwininfo", "-id", button) or b"") for button in buttons)

    def shot(self, path):
        """A picture of the whole display."""
        with open(path, "wb") as png:
            xwd = subprocess.Popen(["xwd", "-root", "-silent"], stdout=subprocess.PIPE, env=self.env)
            subprocess.run(["convert", "xwd:-", "png:-"], stdin=xwd.stdout, stdout=png, check=True)
            xwd.wait()


@pytest.fixture(scope="module")
def wm(build):
    manager = WindowManager(build / "e2e-wm-display")
    try:
        manager.start()
        yield manager
    finally:
        manager.stop()


@pytest.fixture(scope="module")
def display(wm):
    return wm.display


@pytest.fixture(scope="module")
def desktop():
    """A desktop of their own that is not a virtual one (no size under
    Explorer\\Desktops): each top-level window is an X window that the window
    manager frames and lists."""
    return "wm"


@pytest.fixture(scope="module")
def listed(wm, registry, folders, program):
    """The program started; the managed windows once both of its are listed."""
    registry.set(hklm=None, hkcu={"INI-Fil": "Klasse.ini"})
    folders.reset({"C:\\Suite\\Klasse.ini": ini_file()})
    program.start()
    deadline = time.time() + 10
    while not {TITLE, CAPTION} <= set(wm.listed()) and time.time() < deadline:
        time.sleep(0.2)
    return wm.listed()


def on_task_bar(wm, xid):
    """Whether a task bar shows the window, by its EWMH states: unless it
    skips the task bar, and IceWM's also when it demands attention (which
    IceWM gives a new window that it did not activate)."""
    states = wm.states(xid)[1]
    return b"_NET_WM_STATE_SKIP_TASKBAR" not in states or b"_NET_WM_STATE_DEMANDS_ATTENTION" in states


def test_listed_with_one_task_bar_entry(wm, listed, shots):
    """The window manager lists the window and the task-bar entry; the task
    bar shows one button, the program title's. So does Windows: a button for
    the unowned application window, none for the form it owns."""
    assert {TITLE, CAPTION} <= set(listed), listed
    # The task bar lays its buttons out once idle: wait until it shows what the states say.
    deadline = time.time() + 10
    while True:
        shown = sorted(title for title, xid in listed.items() if on_task_bar(wm, xid))
        buttons = wm.task_buttons()
        if buttons == len(shown) or time.time() > deadline:
            break
        time.sleep(0.2)
    wm.shot(shots / "wm-desktop.png")
    assert (shown, buttons) == ([TITLE], 1), {title: wm.states(xid) for title, xid in listed.items()}


# Minimised twice, and brought back from the task bar each time: first the
# window itself (its title bar's Minimise button asks the window manager the
# same), then the task-bar entry (a click on the active entry).
ROUNDS = [
    # what is minimised, how, how it comes back (E: the entry, F: the window),
    # pictures when minimised and when back
    ("window", ["xdotool", "windowminimize", "F"], ["wmctrl", "-i", "-a", "E"], "wm-minimised", None),
    ("entry", ["xdotool", "windowminimize", "E"], ["xdotool", "windowactivate", "E"], None, "wm-restored"),
]


@pytest.mark.parametrize("minimise, restore, minimised_shot, restored_shot",
                         [pytest.param(*row[1:], id=row[0]) for row in ROUNDS])
def test_minimise_and_restore_from_the_task_bar(wm, listed, uia, shots, minimise, restore, minimised_shot,
                                                restored_shot):
    assert {TITLE, CAPTION} <= set(listed), listed
    ids = {"E": listed[TITLE], "F": listed[CAPTION]}
    entry, form = ids["E"], ids["F"]
    wm.run(*[ids.get(word, word) for word in minimise])
    assert wait_state(uia, b"hidden iconic") == b"hidden iconic", "window hidden, entry minimised"
    assert wm.states(entry)[0] == b"Iconic", "the entry is iconified"
    assert TITLE in wm.listed(), "the window manager still lists the entry"
    if minimised_shot:
        wm.shot(shots / (minimised_shot + ".png"))
    wm.run(*[ids.get(word, word) for word in restore])
    assert wait_state(uia, b"shown normal") == b"shown normal", "back from the task bar"
    assert wm.states(form)[0] == b"Normal", "the window is mapped again"
    assert uia.get("focus") in (b"105", b"106", b"107"), "a control has the focus"
    if restored_shot:
        wm.shot(shots / (restored_shot + ".png"))


def test_close_from_the_window_manager_ends_the_program(wm, listed, program):
    wm.run("wmctrl", "-i", "-c", listed[CAPTION])
    program.wait_exit()
