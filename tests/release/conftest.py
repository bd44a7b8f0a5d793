"""Fixtures of the installer's tests: packages of the build's INI_Fil.exe
and IniFilCheck.dll, made with packaging/make-msi, installed under Wine with msiexec.

    pytest-3 tests/release/test_msi.py --build=build/windows
    pytest-3 tests/release/test_msi.py --build=build/windows-x86 --wine-arch=win32

The program, its icon, the custom action, uia and the version default to their places in the
build folder. The Wine helpers are those of the end-to-end tests. The PC is
64-bit Windows (the tests' WoW64 prefix) or, with --wine-arch=win32, 32-bit
Windows (a 32-bit prefix of the build's own, made once: BUILD/wineprefix-win32).
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "e2e"))
from build_fixtures import option_path, pytest_sessionfinish, build, exe, uia_exe, icon, check_dll  # noqa: E402,F401 (fixtures)
from helpers import Registry, Uia, Wine  # noqa: E402


def pytest_addoption(parser):
    group = parser.getgroup("release", "the installer under Wine")
    group.addoption("--build", default=str(SOURCE / "build" / "windows"),
                    help="the windows preset's build folder (default: build/windows)")
    group.addoption("--exe", help="INI_Fil.exe (default: BUILD/app/INI_Fil.exe)")
    group.addoption("--icon", help="the program's icon (default: BUILD/app/MAINICON.ico)")
    group.addoption("--check-dll", dest="check_dll",
                    help="the installer's custom action (default: BUILD/packaging/customaction/IniFilCheck.dll)")
    group.addoption("--uia", help="uia.exe (default: BUILD/tests/e2e/uia.exe)")
    group.addoption("--product-version", dest="product_version",
                    help="the project's version (default: from BUILD/CMakeCache.txt)")
    group.addoption("--wine-arch", dest="wine_arch", default="win64", choices=("win64", "win32"),
                    help="the PCs the package goes on: win64 (64-bit Windows, the default) or win32")
    group.addoption("--x86-build", dest="x86_build",
                    help="the windows-x86 preset's build folder, for the 32-bit package (test_architectures.py)")


@pytest.fixture(scope="session")
def version(request, build):
    value = request.config.getoption("product_version")
    if not value:
        value = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", (build / "CMakeCache.txt").read_text(),
                          re.M).group(1)
    return value


@pytest.fixture(scope="session")
def work(build):
    """A folder of the tests' own in the build folder, emptied first."""
    folder = build / "release-test"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


@pytest.fixture(scope="session")
def packages(work, exe, icon, check_dll, version):
    """Three packages of the program: the project's version and two higher ones."""
    major, minor, patch = (int(x) for x in version.split("."))
    result = []
    for v in (version, "%d.%d.%d" % (major, minor, patch + 1), "%d.%d.%d" % (major, minor, patch + 2)):
        msi = work / ("INI_Fil-%s.msi" % v)
        subprocess.run([str(SOURCE / "packaging" / "make-msi"), v, str(exe), str(icon), str(check_dll), str(msi)],
                       check=True, stderr=subprocess.DEVNULL)
        result.append((v, msi))
    return result


@pytest.fixture(scope="session")
def display(build):
    """The end-to-end tests' display (their desktop's), else the Wine tests'
    shared one, else $DISPLAY."""
    for folder in (build / "e2e-display", build):
        if (folder / "xvfb.display").exists():
            return (folder / "xvfb.display").read_text().strip()
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"]
    pytest.fail("no display: start one with tools/xvfb start %s" % build)


def wine_in(prefix, display, arch="win64"):
    wine = Wine(prefix, display, arch)
    # No Linux menu entries for the shortcuts: they would go to the user's home.
    wine.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
    wine.ensure_prefix()
    return wine


@pytest.fixture(scope="session")
def wine_arch(request):
    return request.config.getoption("wine_arch")


@pytest.fixture(scope="session")
def wine(build, display, wine_arch):
    """The tests' private prefix: on 32-bit Windows the build's own 32-bit one."""
    if wine_arch == "win32":
        return wine_in(build / "wineprefix-win32", display, "win32")
    return wine_in(os.environ.get("WINE_TEST_PREFIX", build / "wineprefix"), display)


def fresh_prefix(folder, display, arch):
    """A prefix made for this run (a copy of the pristine one); ended afterwards."""
    shutil.rmtree(folder, ignore_errors=True)
    wine = wine_in(folder, display, arch)
    yield wine
    subprocess.run([str(SOURCE / "tools" / "wine-prefix"), "stop", str(wine.prefix)], env=wine.env)


@pytest.fixture(scope="session")
def fresh_wine(work, display, wine_arch):
    """A prefix of the PCs' kind made for this run, under the build folder."""
    yield from fresh_prefix(work / "fresh-prefix", display, wine_arch)


@pytest.fixture(scope="session")
def fresh_wine32(work, display):
    """32-bit Windows, whatever the PCs' kind: a 32-bit prefix made for this run."""
    yield from fresh_prefix(work / "prefix-win32", display, "win32")


@pytest.fixture(scope="session")
def uia(wine, uia_exe, build):
    """uia in the private prefix, on the end-to-end tests' virtual desktop."""
    Registry(wine).use_desktop("e2e")
    client = Uia(wine, uia_exe, build / "screenshots")
    yield client
    client.close()

