"""The Pascal unit OrvelUtil.pas under Wine: PascalClient.pas, built by Free
Pascal for win64 and win32, runs once per architecture against that
architecture's OrvelUtil.dll, as a program hosted by another: it names the
program with SetProgramPath before the start-up, and its settings must be
those of the C++ start-up (StartupProbe.exe) run as that program, in that
program's folder. The same run checks the unit's readers, a write read back,
zero bytes, notices and setup-file findings reaching Pascal handlers,
exceptions, and on win32 the stack pointer over many raw calls
(PascalClient.pas prints "ok"/"FAIL" per check).

Texts are str of one character a byte (Windows-1252: \\xe5 is a-ring).
"""

import pytest

from conftest import Client, given, globals_of, x86_missing
from test_c_client import (LAB, SUITE, host_path, ini, place, probe, reader_files, settings,  # noqa: F401 (fixtures)
                           utf8_file)

HOST = "Vert.exe"  # the process's exe, in SUITE: an Excel, a dotnet
PROGRAM = SUITE + "\\Rapport\\Rapport.xlsm"  # the program it hosts
SETUP_FILE = SUITE + "\\Rapport\\Rapport.ini"
OTHER = LAB + "\\Annen.ini"
FILES = dict(reader_files(SETUP_FILE, OTHER), **{
    SUITE + "\\Klasse.ini": ini(Firma="Vert"),  # what the host's own start-up would take
    SUITE + "\\Tools.ini": "",
    SUITE + "\\Rapport\\Tools.ini": "",
})
EXPECTED = settings(SETUP_FILE, tools=SUITE + "\\Rapport\\Tools.ini", exe=SUITE + "\\Rapport\\")


@pytest.fixture(scope="module")
def pascal_clients(request, x86_build):
    """{architecture: (client, DLL)}; win32's with the 32-bit build's DLL, or
    the reason why it cannot run (a str)."""
    if x86_build is None:
        win32 = "no 32-bit build given (--x86-build)"
    else:
        x86_dll = x86_build / "dll" / "OrvelUtil.dll"
        win32 = x86_missing(x86_dll) or (given(request, "--pascal-client32"), x86_dll)
    return {"win64": (given(request, "--pascal-client64"), given(request, "--dll")), "win32": win32}


@pytest.mark.parametrize("arch", ["win64", "win32"])
def test_pascal_unit(arch, wine, suite_key_aside, place, probe, pascal_clients):
    if isinstance(pascal_clients[arch], str):
        pytest.skip(pascal_clients[arch])
    client, dll = pascal_clients[arch]
    suite_key_aside.set(hklm=None, hkcu={"Rapport": "Rapport.ini", "INI-Fil": "Klasse.ini"})

    place(FILES)
    rc, lines = Client(wine, probe, None, host_path(wine, SUITE + "\\Rapport"), "Rapport.exe").run()
    assert rc == 0, lines
    cxx, _ = globals_of(lines)

    place(FILES)
    rc, lines = Client(wine, client, dll, host_path(wine, SUITE), HOST).run(PROGRAM, OTHER, utf8_file(OTHER),
                                                                           timeout=400)
    got, checks = globals_of(lines)
    failed = [line for line in checks if not line.startswith("ok ")]
    assert failed == ["failed=0"], "\n".join(checks)
    assert rc == 0
    assert got == cxx, "the unit's settings are the C++ start-up's for the hosted program"
    assert got == EXPECTED
    if arch == "win32":
        assert any(line.startswith("ok the stack pointer is unchanged") for line in checks)
