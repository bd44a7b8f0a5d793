"""OrvelUtil.dll from programs that are not built as the DLL is: one built for
MSVC's ABI by clang and lld-link without a C runtime (MsvcClient.c), one that
loads the DLL itself and calls through pointers (DynamicClient.c). Each runs
once, in a program folder of its own with the DLL beside it; the user's
Software\\Orvel names the setup file.

Texts are str of one character a byte (Windows-1252: \\xe5 is a-ring).
"""

import shutil
import struct

import pytest

from conftest import Client, given

FOLDER = "DllAbi"
SETUP_FILE = "C:\\%s\\Klasse.ini" % FOLDER
# TestModus=ja: read as false, which the setup-file check finds on line 6.
CONTENT = ("[Program]\r\nNavn=Lyng\xe5s\r\nTall=$1F\r\nSann=true\r\nVisuell=a[CR][lf]b[0]c\xe6\r\n"
           "TestModus=ja\r\n")
TESTMODUS_FINDING = ("6|1|18|TestModus=\"ja\" leses som FALSE: bare TRUE og 1 er sant. "
                     "Skriv TRUE eller FALSE (eller 1 eller 0).|ja|FALSE")


@pytest.fixture(scope="module")
def folder(wine, suite_key_aside):
    suite_key_aside.set(hklm=None, hkcu={"INI-Fil": "Klasse.ini"})
    path = wine.drive_c / FOLDER
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir()
    yield path
    shutil.rmtree(path, ignore_errors=True)


def x86(dll):
    """Whether the DLL is a 32-bit one: its PE header's machine is i386."""
    data = dll.read_bytes()
    pe, = struct.unpack_from("<I", data, 0x3C)
    return struct.unpack_from("<H", data, pe + 4)[0] == 0x14C


def run(wine, folder, exe, dll, name):
    """Runs the program as Demo.exe in its own folder on a fresh setup file."""
    (folder / "Klasse.ini").write_bytes(CONTENT.encode("latin-1"))
    program = Client(wine, exe, dll, folder / name, "Demo.exe")
    # The setup file lies in the program folder, where the bare name points.
    (folder / name / "Klasse.ini").write_bytes(CONTENT.encode("latin-1"))
    return program.run(timeout=400)


def test_msvc_abi_client(request, wine, folder, dll):
    rc, lines = run(wine, folder, given(request, "--msvc-client"), dll, "msvc")
    aktiv = "C:\\%s\\msvc\\Klasse.ini" % FOLDER
    assert lines == [
        "Version=1004001",
        "LoadSuiteSettings=1",
        "AktivIniFil=%d:%s" % (len(aktiv), aktiv),
        "Firma=6:VELDRA",
        "TestModus=0",
        "ForInst=0",
        "ReadSetupString=6:Lyng\xe5s",
        "ReadSetupUpper=7:A\r\nB\x00C\xc6",
        "ReadSetupInt=31",
        "ReadSetupBool=1",
        "finding=" + TESTMODUS_FINDING,
        "CheckSetupFile=3",
        "findings=1",
        "WriteSetupString=1",
        "ReadProfileString=6:msvc \xe6",
        "TextToInt=1",
        "TextToInt.value=-1",
        "TextToInt.bad=0",
        "TextToInt.unchanged=-1",
        "CharToVisual=4:[CR]",
        "ParseVisualToken=1",
        "ParseVisualToken.byte=255",
        "DecodeVisual=5:a\x00b\x00\r",
        "notice=Feil med visuell string|x[XX]y",
        "DecodeVisual.bad=2:xy",
        "notices=1",
    ]
    assert rc == 0


def test_dynamic_client(request, wine, folder, dll):
    rc, lines = run(wine, folder, given(request, "--dynamic-client"), dll, "dynamic")
    aktiv = "C:\\%s\\dynamic\\Klasse.ini" % FOLDER
    stack = ["stack=checked"] if x86(dll) else []
    assert lines == [
        "exports=23",
        "Version=1004001",
        "AktivIniFil=" + aktiv,
        "sum=%d" % (200 * (31 + 1 + 1)),
        "ReadSetupString=Lyng\xe5s",
        "WriteSetupString=1",
        "ReadProfileString=dynamisk",
        "DecodeVisual=2:ab notices=1",
        "CheckSetupFile=3 findings=1",
    ] + stack
    assert rc == 0
