"""Fixtures of the end-to-end tests: the real INI_Fil.exe in a Wine desktop on Xvfb.

CTest runs one test module per group, e.g.

    pytest-3 tests/e2e/test_window.py --build=build/windows --display-dir=build/windows/e2e-display

(the module first: pytest looks for this file, which defines the options,
beside the first paths on its command line).

The paths of the program, of uia and of the suite program default to their
places in the build folder. Pictures go to BUILD/screenshots/.
"""

import os
from pathlib import Path

import pytest

from build_fixtures import SKIPPED, option_path, pytest_sessionfinish, build, exe, uia_exe  # noqa: F401 (fixtures)
from helpers import LABEL, Folders, Program, Registry, Uia, Wine, quote

def pytest_addoption(parser):
    group = parser.getgroup("e2e", "end-to-end tests under Wine")
    group.addoption("--build", default=str(Path(__file__).resolve().parents[2] / "build" / "windows"),
                    help="the windows preset's build folder (default: build/windows)")
    group.addoption("--exe", help="INI_Fil.exe (default: BUILD/app/INI_Fil.exe)")
    group.addoption("--uia", help="uia.exe (default: BUILD/tests/e2e/uia.exe)")
    group.addoption("--suite-program", help="a program that links Util and prints AktivIniFil "
                                            "(default: BUILD/tests/e2e/SuiteProgram.exe)")
    group.addoption("--com", help="INI_Fil.com, the console program (default: beside --exe)")
    group.addoption("--probe", help="the start-up probe, which prints what Util's start-up gives "
                                    "(default: BUILD/tests/win32/StartupProbe.exe)")
    group.addoption("--display-dir", help="where tools/xvfb keeps the display of the end-to-end tests "
                                          "(default: BUILD, the Wine tests' shared display)")


@pytest.fixture(scope="session")
def suite_program(request, build):
    path = option_path(request, "--suite-program", build / "tests" / "e2e" / "SuiteProgram.exe")
    return path if path.exists() else None


@pytest.fixture(scope="session")
def com(request, exe):
    return option_path(request, "--com", exe.with_suffix(".com"))


@pytest.fixture(scope="session")
def probe(request, build):
    return option_path(request, "--probe", build / "tests" / "win32" / "StartupProbe.exe")


@pytest.fixture(scope="session")
def shots(build):
    folder = build / "screenshots"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


@pytest.fixture(scope="module")
def display(request, build):
    """The X display: the end-to-end tests' own when tools/xvfb started it,
    else the Wine tests' shared one, else $DISPLAY."""
    for folder in (request.config.getoption("--display-dir"), build):
        if folder and (Path(folder) / "xvfb.display").exists():
            return (Path(folder) / "xvfb.display").read_text().strip()
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"]
    pytest.fail("no display: start one with tools/xvfb start %s" % build)


@pytest.fixture(scope="module")
def wine(build, display):
    return Wine(os.environ.get("WINE_TEST_PREFIX", build / "wineprefix"), display)


@pytest.fixture(scope="module")
def desktop():
    """The Wine desktop that the program and uia share: the virtual desktop "e2e"."""
    return "e2e"


@pytest.fixture(scope="module")
def registry(wine, desktop):
    """The prefix made, the program and uia on the desktop; afterwards the
    other modules' virtual desktop again."""
    wine.ensure_prefix()
    registry = Registry(wine)
    registry.use_desktop(desktop)
    yield registry
    if desktop != "e2e":
        registry.use_desktop("e2e")


@pytest.fixture(scope="module")
def folders(wine, exe, suite_program):
    return Folders(wine.drive_c, exe, suite_program)


@pytest.fixture(scope="module")
def uia(wine, registry, uia_exe, shots):
    """`uia serve`, alive for the whole module. While it runs, so does the
    prefix's wineserver, which alone holds what Wine keeps in memory only: a
    key's access list (uia lock-key) is lost when the server ends, so a
    lock that a test needs is set through this client."""
    client = Uia(wine, uia_exe, shots)
    yield client
    client.close()


@pytest.fixture(scope="module")
def program(wine, uia):
    program = Program(wine, uia)
    yield program
    program.stop()


@pytest.fixture(scope="module")
def label_width(uia):
    """The width of the label's text in the window's font at 96 pixels per inch."""
    return uia.numbers("extent", quote("MS Sans Serif"), "-11", quote(LABEL))[0]
