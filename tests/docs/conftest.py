"""Fixtures of the guides' test: the windows build and its programs, the
components installed as a reader unpacks them, and the PCs under Wine on
which the guides' batch lines run. CTest runs

    pytest-3 tests/docs/test_guides.py --build=build/windows [--layer=slow]

The programs default to their places in the build folder.
"""

import re
import sys
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "e2e"))
from build_fixtures import SKIPPED, option_path, build, exe, icon, check_dll  # noqa: E402,F401 (fixtures)

X86_FIRST = "build the preset windows-x86 first"

# What the run leaves out, and why, for the summary at its end: (block, reason).
left_out = []


def pytest_addoption(parser):
    group = parser.getgroup("docs", "the guides' commands")
    group.addoption("--build", default=str(SOURCE / "build" / "windows"),
                    help="the windows preset's build folder (default: build/windows)")
    group.addoption("--x86-build", default=str(SOURCE / "build" / "windows-x86"),
                    help="the windows-x86 preset's build folder, for the win32 SDK and kit")
    group.addoption("--exe", help="INI_Fil.exe (default: BUILD/app/INI_Fil.exe)")
    group.addoption("--suite-program", help="a program of the suite (default: BUILD/tests/e2e/SuiteProgram.exe)")
    group.addoption("--icon", help="the program's icon (default: BUILD/app/MAINICON.ico)")
    group.addoption("--check-dll", dest="check_dll",
                    help="the installer's custom action (default: BUILD/packaging/customaction/IniFilCheck.dll)")
    group.addoption("--layer", choices=("fast", "slow"), default="fast",
                    help="fast: every block but the slow ones (docs_guides); slow: those alone (docs_slow)")


@pytest.fixture(scope="session")
def layer(request):
    return request.config.getoption("--layer")


@pytest.fixture(scope="session")
def x86_build(request):
    return Path(request.config.getoption("--x86-build")).resolve()


@pytest.fixture(scope="session")
def com(exe):
    return exe.with_suffix(".com")


@pytest.fixture(scope="session")
def suite_program(request, build):
    return option_path(request, "--suite-program", build / "tests" / "e2e" / "SuiteProgram.exe")


@pytest.fixture(scope="session")
def version(build):
    return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", (build / "CMakeCache.txt").read_text(), re.M).group(1)


@pytest.fixture(scope="session")
def display(build):
    """The Wine tests' shared display, else $DISPLAY: msiexec and the tool
    want one, though the guides' lines open no window."""
    import os
    if (build / "xvfb.display").exists():
        return (build / "xvfb.display").read_text().strip()
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"]
    pytest.fail("no display: start one with tools/xvfb start %s" % build)


def pytest_terminal_summary(terminalreporter):
    if not left_out:
        return
    terminalreporter.section("blocks not run")
    for block, reason in sorted(set(left_out), key=lambda item: (item[0].guide, item[0].line)):
        terminalreporter.write_line("%s (%s): %s" % (block.name, block.language or "text", reason))


def pytest_sessionfinish(session, exitstatus):
    """A run that passed but left the 32-bit blocks out ends with SKIPPED,
    so that CTest shows it as skipped rather than passed."""
    if exitstatus == pytest.ExitCode.OK and any(X86_FIRST in reason for _, reason in left_out):
        session.exitstatus = SKIPPED
