"""The build's programs and files, as fixtures for the tests under Wine
(end-to-end, installer, guides): each from its command-line option, else from
its place in the build folder (--build). Each conftest.py defines the options
and imports these, and the rule by which a run of skips alone ends skipped."""

from pathlib import Path

import pytest


# CTest's SKIP_RETURN_CODE for the tests under Wine.
SKIPPED = 77


def pytest_sessionfinish(session, exitstatus):
    """A run in which something was skipped and nothing else happened (the
    window manager or the 32-bit build is missing) ends with SKIPPED, so that
    CTest shows it as skipped. A module skipped as a whole collects no test,
    which pytest gives as 5; without a skip, 5 stays, and fails."""
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None or exitstatus not in (pytest.ExitCode.OK, pytest.ExitCode.NO_TESTS_COLLECTED):
        return
    stats = reporter.stats
    if stats.get("skipped") and not any(stats.get(key) for key in ("passed", "failed", "error", "xpassed")):
        session.exitstatus = SKIPPED


def option_path(request, name, default):
    value = request.config.getoption(name)
    return Path(value).resolve() if value else default


@pytest.fixture(scope="session")
def build(request):
    return Path(request.config.getoption("--build")).resolve()


@pytest.fixture(scope="session")
def exe(request, build):
    return option_path(request, "--exe", build / "app" / "INI_Fil.exe")


@pytest.fixture(scope="session")
def uia_exe(request, build):
    return option_path(request, "--uia", build / "tests" / "e2e" / "uia.exe")


@pytest.fixture(scope="session")
def icon(request, build):
    return option_path(request, "--icon", build / "app" / "MAINICON.ico")


@pytest.fixture(scope="session")
def check_dll(request, build):
    return option_path(request, "--check-dll", build / "packaging" / "customaction" / "IniFilCheck.dll")
