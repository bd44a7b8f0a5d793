"""Fixtures of the DLL's tests under Wine: those of the end-to-end tests
(tests/e2e/conftest.py: Wine, the registry, the program and uia), the DLL's
programs from the command line, and Software\\Orvel set aside for the
session and put back afterwards.

CTest runs each module, e.g.

    pytest-3 tests/dll/test_c_client.py --build=build/windows --dll=... --c-client=...
"""

import importlib.util
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

E2E = Path(__file__).resolve().parents[1] / "e2e"
sys.path.insert(0, str(E2E))

import helpers  # noqa: E402
from helpers import TOOLS  # noqa: E402

_spec = importlib.util.spec_from_file_location("e2e_conftest", E2E / "conftest.py")
e2e = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(e2e)

# The end-to-end tests' fixtures, as this folder's own.
build, exe, uia_exe, suite_program, shots = e2e.build, e2e.exe, e2e.uia_exe, e2e.suite_program, e2e.shots
display, wine, desktop, registry, folders = e2e.display, e2e.wine, e2e.desktop, e2e.registry, e2e.folders
uia, program = e2e.uia, e2e.program

# Ends the reason of a test that leaves its 32-bit part out.
X86_FIRST = "build the preset windows-x86 first"


def pytest_sessionfinish(session, exitstatus):
    """As the end-to-end tests' (all skipped: SKIPPED); besides, a run that
    passed but left a 32-bit part out for want of the 32-bit build ends with
    SKIPPED too, so that CTest shows the test as skipped, not passed."""
    e2e.pytest_sessionfinish(session, exitstatus)
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None or session.exitstatus != pytest.ExitCode.OK:
        return
    if any(X86_FIRST in str(report.longrepr) for report in reporter.stats.get("skipped", [])):
        session.exitstatus = e2e.SKIPPED


def x86_missing(*paths):
    """Why a test's 32-bit part cannot run: the 32-bit build's files that
    are missing, or None when all are there."""
    missing = [str(path) for path in paths if not path.exists()]
    return "the 32-bit build has no %s: %s" % (" or ".join(missing), X86_FIRST) if missing else None


def pytest_addoption(parser):
    # The end-to-end options, --probe (StartupProbe.exe: the start-up in C++) among them.
    e2e.pytest_addoption(parser)
    group = parser.getgroup("dll", "OrvelUtil.dll under Wine")
    group.addoption("--dll", help="OrvelUtil.dll of this build")
    group.addoption("--c-client", help="the C client of this build (CClient.c)")
    group.addoption("--msvc-client", help="the client built for MSVC's ABI (MsvcClient.c)")
    group.addoption("--dynamic-client", help="the client that loads the DLL itself (DynamicClient.c)")
    group.addoption("--pascal-client64", help="PascalClient.exe for win64, built by Free Pascal")
    group.addoption("--pascal-client32", help="PascalClient.exe for win32, built by Free Pascal")
    group.addoption("--kit-text", help="OrvelUtil.txt of this build, whose examples are compiled")
    group.addoption("--fpc", help="Free Pascal's Windows units and ppc386 (tools/fpc-windows)")
    group.addoption("--x86-build", help="the 32-bit build's folder (build/windows-x86), for its DLL and C client")


def given(request, name):
    value = request.config.getoption(name)
    if not value:
        pytest.fail("%s is not given" % name)
    return Path(value).resolve()


@pytest.fixture(scope="session")
def dll(request):
    return given(request, "--dll")


@pytest.fixture(scope="session")
def x86_build(request):
    value = request.config.getoption("--x86-build")
    return Path(value).resolve() if value else None


@pytest.fixture(scope="module")
def polish_pc(wine, build):
    """The same prefix as a Polish PC (ANSI code page 1250)."""
    return helpers.polish_pc(wine, build / "dll-locales")


@pytest.fixture(scope="module")
def suite_key_aside(wine, registry):
    """Software\\Orvel under both roots (32-bit view) as it was before the
    module, put back afterwards: exported to files, then imported again."""
    folder = Path(tempfile.mkdtemp(prefix="orvel-key-"))
    try:
        saved = registry.set_aside(folder)
        yield registry
        registry.put_back(folder, saved)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def escape(value):
    """A client's argument (bytes, or a str of one character a byte): every
    byte outside printable ASCII, and the backslash, as \\xHH."""
    if isinstance(value, str):
        value = value.encode("latin-1")
    return "".join(chr(b) if 0x20 <= b < 0x7F and b != 0x5C else "\\x%02X" % b for b in value)


def unescape(line):
    """A client's output line (bytes, each byte outside printable ASCII as
    \\xHH) as a str of the bytes it stands for, one character a byte."""
    return re.sub(rb"\\x([0-9A-Fa-f]{2})", lambda m: bytes([int(m.group(1), 16)]), line).decode("latin-1")


class Client:
    """One of the DLL's programs in a program folder of the prefix's drive
    C:, with OrvelUtil.dll beside it, under the name of a suite program."""

    def __init__(self, wine, exe, dll, folder, name):
        self.wine = wine
        self.folder = Path(folder)
        self.path = "C:\\" + str(self.folder.relative_to(wine.drive_c)).replace("/", "\\") + "\\" + name
        self.folder.mkdir(parents=True, exist_ok=True)
        shutil.copy2(exe, self.folder / name)
        if dll:
            shutil.copy2(dll, self.folder / "OrvelUtil.dll")

    def run(self, *arguments, timeout=120):
        """(exit code, output lines unescaped); the time it took goes to the
        log. A program that does not end in time is ended, and the test fails
        with what it had printed."""
        started = time.monotonic()
        with tempfile.TemporaryFile() as out:
            process = subprocess.Popen([str(TOOLS / "wine"), self.path, *(escape(a) for a in arguments)],
                                       stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                                       env=self.wine.env)
            try:
                rc = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                rc = None
            out.seek(0)
            lines = [unescape(line.rstrip(b"\r")) for line in out.read().split(b"\n") if line.rstrip(b"\r")]
        print("%s: %.1f s, exit code %s" % (self.path, time.monotonic() - started, rc))
        if rc is None:
            pytest.fail("%s did not end within %d s; it printed:\n%s" % (self.path, timeout, "\n".join(lines)))
        return rc, lines


def units(text):
    """A Unicode text as the clients print it once they convert texts
    (CClient.c's "unicode", PascalClient.pas's "text" lines): each UTF-16
    unit outside printable ASCII, and the backslash, as \\uXXXX."""
    data = text.encode("utf-16-le", "surrogatepass")
    codes = [int.from_bytes(data[at:at + 2], "little") for at in range(0, len(data), 2)]
    return "".join(chr(u) if 0x20 <= u < 0x7F and u != 0x5C else "\\u%04X" % u for u in codes)


GLOBALS = ("AktivIniFil", "ToolsIniFil", "ExeKatalog", "DataKatalog", "TestModus", "SysExt", "ForInst", "Firma")


def globals_of(lines):
    """The eight settings from "Name=value" lines, and the other lines."""
    found, rest = {}, []
    for line in lines:
        name, equals, value = line.partition("=")
        if equals and name in GLOBALS:
            found[name] = value
        else:
            rest.append(line)
    return found, rest
