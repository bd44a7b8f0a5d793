"""INI_Fil.com, the console twin of the tool, in the suite folder C:\\Suite:
show against the C++ start-up of the same program (the probe), set and clear
with their exit codes, refused keys through real access lists, and the text
in the console's code page."""

import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

import helpers
from helpers import HKCU, HKLM, TOOLS, ini_file

sys.path.insert(0, str(TOOLS.parent / "tests" / "docs"))
import guides  # noqa: E402

LAB = "C:\\Lab\\Lab.ini"
COM = "C:\\Suite\\INI_Fil.com"
NAMES = ["AktivIniFil", "ToolsIniFil", "ExeKatalog", "DataKatalog", "TestModus", "SysExt", "ForInst", "Firma"]

# The case that also runs where 32-bit programs run emulated (each start of
# INI_Fil.com and of the probe costs a minute there, and tools/test keeps to
# its half hour): show against the start-up, once.
EMULATED = {"the machine key with a value"}


def case_param(case):
    """A table's row as a test case: its name first, then its values."""
    return pytest.param(*case[1:], id=case[0], marks=[pytest.mark.emulated] if case[0] in EMULATED else [])


@pytest.fixture(scope="module")
def suite(registry, folders, com, probe):
    """Puts the console program beside the exe in C:\\Suite after each reset."""
    def reset(files):
        folders.reset(files)
        shutil.copy2(com, folders.path(COM))
    return reset


def in_cmd(wine, words, cmd="cmd"):
    """Runs `cmd /c WORDS` on a console of its own (a pseudo-terminal, so that
    chcp takes effect). Each word is one argument, which Wine quotes for the
    command line where it holds a blank. Gives cmd's exit code (that of the
    last command) and what the console showed, as text."""
    line = shlex.join([str(TOOLS / "wine"), cmd, "/c", *words])
    proc = subprocess.run(["script", "-qec", line, "/dev/null"], env=wine.env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    return proc.returncode, re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", proc.stdout.decode("utf-8", errors="replace"))


def encoding(codepage):
    return "utf-8" if codepage == 65001 else "cp%d" % codepage


def run(wine, *args, codepage=850, cwd=None):
    """INI_Fil.com with the arguments: (exit code, stdout, stderr). The
    streams go to files from a console whose code page is `codepage` (chcp;
    850 is Norwegian Windows's), so they are in that code page, as on
    Windows; `cwd` is the current folder. With codepage None it runs without
    a console: in Wine's OEM code page (437 in the tests' locale)."""
    if codepage is None:
        code, out = wine.run(COM, *args)
        return code, out.decode("cp437"), wine.last_error.decode("cp437")
    with tempfile.TemporaryDirectory() as folder:
        out, err = Path(folder, "out"), Path(folder, "err")
        words = ["cd", "/d", cwd, "&"] if cwd else []
        words += ["chcp", str(codepage), ">nul", "&", COM, *args, ">", "Z:" + str(out).replace("/", "\\"),
                  "2>", "Z:" + str(err).replace("/", "\\")]
        code, _ = in_cmd(wine, words)
        return code, out.read_bytes().decode(encoding(codepage)), err.read_bytes().decode(encoding(codepage))


def values(text):
    """The Name=Value lines before the first empty line. A show without a
    program starts with a line that says whose answer it is, which has no
    name: scripts read the lines that begin with a name and "="."""
    lines = text.split("\r\n")
    return dict(re.match(r"(\w+)=(.*)$", line).groups() for line in lines[:lines.index("")]
                if re.match(r"\w+=", line))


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


@pytest.mark.parametrize("hklm, hkcu, files, program, said", [case_param(case) for case in SHOW_CASES])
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


@pytest.mark.parametrize("hklm, hkcu, args, exit_code, hklm_after, hkcu_after",
                         [case_param(case) for case in VERB_CASES])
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
    assert ("\r\nAktivIniFil=%s\r\n" % path).encode("cp850") in written, written[:300]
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
    # Started by Wine itself, as before: under cmd the window did not reach uia's desktop.
    code, out, err = run(wine, codepage=None)
    assert (code, out, err) == (0, "", "")
    assert uia("wait-window", "TINIForm", "20000")
    uia("close")
    uia("wait-exit", "10000", expect_ok=None)


def test_no_arguments_without_the_window_program_beside_it(registry, folders, suite, wine):
    """INI_Fil.com alone (copied without INI_Fil.exe): without a verb it says
    where it looked for the window's program and ends with its own code, 4,
    not 1, which means a wrong command line."""
    registry.set(hklm=None, hkcu=None)
    suite({"C:\\Lab": None})
    shutil.copy2(folders.path(COM), folders.path("C:\\Lab\\INI_Fil.com"))
    code, out = wine.run("C:\\Lab\\INI_Fil.com")
    err = wine.last_error.decode("cp437")
    assert (code, out) == (4, b""), err
    assert "C:\\Lab\\INI_Fil.exe" in err, err


def test_an_answer_that_cannot_be_written_is_no_success(registry, suite, wine):
    """show into a full disk (/dev/full, which Wine gives as 112): a script
    would read nothing, so the run does not end with 0, and says why."""
    registry.set(hklm=None, hkcu={"INI-Fil": LAB})
    suite({LAB: ini_file()})
    with open("/dev/full", "wb") as full, tempfile.TemporaryFile() as err:
        proc = subprocess.run([str(TOOLS / "wine"), COM, "show"], stdout=full, stderr=err,
                              stdin=subprocess.DEVNULL, env=wine.env, timeout=120)
        err.seek(0)
        said = err.read().decode("cp437")
    assert proc.returncode == 5, said
    assert said == "Feil: standard output kunne ikke skrives ferdig (Windows-feil 112).\r\n"


# What the suite will use: where it is not what was asked, the run says so.

MACHINE_HIDES = ("HKEY_LOCAL_MACHINE\\Software\\Orvel finnes, og da leser programmene i Lyng-Orvel bare den: "
                 "INI-Fil under HKEY_CURRENT_USER\\Software\\Orvel brukes ikke. ")
NO_MACHINE_FILE = ("Maskinens n\u00f8kkel har ingen INI-Fil, s\u00e5 programmene f\u00e5r standardfilen "
                   "C:\\Orvel\\Orvel.ini.")
SET_USER_OUT = "HKEY_CURRENT_USER\\Software\\Orvel: INI-Fil=%s\r\n"

HIDDEN_CASES = [
    # name, HKLM values (None: no key), what stderr says after MACHINE_HIDES (None: nothing at all),
    # the setup file the suite's start-up then takes
    ("a machine key that names a file", {"INI-Fil": "C:\\Old.ini"},
     'Programmene f\u00e5r maskinens INI-Fil, "C:\\Old.ini".', "C:\\Old.ini"),
    ("an empty machine key", {}, NO_MACHINE_FILE, "C:\\Orvel\\Orvel.ini"),
    ("a machine key with another value only", {"ExeKatalog": "C:\\Exe"}, NO_MACHINE_FILE, "C:\\Orvel\\Orvel.ini"),
    ("no machine key", None, None, LAB),
]


@pytest.mark.parametrize("hklm, said, used", [pytest.param(*case[1:], id=case[0]) for case in HIDDEN_CASES])
def test_set_user_says_when_the_machine_key_hides_it(registry, folders, suite, wine, probe, hklm, said, used):
    registry.set(hklm=hklm, hkcu=None)
    suite({LAB: ini_file()})
    code, out, err = run(wine, "set", LAB, "/user")
    assert (code, out) == (0, SET_USER_OUT % LAB), err
    assert err == ("" if said is None else MACHINE_HIDES + said + "\r\n")
    assert registry.query(HKLM) == (None if hklm is None else {n: ("REG_SZ", d) for n, d in hklm.items()})
    assert registry.query(HKCU) == {"INI-Fil": ("REG_SZ", LAB)}, "written all the same"
    assert start_up_of(wine, folders, probe, "C:\\Suite\\INI_Fil.exe")["AktivIniFil"] == used


def test_set_without_a_switch_says_when_the_machine_key_it_passed_over_hides_the_user(
        registry, folders, suite, wine, probe, locked):
    registry.set(hklm={"INI-Fil": "C:\\Old.ini"}, hkcu=None)
    suite({LAB: ini_file()})
    locked("HKLM")
    code, out, err = run(wine, "set", LAB)
    assert (code, out) == (0, SET_USER_OUT % LAB), err
    assert err == MACHINE_HIDES + 'Programmene f\u00e5r maskinens INI-Fil, "C:\\Old.ini".\r\n'
    assert registry.roots() == ("C:\\Old.ini", LAB)
    assert start_up_of(wine, folders, probe, "C:\\Suite\\INI_Fil.exe")["AktivIniFil"] == "C:\\Old.ini"


IN_OWN_FOLDER = "uten mappe: hvert program i Lyng-Orvel ser etter den i sin egen mappe"
FROM_WORKING_FOLDER = ("som en relativ sti: hvert program i Lyng-Orvel leter etter den fra sin egen arbeidsmappe "
                       "(som regel programmets mappe)")
NOT_FULL_CASES = [
    # typed in C:\Lab, how stderr goes on, the file it found there, the setup file of a program in C:\Suite
    ("Rom12.ini", IN_OWN_FOLDER, "C:\\Lab\\Rom12.ini", "C:\\Suite\\Rom12.ini"),
    ("sub\\Rel.ini", FROM_WORKING_FOLDER, "C:\\Lab\\sub\\Rel.ini", "sub\\Rel.ini"),
    (".\\Rom12.ini", FROM_WORKING_FOLDER, "C:\\Lab\\Rom12.ini", ".\\Rom12.ini"),
]


@pytest.mark.parametrize("typed, how, found, used", NOT_FULL_CASES)
def test_set_a_path_that_is_not_full(registry, folders, suite, wine, probe, typed, how, found, used):
    """Stored as typed, as Lagre stores it, with a word on where the suite
    looks for it; show, run in C:\\Lab, says that its answer is C:\\Lab's."""
    registry.set(hklm=None, hkcu=None)
    suite({"C:\\Lab\\Rom12.ini": ini_file(), "C:\\Lab\\sub\\Rel.ini": ini_file()})
    code, out, err = run(wine, "set", typed, "/user", cwd="C:\\Lab")
    assert (code, out) == (0, SET_USER_OUT % typed), err
    assert err == ('"%s" er lagret slik den er skrevet, %s, ikke her. Filen som finnes her, er %s: skriv hele '
                   'stien for \u00e5 bruke den.\r\n' % (typed, how, found))
    assert registry.query(HKCU) == {"INI-Fil": ("REG_SZ", typed)}

    code, out, err = run(wine, "show", cwd="C:\\Lab")
    assert (code, err) == (0, "")
    assert values(out)["AktivIniFil"] == used
    relative = ("Stien %s er relativ: programmet leter etter den fra sin egen arbeidsmappe (som regel programmets "
                "mappe). Svaret over om filen finnes, gjelder %s.\r\n" % (used, found))
    assert (relative in out) == (how == FROM_WORKING_FOLDER), out
    assert start_up_of(wine, folders, probe, "C:\\Suite\\INI_Fil.exe")["AktivIniFil"] == used


def long_path(length):
    """A path of that many characters under C:\\Lab, in folders of 50."""
    base, folders = "C:\\Lab\\", (length - 12) // 50
    return base + ("d" * 49 + "\\") * folders + "f" * (length - len(base) - 50 * folders - 4) + ".ini"


@pytest.mark.parametrize("length, exit_code", [(259, 0), (260, 3), (312, 3)])
def test_set_refuses_a_path_the_suite_cannot_open(registry, folders, suite, wine, length, exit_code):
    """The file exists, but the suite's programs open no path of 260
    characters or more: refused, not called missing, nothing written."""
    path = long_path(length)
    assert len(path) == length
    registry.set(hklm=None, hkcu=None)
    suite({path: ini_file()})
    code, out, err = run(wine, "set", path, "/user")
    assert code == exit_code, err
    if exit_code == 0:
        assert registry.query(HKCU) == {"INI-Fil": ("REG_SZ", path)}
        return
    assert (out, err) == ("", "Stien har %d tegn: programmene i Lyng-Orvel kan ikke \u00e5pne en sti p\u00e5 260 "
                              "tegn eller mer, og regner da filen som manglende. Ingenting er skrevet. Velg en "
                              "kortere sti.\r\n" % length)
    assert (registry.query(HKLM), registry.query(HKCU)) == (None, None)


def refused_argument(number, arrived, cause):
    """The message for an argument with letters that Windows-1252 lacks."""
    lacking = [c for c in dict.fromkeys(arrived) if c not in arrived.encode("cp1252", "ignore").decode("cp1252")]
    return ("Argument %d har tegn som Windows-tegnsettet (1252) ikke har. Lyng-Orvel kan ikke bruke dem.\r\n"
            'Slik kom det fram: "%s". Tegnene: %s.\r\n%s\r\n'
            % (number, arrived, ", ".join("%s (U+%04X)" % (c, ord(c)) for c in lacking), cause))


def lost_report(stream, codepage, letters):
    return ("Merk: %s er skrevet med tegnsettet %d, som mangler disse tegnene: %s. De er skrevet som ?. "
            "Tegnsettene 1252 og 65001 har alle tegn fra Windows-1252, og 850 alle norske: skriv for eksempel "
            "chcp 1252 foran kommandoen.\r\n"
            % (stream, codepage, ", ".join("%s (U+%04X)" % (c, ord(c)) for c in letters)))


def in_437(text):
    """The text as code page 437 holds it: a letter it lacks as "?"."""
    return text.encode("cp437", "replace").decode("cp437")


BJORN = "C:\\Lab\\Bj\u00f8rn \u00c6rlig.ini"


@pytest.mark.parametrize("saved, cause", [
    pytest.param("utf-8", 'Slik blir UTF-8 lest med tegnsettet 437: batch-filen er trolig lagret som UTF-8. Ment var '
                          'trolig "%s". Skriv chcp 65001 >nul \u00f8verst i batch-filen, eller lagre den som ANSI '
                          '(Windows-1252) med chcp 1252 >nul \u00f8verst.' % BJORN, id="saved as UTF-8"),
    pytest.param("cp1252", 'Slik blir Windows-1252 lest med tegnsettet 437: batch-filen er trolig lagret som ANSI '
                           '(Windows-1252). Ment var trolig "%s". Skriv chcp 1252 >nul \u00f8verst i batch-filen.'
                           % BJORN, id="saved as ANSI"),
])
def test_a_batch_file_read_in_another_code_page(registry, folders, suite, wine, saved, cause):
    """A batch file with \u00e6 and \u00f8 in a path, read by cmd in code page 437: set
    refuses the letters it gets, shows them as they arrived and names the
    likely cause. Nothing is written. (Wine's cmd reads a batch file in the
    OEM code page, 437 here, whatever chcp says; Windows's in the console's,
    which chcp 437 makes the same.) Code page 437 lacks \u00f8, so the message
    loses it, and says so."""
    registry.set(hklm=None, hkcu=None)
    line = '@%s set "%s" /user > C:\\Lab\\out.txt 2> C:\\Lab\\err.txt\r\n' % (COM, BJORN)
    suite({BJORN: ini_file(), "C:\\Lab\\set.bat": line.encode(saved)})
    code, _ = in_cmd(wine, ["chcp", "437", ">nul", "&", "C:\\Lab\\set.bat"])
    err = folders.path("C:\\Lab\\err.txt").read_bytes().decode("cp437")
    expected = (refused_argument(2, BJORN.encode(saved).decode("cp437"), cause)
                + lost_report("standard error", 437, ["\u00f8"]))
    assert err == in_437(expected)
    assert code == 1
    assert folders.path("C:\\Lab\\out.txt").read_bytes() == b""
    assert (registry.query(HKLM), registry.query(HKCU)) == (None, None)


def test_letters_outside_windows_1252_are_named(registry, folders, suite, wine):
    """From a program that passes Unicode (or typed so): the letters
    themselves. In code page 65001 the message shows them."""
    registry.set(hklm=None, hkcu=None)
    path = "C:\\Lab\\\u0141\u00f3d\u017a.ini"
    suite({LAB: ini_file()})
    code, out, err = run(wine, "set", path, "/user", codepage=65001)
    assert (code, out) == (1, "")
    assert err == refused_argument(2, path, "Bruk et navn med bare tegn fra Windows-1252.")
    assert "\u0141 (U+0141), \u017a (U+017A)" in err
    assert registry.query(HKCU) is None


@pytest.mark.parametrize("switch", ["/user", "/MACHINE"])
def test_show_takes_no_switch(registry, folders, suite, wine, switch):
    registry.set(hklm=None, hkcu={"INI-Fil": LAB})
    suite({LAB: ini_file()})
    before = snapshot(registry, folders)
    code, out, err = run(wine, "show", switch)
    assert (code, out) == (1, "")
    assert err.startswith("show tar ingen bryter: %s. Et program gis med stien til sin .exe.\r\n\r\n" % switch), err
    assert "INI_Fil show [PROGRAM]" in err, "the usage"
    assert snapshot(registry, folders) == before


SHOW_NOTE = ("Svaret gjelder INI_Fil.exe i C:\\Suite\\. Et program i en annen mappe, eller med en egen verdi i "
             "registry, kan f\u00e5 andre verdier: bruk INI_Fil show PROGRAM, med stien til programmets .exe.")


def test_show_without_a_program_says_whose_answer_it_gives(registry, folders, suite, wine, probe):
    """The file named is missing: INI_Fil.exe in C:\\Suite keeps its name, a
    program in C:\\Klasserom takes the Orvel.ini of its own folder."""
    registry.set(hklm=None, hkcu={"INI-Fil": "C:\\Lab\\Borte.ini"})
    suite({"C:\\Klasserom\\Orvel.ini": ini_file(SysExt=".rom")})
    code, out, err = run(wine, "show")
    assert (code, err) == (0, "")
    assert out.split("\r\n")[0] == SHOW_NOTE
    assert list(values(out)) == NAMES
    assert values(out)["AktivIniFil"] == "C:\\Lab\\Borte.ini"

    code, out, err = run(wine, "show", "C:\\Klasserom\\Demo.exe")
    assert (code, err) == (0, "")
    assert out.startswith("AktivIniFil=C:\\Klasserom\\Orvel.ini\r\n"), "no line before the values"
    assert values(out) == start_up_of(wine, folders, probe, "C:\\Klasserom\\Demo.exe")


def test_show_says_when_the_firm_name_rewrite_cannot_be_written(registry, folders, suite, wine, probe):
    """A read-only setup file with the firm's old name: the start-up's
    rewrite fails at every start, as show says, and the file stays."""
    registry.set(hklm=None, hkcu={"INI-Fil": LAB})
    suite({LAB: ini_file(Firma="abcde Tindverk")})
    lab = folders.path(LAB)
    lab.chmod(0o444)  # Wine's read-only attribute
    try:
        before = lab.read_bytes()
        code, out, err = run(wine, "show")
        assert (code, err) == (0, "")
        assert out.endswith('\r\nProgrammet vil skrive firmanavnet om til "Tindel Industri AS" i C:\\Lab\\Lab.ini ved '
                            'oppstart, men filen er skrivebeskyttet: skrivingen mislykkes ved hver oppstart, og filen '
                            'beholder det gamle navnet. Programmet bruker det nye navnet likevel.\r\n'), out
        assert values(out)["Firma"] == "TINDEL INDUSTRI AS"
        assert start_up_of(wine, folders, probe, "C:\\Suite\\INI_Fil.exe")["Firma"] == "TINDEL INDUSTRI AS"
        assert lab.read_bytes() == before, "the start-up could not write, as show said"
    finally:
        lab.chmod(0o644)


NOTHING_TO_REMOVE = "%s har ingen INI-Fil: ingenting \u00e5 fjerne.\r\n"
CLEAR_CASES = [
    # name, HKLM before, HKCU before, root, stdout, stderr, HKLM after, HKCU after
    ("user: a key with another value", None, {"Demo": LAB}, "/user",
     NOTHING_TO_REMOVE % "HKEY_CURRENT_USER\\Software\\Orvel", "", None, {"Demo": LAB}),
    ("user: an empty key", None, {}, "/user", NOTHING_TO_REMOVE % "HKEY_CURRENT_USER\\Software\\Orvel", "", None, {}),
    ("user: no key", None, None, "/user",
     "HKEY_CURRENT_USER\\Software\\Orvel finnes ikke: ingenting \u00e5 fjerne.\r\n", "", None, None),
    ("user: the value is there", None, {"INI-Fil": LAB}, "/user",
     "HKEY_CURRENT_USER\\Software\\Orvel: INI-Fil er fjernet.\r\n", "", None, {}),
    ("machine: a key with another value", {"ExeKatalog": "C:\\Exe"}, None, "/machine",
     NOTHING_TO_REMOVE % "HKEY_LOCAL_MACHINE\\Software\\Orvel",
     "N\u00f8kkelen har fortsatt andre verdier (ExeKatalog) og er beholdt. Den skjuler fortsatt brukernes egne valg "
     "under HKEY_CURRENT_USER\\Software\\Orvel.\r\n", {"ExeKatalog": "C:\\Exe"}, None),
]


@pytest.mark.parametrize("hklm, hkcu, root, said, warned, hklm_after, hkcu_after",
                         [pytest.param(*case[1:], id=case[0]) for case in CLEAR_CASES])
def test_clear_says_when_there_was_nothing_to_remove(registry, folders, suite, wine,
                                                     hklm, hkcu, root, said, warned, hklm_after, hkcu_after):
    registry.set(hklm=hklm, hkcu=hkcu)
    suite({LAB: ini_file()})
    assert run(wine, "clear", root) == (0, said, warned)
    for key, after in ((HKLM, hklm_after), (HKCU, hkcu_after)):
        assert registry.query(key) == (None if after is None else {n: ("REG_SZ", d) for n, d in after.items()})


OKONOMI = "C:\\Klasserom\\\u00d8konomi.ini"


@pytest.mark.parametrize("codepage, exit_code", [(850, 0), (1252, 0), (65001, 0), (437, 3), (None, 3)])
def test_show_redirected_loses_no_letter_silently(registry, folders, suite, wine, codepage, exit_code):
    """show > file with a setup file whose path holds \u00d8: whole in 850, 1252
    and 65001; in 437 (from a console, or with none at all) the letter
    becomes "?", not a look-alike "O", stderr names it, and the run ends
    with 3."""
    registry.set(hklm=None, hkcu={"INI-Fil": OKONOMI})
    suite({OKONOMI: ini_file()})
    before = snapshot(registry, folders), folders.path(OKONOMI).read_bytes()
    code, out, err = run(wine, "show", codepage=codepage)
    assert code == exit_code, err
    if exit_code == 0:
        assert err == ""
        assert values(out)["AktivIniFil"] == OKONOMI
    else:
        assert values(out)["AktivIniFil"] == "C:\\Klasserom\\?konomi.ini"
        assert err == in_437(lost_report("standard output", 437, ["\u00d8"]))
    assert (snapshot(registry, folders), folders.path(OKONOMI).read_bytes()) == before


def test_set_redirected_in_437_writes_and_says_what_its_output_lost(registry, folders, suite, wine, probe):
    """The value is written whole, in Windows-1252; only the answer lost a
    letter, which stderr names: the run did what it was asked, exit 0. A
    failure keeps its own code."""
    registry.set(hklm=None, hkcu=None)
    suite({OKONOMI: ini_file()})
    code, out, err = run(wine, "set", OKONOMI, "/user", codepage=437)
    assert (code, out) == (0, SET_USER_OUT % "C:\\Klasserom\\?konomi.ini"), err
    assert err == in_437(lost_report("standard output", 437, ["\u00d8"]))
    assert start_up_of(wine, folders, probe, "C:\\Suite\\INI_Fil.exe")["AktivIniFil"] == OKONOMI

    code, out, err = run(wine, "set", "C:\\Klasserom\\Borte_\u00d8.ini", "/user", codepage=437)
    assert (code, out) == (2, "")
    assert err == in_437('Filen "C:\\Klasserom\\Borte_\u00d8.ini" eksisterer ikke\r\n'
                         + lost_report("standard error", 437, ["\u00d8"]))
    assert start_up_of(wine, folders, probe, "C:\\Suite\\INI_Fil.exe")["AktivIniFil"] == OKONOMI


@pytest.fixture(scope="module")
def polish_pc(wine, build):
    """The same prefix as a Polish PC: ANSI code page 1250, OEM code page 852."""
    return helpers.polish_pc(wine, build / "locales")


def as_in(codepage, text):
    """The text as a file in that code page holds it: each letter it lacks as "?"."""
    return text.encode(encoding(codepage), "replace").decode(encoding(codepage))


def lacking(codepage, text):
    """The letters of the text that the code page lacks, each once, in the order met."""
    return [c for c in dict.fromkeys(text) if as_in(codepage, c) != c]


# Runs whose every text is ours or ASCII: INI_Fil.com's usage; clear of a
# machine key that keeps other values (it says so on stderr, with an o-slash);
# show of a program under an empty machine key, whose explanation holds
# letters; check of a file that reads as written. Each: arguments, HKLM
# values, HKCU values, files.
CODE_PAGE_RUNS = {
    "/?": (["/?"], None, None, {}),
    "clear /machine": (["clear", "/machine"], {"INI-Fil": LAB, "ExeKatalog": "C:\\Suite"}, None, {LAB: ini_file()}),
    "show PROGRAM": (["show", "C:\\Suite\\INI_Fil.exe"], {}, {"INI-Fil": LAB}, {LAB: ini_file(Firma="abc")}),
    "check FILE": (["check", LAB], None, None, {LAB: ini_file(ForInst="2")}),
}


@pytest.fixture(scope="module")
def whole_answers(registry, suite, wine):
    """Each run's streams in code page 65001, which holds every letter: what
    the other code pages must show, but for the letters they lack."""
    answers = {}
    for name, (args, hklm, hkcu, files) in CODE_PAGE_RUNS.items():
        registry.set(hklm=hklm, hkcu=hkcu)
        suite(files)
        answers[name] = run(wine, *args, codepage=65001)
        assert answers[name][0] == 0, answers[name]
    return answers


@pytest.mark.parametrize("pc, codepage", [("Norwegian", 850), ("Norwegian", 1252), ("Norwegian", 437),
                                          ("Norwegian", 65001), ("Polish", 852), ("Polish", 65001)])
@pytest.mark.parametrize("name", list(CODE_PAGE_RUNS))
def test_our_texts_read_right_on_any_pc_and_their_letters_never_change_the_exit_code(
        registry, suite, wine, polish_pc, whole_answers, pc, codepage, name):
    """Redirected into a file in the console's code page, a run's own texts
    are its Windows-1252 texts on a PC of any ANSI code page (a Polish PC's
    1250 would make an a-ring of ours an l-acute); a letter the file's code
    page lacks is written as "?", named at the end, and the exit code is what
    the run did, 0 here."""
    args, hklm, hkcu, files = CODE_PAGE_RUNS[name]
    registry.set(hklm=hklm, hkcu=hkcu)
    suite(files)
    code, out, err = run(polish_pc if pc == "Polish" else wine, *args, codepage=codepage)
    _, whole_out, whole_err = whole_answers[name]
    report = "".join(lost_report(stream, codepage, lacking(codepage, text))
                     for stream, text in (("standard output", whole_out), ("standard error", whole_err))
                     if lacking(codepage, text))
    assert (code, out, err) == (0, as_in(codepage, whole_out), as_in(codepage, as_in(codepage, whole_err) + report))


def test_the_pcs_own_texts_keep_its_code_page(registry, folders, suite, polish_pc, probe):
    """On a Polish PC a path is in code page 1250: set stores it so, as the
    suite's programs read it there, and shows it right; a letter that 1250
    lacks (an o-slash) is refused with the PC's code page named."""
    lodz = "C:\\Lab\\\u0141\u00f3d\u017a.ini"
    registry.set(hklm=None, hkcu=None)
    suite({lodz: ini_file()})
    code, out, err = run(polish_pc, "set", lodz, "/user", codepage=65001)
    assert (code, out, err) == (0, SET_USER_OUT % lodz, "")
    shutil.copy2(probe, folders.path("C:\\Suite\\INI_Fil.exe"))
    code, shown = polish_pc.run("C:\\Suite\\INI_Fil.exe")
    assert code == 0, polish_pc.last_error
    assert "AktivIniFil=%s\r\n" % lodz in shown.decode("cp1250")

    code, out, err = run(polish_pc, "set", OKONOMI, "/user", codepage=65001)
    assert code == 1
    assert err.startswith("Argument 2 har tegn som Windows-tegnsettet (1250) ikke har."), err
    assert err.endswith("Bruk et navn med bare tegn fra Windows-1250.\r\n"), err


@pytest.mark.parametrize("installed, share, exit_code, said", [
    (True, LAB, 0, ""),
    (True, None, 2, "\\\\server\\share\\Rom12.ini is not reachable"),
    (False, LAB, 1, "INI_Fil.com is not installed: C:\\Program Files\\Orvel e2e\\Lyng-Orvel oppsettsfil\\INI_Fil.com"),
])
def test_the_guides_logon_script(registry, folders, suite, wine, com, exe, installed, share, exit_code, said):
    """The deploying guide's logon script in a 32-bit cmd, as a 32-bit host
    such as the Intune agent runs it (%ProgramFiles% is the x86 folder
    there): it finds the tool in the 64-bit folder, or says that it is
    missing instead of reading the exit code of a program that never ran."""
    script, = (block.text for block in guides.blocks_run_by("docs/deploying.md", "e2e_console"))
    if share:
        script = script.replace("\\\\server\\share\\Rom12.ini", share)
    # A folder of its own beside the installer's, which the release tests
    # install into in this prefix.
    assert script.count("\\Orvel\\Lyng-Orvel oppsettsfil\\") == 2, script
    script = script.replace("\\Orvel\\Lyng-Orvel oppsettsfil\\", "\\Orvel e2e\\Lyng-Orvel oppsettsfil\\")
    registry.set(hklm=None, hkcu=None)
    suite({LAB: ini_file(), "C:\\Lab\\logon.bat": script.replace("\n", "\r\n")})
    tool = folders.drive_c / "Program Files" / "Orvel e2e" / "Lyng-Orvel oppsettsfil"
    if installed:
        tool.mkdir(parents=True, exist_ok=True)
        shutil.copy2(com, tool / "INI_Fil.com")
        shutil.copy2(exe, tool / "INI_Fil.exe")
    try:
        code, shown = in_cmd(wine, ["C:\\Lab\\logon.bat"], cmd="C:\\windows\\syswow64\\cmd.exe")
    finally:
        shutil.rmtree(tool.parent, ignore_errors=True)
    assert code == exit_code, shown
    assert said in re.sub(r"[\r\n]", "", shown), "the console wraps at 80 columns: %r" % shown
    assert registry.query(HKCU) == ({"INI-Fil": ("REG_SZ", LAB)} if exit_code == 0 else None)
