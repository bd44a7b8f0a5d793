"""INI_Fil.com, the console twin of the tool, in the suite folder C:\\Suite:
show against the C++ start-up of the same program (the probe), set and clear
with their exit codes, refused keys through real access lists, and the text
in the console's code page."""

import re
import shlex
import shutil
import subprocess
import pytest

from helpers import HKCU, HKLM, TOOLS, ini_file

LAB = "C:\\Lab\\Lab.ini"
COM = "C:\\Suite\\INI_Fil.com"
NAMES = ["AktivIniFil", "ToolsIniFil", "ExeKatalog", "DataKatalog", "TestModus", "SysExt", "ForInst", "Firma"]


@pytest.fixture(scope="module")
def suite(registry, folders, com, probe):
    """Puts the console program beside the exe in C:\\Suite after each reset."""
    def reset(files):
        folders.reset(files)
        shutil.copy2(com, folders.path(COM))
    return reset


def run(wine, *args):
    """INI_Fil.com with the arguments: (exit code, stdout, stderr), the
    streams redirected to files, so in the code page of a console (Wine's
    OEM one, 437, where the process has none)."""
    code, out = wine.run(COM, *args)
    return code, out.decode("cp437"), wine.last_error.decode("cp437")


def values(text):
    """The Name=Value lines before the first empty line."""
    lines = text.split("\r\n")
    return dict(line.split("=", 1) for line in lines[:lines.index("")])


def snapshot(registry, folders):
    """Software\\Orvel under both roots in both views, and every setup file's bytes."""
    keys = {(root, view): registry.query(root, view) for root in (HKLM, HKCU) for view in ("32", "64")}
    files = {path: path.read_bytes() for folder in ("Suite", "Lab", "Orvel")
             for path in sorted((folders.drive_c / folder).rglob("*")) if path.is_file()}
    return keys, files


def start_up_of(wine, folders, probe, program):
    """What the C++ start-up gives the program at that path: the probe, in its place."""
    shutil.copy2(probe, folders.path(program))
    code, out = wine.run(program)
    assert code == 0, wine.last_error
    return dict(line.split("=", 1) for line in out.decode("cp1252").splitlines() if "=" in line)


SHOW_CASES = [
    # name, HKLM values, HKCU values, files, program given to show (None: the tool), said in the explanation
    ("the user's value only",
     None, {"INI-Fil": LAB}, {LAB: ini_file(SysExt=".lab")}, None,
     'verdien "INI-Fil" under HKEY_CURRENT_USER\\Software\\Orvel'),
    ("the machine key with a value",
     {"INI-Fil": LAB, "DataKatalog": "c:\\data"}, {"INI-Fil": "C:\\Suite\\Klasse.ini"},
     {LAB: ini_file(TestModus="1", ForInst="$20"), "C:\\Suite\\Klasse.ini": ""}, None,
     "finnes og skjuler brukernes egne valg"),
    ("an empty machine key",
     {}, {"INI-Fil": LAB}, {LAB: "", "C:\\Suite\\Orvel.ini": ini_file(ExeKatalog="c:\\x")}, None,
     "gir ingen oppsettsfil for dette programmet (en tom n"),
    ("a program-named value",
     {"Demo": "Demo.ini", "INI-Fil": LAB}, None, {"C:\\Suite\\Demo.ini": ini_file(SysExt=".demo"), LAB: ""},
     "C:\\Suite\\Demo.exe", 'verdien "Demo" under HKEY_LOCAL_MACHINE\\Software\\Orvel'),
    ("no key at all",
     None, None, {"C:\\Suite\\Tools.ini": ""}, None, "oppretter en tom n"),
    ("a setup file with the legacy firm name",
     None, {"INI-Fil": LAB}, {LAB: ini_file(Firma="abcde Tindverk")}, None, '"Tindel Industri AS"'),
]


@pytest.mark.parametrize("hklm, hkcu, files, program, said", [
    pytest.param(*case[1:], id=case[0]) for case in SHOW_CASES
])
def test_show_is_the_start_up_and_changes_nothing(registry, folders, suite, wine, probe,
                                                  hklm, hkcu, files, program, said):
    registry.set(hklm=hklm, hkcu=hkcu)
    suite(files)
    before = snapshot(registry, folders)
    code, out, err = run(wine, "show", *([program] if program else []))
    assert (code, err) == (0, "")
    assert list(values(out)) == NAMES, out
    assert said in out, out
    assert snapshot(registry, folders) == before, "show changed the registry or a setup file"

    assert values(out) == start_up_of(wine, folders, probe, program or "C:\\Suite\\INI_Fil.exe")


def test_show_program_name_and_case(registry, folders, suite, wine):
    """The verb in any letter case; a program given by a relative path counts
    from the current folder, with its own value."""
    registry.set(hklm=None, hkcu={"Demo": "C:\\Lab\\Demo.ini", "INI-Fil": LAB})
    suite({LAB: ""})
    code, out = wine.run("cmd", "/c", "cd /d C:\\Suite & INI_Fil SHOW Demo.exe")
    assert code == 0, wine.last_error
    text = out.decode("cp437")
    assert values(text)["AktivIniFil"] == "C:\\Lab\\Demo.ini", text
    assert "Program: C:\\Suite\\Demo.exe" in text
    assert registry.query(HKCU) == {"Demo": ("REG_SZ", "C:\\Lab\\Demo.ini"), "INI-Fil": ("REG_SZ", LAB)}


VERB_CASES = [
    # name, HKLM before, HKCU before, arguments, exit code, HKLM after, HKCU after (values; None: no key)
    ("set without a switch writes both roots",
     None, None, ["set", LAB], 0, {"INI-Fil": LAB}, {"INI-Fil": LAB}),
    ("set /machine",
     None, {"INI-Fil": "C:\\Suite\\Klasse.ini"}, ["Set", LAB, "/MACHINE"], 0,
     {"INI-Fil": LAB}, {"INI-Fil": "C:\\Suite\\Klasse.ini"}),
    ("set /user",
     {"INI-Fil": "C:\\Suite\\Klasse.ini"}, None, ["set", "/user", LAB], 0,
     {"INI-Fil": "C:\\Suite\\Klasse.ini"}, {"INI-Fil": LAB}),
    ("set of a missing file writes nothing",
     None, None, ["set", "C:\\Lab\\Borte.ini"], 2, None, None),
    ("set of a folder writes nothing",
     None, None, ["set", "C:\\Lab", "/user"], 2, None, None),
    ("set with both switches",
     None, None, ["set", LAB, "/machine", "/user"], 1, None, None),
    ("clear /machine removes the key with its only value",
     {"INI-Fil": LAB}, {"INI-Fil": LAB}, ["clear", "/machine"], 0, None, {"INI-Fil": LAB}),
    ("clear /machine removes an empty key",
     {}, None, ["CLEAR", "/Machine"], 0, None, None),
    ("clear /machine keeps a key with another value",
     {"INI-Fil": LAB, "ExeKatalog": "C:\\Exe"}, None, ["clear", "/machine"], 0, {"ExeKatalog": "C:\\Exe"}, None),
    ("clear /user keeps the key and the machine's value",
     {"INI-Fil": LAB}, {"INI-Fil": LAB}, ["clear", "/user"], 0, {"INI-Fil": LAB}, {}),
    ("clear without a switch",
     {"INI-Fil": LAB}, None, ["clear"], 1, {"INI-Fil": LAB}, None),
    ("an unknown verb",
     None, None, ["vis"], 1, None, None),
]


@pytest.mark.parametrize("hklm, hkcu, args, exit_code, hklm_after, hkcu_after", [
    pytest.param(*case[1:], id=case[0]) for case in VERB_CASES
])
def test_set_and_clear(registry, folders, suite, wine, hklm, hkcu, args, exit_code, hklm_after, hkcu_after):
    registry.set(hklm=hklm, hkcu=hkcu)
    suite({LAB: ini_file(), "C:\\Lab\\x.txt": ""})
    code, out, err = run(wine, *args)
    assert code == exit_code, (out, err)
    as_values = {root: None if after is None else {name: ("REG_SZ", data) for name, data in after.items()}
                 for root, after in ((HKLM, hklm_after), (HKCU, hkcu_after))}
    assert registry.query(HKLM) == as_values[HKLM]
    assert registry.query(HKCU) == as_values[HKCU]
    assert registry.query(HKLM, view="64") is None, "nothing in the 64-bit view"
    if exit_code == 1:
        assert "INI_Fil show [PROGRAM]" in err, "the usage on stderr"
    if exit_code == 2:
        assert 'eksisterer ikke' in err
    if "ExeKatalog" in (hklm or {}):
        assert "skjuler fortsatt brukernes egne valg" in err


@pytest.fixture
def locked(registry, uia):
    """Access lists on Software\\Orvel that let everyone read it only
    (uia lock-key); both lifted afterwards.

    Set through the module's long-lived `uia serve`, never a uia of its own:
    Wine keeps a key's access list in the wineserver's memory only (its
    registry files store none), and the wineserver ends a few seconds after
    its last program. Between a one-shot lock and the program under test it
    could end, and the key came back from the file unlocked. uia serve keeps
    it running for as long as the lock must hold."""
    def lock(root):
        uia("lock-key", root)
    yield lock
    for root in ("HKLM", "HKCU"):
        uia("unlock-key", root, expect_ok=None)
    registry.set(hklm=None, hkcu=None)


REFUSED_CASES = [
    # name, locked root, arguments, exit code, INI-Fil under HKLM and HKCU afterwards
    ("set /machine", "HKLM", ["set", LAB, "/machine"], 5, ("C:\\Old.ini", "C:\\Old.ini")),
    ("set without a switch passes over the machine", "HKLM", ["set", LAB], 0, ("C:\\Old.ini", LAB)),
    ("clear /machine", "HKLM", ["clear", "/machine"], 5, ("C:\\Old.ini", "C:\\Old.ini")),
    ("set /user", "HKCU", ["set", LAB, "/user"], 5, ("C:\\Old.ini", "C:\\Old.ini")),
    ("set without a switch: the user's refusal counts", "HKCU", ["set", LAB], 5, (LAB, "C:\\Old.ini")),
    ("clear /user", "HKCU", ["clear", "/user"], 5, ("C:\\Old.ini", "C:\\Old.ini")),
]


@pytest.mark.parametrize("root, args, exit_code, after", [pytest.param(*case[1:], id=case[0])
                                                         for case in REFUSED_CASES])
def test_refused_keys(registry, folders, suite, wine, locked, root, args, exit_code, after):
    registry.set(hklm={"INI-Fil": "C:\\Old.ini"}, hkcu={"INI-Fil": "C:\\Old.ini"})
    suite({LAB: ini_file()})
    locked(root)
    code, out, err = run(wine, *args)
    assert code == exit_code, (out, err)
    assert registry.roots() == after
    if exit_code == 5:
        assert "Adgangen til \u00e5 oppdatere registry er sperret" in err, err


def in_console(wine, command):
    """Runs a cmd command line on a console of its own (a pseudo-terminal,
    so that chcp takes effect): gives what the console showed, as text."""
    line = shlex.join([str(TOOLS / "wine"), "cmd", "/c", command])
    proc = subprocess.run(["script", "-qec", line, "/dev/null"], env=wine.env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    # Without the terminal's control sequences that Wine's console writes.
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", proc.stdout.decode("utf-8", errors="replace"))


def test_letters_outside_ascii_in_cmd_and_redirected(registry, folders, suite, wine, probe):
    """A path with \u00e6\u00f8\u00e5 set from cmd and read back through show redirected
    into a file: that file holds it in the console's code page (850 here),
    byte for byte; the registry holds it in Windows-1252, as the suite reads it.
    To the console itself the text goes whole, through the wide calls."""
    path = "C:\\Klasserom\\\u00d8konomi_\u00e6r_\u00e5r.ini"
    registry.set(hklm=None, hkcu=None)
    suite({path: ini_file(), "C:\\Suite\\Orvel.ini": ini_file()})
    out_file = folders.path("C:\\Suite\\out.txt")
    shown = in_console(wine, "chcp 850 >nul & %s set %s /user & %s show > C:\\Suite\\out.txt & %s show"
                       % (COM, path, COM, COM))
    written = out_file.read_bytes()
    assert written.startswith(("AktivIniFil=%s\r\n" % path).encode("cp850")), written[:80]
    assert "AktivIniFil=" + path in shown, shown
    assert start_up_of(wine, folders, probe, "C:\\Suite\\INI_Fil.exe")["AktivIniFil"] == path


def test_a_letter_outside_the_ansi_code_page_is_refused(registry, folders, suite, wine):
    registry.set(hklm=None, hkcu=None)
    suite({LAB: ini_file()})
    code, out, err = run(wine, "set", "C:\\Lab\\\u03a9mega.ini", "/user")
    assert code == 1, (out, err)
    assert "1252" in err, err
    assert registry.query(HKCU) is None, "nothing written"


def test_no_arguments_open_the_window(registry, folders, suite, wine, uia):
    """Typed without a verb, INI_Fil opens the window of INI_Fil.exe beside it."""
    registry.set(hklm=None, hkcu={"INI-Fil": LAB})
    suite({LAB: ini_file()})
    # The exe starts on the desktop of the program that starts it: the console
    # program on uia's desktop, so that uia finds the window.
    registry.import_lines(["REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\INI_Fil.com\\Explorer]",
                           '"Desktop"="e2e"'], view=None)
    code, out, err = run(wine)
    assert (code, out, err) == (0, "", "")
    assert uia("wait-window", "TINIForm", "20000")
    uia("close")
    uia("wait-exit", "10000", expect_ok=None)
