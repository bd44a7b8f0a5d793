"""The four commands (Informasjon, browse, Lagre, Avslutt), the round trip to
another program of the suite, and refused registry keys. The tests run in
this order on one program and go on from where the one before left it."""

import pytest

from helpers import AVSLUTT, BROWSE, HKLM, INFO, INFO_TEXT, INI, LAGRE, REFUSED_TEXT, ini_file, quote

LAB = "C:\\Lab\\Lab.ini"


@pytest.fixture(scope="module")
def window(registry, folders, program):
    registry.delete(HKLM, "64")
    registry.set(hklm=None, hkcu={"INI-Fil": "C:\\Suite\\Klasse.ini"})
    folders.reset({"C:\\Suite\\Klasse.ini": ini_file(), LAB: ini_file(), "C:\\Lab\\Annen.ini": ini_file()})
    program.start()
    return program


def missing(path):
    """The box of a save of a file that does not exist."""
    return [b"Lagre", b'Filen "' + path + b'" eksisterer ikke', b"error", b"owned"]


def offers(dialog, path):
    """Whether the Open dialog (uia's caption|file name|filter|folder|owner)
    offers the path: Wine shows the folder in "Look in" and the file name
    alone, Windows may show the whole path."""
    folder, name = path.rsplit(b"\\", 1)
    return len(dialog) == 5 and (dialog[1] == path or
                                 (dialog[1] == name and dialog[3] == folder.rsplit(b"\\", 1)[-1]))


def test_information_box_keeps_the_focus(window, uia, registry):
    """A picture button leaves the focus where it was."""
    uia("click", INI)
    uia("click", INFO)
    assert uia.box(shot="information-box") == [b"Informasjon", INFO_TEXT, b"information", b"owned"]
    assert uia.get("focus") == b"107"
    assert registry.roots() == (None, "C:\\Suite\\Klasse.ini")


def test_relative_path_is_saved_as_typed(window, uia, registry):
    uia("set-text", INI, quote("Klasse.ini"))
    uia("click", LAGRE)
    assert uia.no_box(500) == b""
    assert registry.roots() == ("Klasse.ini", "Klasse.ini")
    assert (registry.query(HKLM) or {}).get("INI-Fil", ("?",))[0] == "REG_SZ"
    assert registry.query(HKLM, view="64") is None, "nothing in the 64-bit view"


def test_browse_to_an_existing_file_saves_it(window, uia, registry):
    uia("click", BROWSE)
    parts = uia.get("dialog").split(b"|")
    assert ([parts[i] for i in (1, 2, 4)] if len(parts) == 5 else parts) == \
           [b"Orvel.INI", b"Oppsetsfiler (*.INI)", b"owned"], "file name, filter, owner"
    # Centred across the screen, a third of the free height above it.
    left, top, width, height = uia.numbers("dialog-rect")
    sw, sh = uia.numbers("screen-size")
    wl, wt, ww, wh = uia.numbers("work-area")
    assert abs(left - (sw - width) // 2) <= 1 or abs(left - wl - (ww - width) // 2) <= 1, (left, width, sw)
    assert abs(top - (sh - height) // 3) <= 1 or abs(top - wt - (wh - height) // 3) <= 1, (top, height, sh)
    uia.shot("dialog", "open-dialog")
    uia("dialog-type", quote(LAB))
    uia("dialog-ok")
    assert uia.get("text", INI) == LAB.encode()
    assert uia.no_box(500) == b""
    assert registry.roots() == (LAB, LAB)


def test_browse_to_a_missing_name_adds_ini_and_the_save_refuses(window, uia, registry):
    uia("click", BROWSE)
    dialog = uia.get("dialog").split(b"|")
    assert offers(dialog, LAB.encode()), dialog
    uia("dialog-type", quote("C:\\Lab\\Ny"))
    uia("dialog-ok")
    assert uia.get("text", INI) == b"C:\\Lab\\Ny.INI"
    assert uia.box(shot="missing-file-box") == missing(b"C:\\Lab\\Ny.INI")
    assert registry.roots() == (LAB, LAB)


def test_cancelled_browse_changes_nothing(window, uia):
    uia("click", BROWSE)
    dialog = uia.get("dialog").split(b"|")
    assert offers(dialog, b"C:\\Lab\\Ny.INI"), dialog
    uia("dialog-cancel")
    assert uia.no_box() == b""
    assert uia.get("text", INI) == b"C:\\Lab\\Ny.INI"


def test_enter_in_the_edit_box_starts_nothing_enter_on_lagre_saves(window, uia):
    uia("click", INI)
    uia("key", "RETURN")
    assert uia.no_box() == b"", "Enter in the edit box"
    uia("key", "TAB")
    assert uia.get("focus") == b"105", "Tab from INI"
    uia("key", "RETURN")
    assert uia.box() == missing(b"C:\\Lab\\Ny.INI"), "Enter on Lagre"


@pytest.mark.parametrize("path", [b"C:\\Lab", b""], ids=["folder", "empty"])
def test_save_refuses_what_is_not_a_file(window, uia, registry, path):
    uia("set-text", INI, quote(path))
    uia("click", LAGRE)
    assert uia.box() == missing(path)
    assert registry.roots() == (LAB, LAB)


def test_avslutt_ends_the_program_unsaved(window, uia, registry):
    uia("set-text", INI, quote("C:\\Suite\\Klasse.ini"))
    uia("click", AVSLUTT)
    window.wait_exit()
    assert registry.roots() == (LAB, LAB)


def test_round_trip(registry, folders, program, uia, wine):
    """The next start shows the saved choice, and another program of the
    suite takes it as its setup file; the title bar's close saves nothing."""
    program.start()
    assert uia.get("text", INI) == LAB.encode()
    if folders.suite_program:
        assert folders.suite_program_sees(wine) == LAB, "another program's AktivIniFil"
    uia("set-text", INI, quote("C:\\Suite\\Klasse.ini"))
    uia("close-click")
    program.wait_exit()
    assert registry.roots() == (LAB, LAB)


@pytest.fixture
def unlocked_afterwards(registry, program, uia):
    yield
    program.stop()
    uia("unlock-key", "HKLM", expect_ok=None)
    uia("unlock-key", "HKCU", expect_ok=None)
    registry.set(hklm=None, hkcu=None)


def test_refused_keys(registry, program, uia, unlocked_afterwards):
    """For real: an access list that only lets everyone read. A refused HKLM
    is passed over in silence, a refused HKCU gets a box."""
    registry.set(hklm={"INI-Fil": LAB}, hkcu=None)
    uia("lock-key", "HKLM")
    program.start()
    assert uia.get("text", INI) == LAB.encode(), "edit box with a read-only HKLM key"
    uia("set-text", INI, quote("C:\\Suite\\Klasse.ini"))
    uia("click", LAGRE)
    assert uia.no_box(500) == b"", "HKLM refused"
    assert registry.roots() == (LAB, "C:\\Suite\\Klasse.ini"), "HKLM refused"

    uia("unlock-key", "HKLM")
    uia("lock-key", "HKCU")
    uia("set-text", INI, quote("C:\\Lab\\Annen.ini"))
    uia("click", LAGRE)
    assert uia.box(shot="registry-refused-box") == [b"Oppdatere registry", REFUSED_TEXT, b"none", b"owned"]
    assert registry.roots() == ("C:\\Lab\\Annen.ini", "C:\\Suite\\Klasse.ini"), "HKCU refused"
    uia("close")
    program.wait_exit()
