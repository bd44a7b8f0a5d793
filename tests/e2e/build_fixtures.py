"""The build's programs, as fixtures for the end-to-end and the installer's
tests: each from its command-line option, else from its place in the build
folder (--build). Each conftest.py defines the options and imports these."""

from pathlib import Path

import pytest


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
