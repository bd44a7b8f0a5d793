"""The layout at higher pixel densities: every size scaled, fonts included,
and the pictures drawn at the size made for the density. The tests change the
prefix's screen density and set it back to 96."""

import pytest

from helpers import (AVSLUTT, BROWSE, INFO, INI, LABEL1, LAGRE, PANEL, find_picture, ini_file, mul_div, picture,
                     snap)

# id, rectangle in the parent's client area at 96 pixels per inch
LAYOUT = [(BROWSE, 280, 40, 23, 22), (INFO, 280, 8, 23, 22), (PANEL, 0, 76, 310, 41),
          (LAGRE, 16, 8, 75, 25), (AVSLUTT, 216, 8, 75, 25), (INI, 16, 40, 257, 21)]
WITH_TEXT = (LABEL1, LAGRE, AVSLUTT, INI)


@pytest.fixture(scope="module")
def setup_file(registry, folders):
    registry.set(hklm=None, hkcu={"INI-Fil": "Klasse.ini"})
    folders.reset({"C:\\Suite\\Klasse.ini": ini_file()})


@pytest.fixture
def at_density(request, registry, program):
    """The program started at the density; afterwards 96 again."""
    registry.set_density(request.param)
    try:
        program.start()
        yield request.param
    finally:
        program.stop()
        registry.set_density(96)


@pytest.mark.parametrize("at_density", [144, 192], indirect=True)
def test_layout_scaled(setup_file, at_density, uia, program, label_width):
    dpi = at_density

    def scaled(*values):
        return [mul_div(v, dpi, 96) for v in values]

    # Sizes within a pixel of the scaled ones; font heights exactly scaled.
    actual = {"client size": uia.numbers("client-size")}
    expected = {"client size": scaled(310, 117)}
    for cid, *rect in LAYOUT:
        actual["control %d" % cid] = uia.numbers("rect", cid)
        expected["control %d" % cid] = scaled(*rect)
    left, top, width, height = uia.numbers("rect", LABEL1)
    # The label is sized to its text: a line as high as the font's line
    # scaled (13 at 96), and about as long as the text scaled. A bitmap font
    # without the size would give a smaller line.
    actual["label position and line height"] = [left, top, height]
    expected["label position and line height"] = scaled(16, 16, 13)
    fonts = {cid: uia.get("font", cid).split(b"|")[1:2] for cid in WITH_TEXT}
    uia.shot("form", "main-window-%ddpi" % dpi)
    uia("close")
    program.wait_exit()

    assert snap(actual, expected, 1) == expected
    assert fonts == {cid: [b"%d" % -mul_div(11, dpi, 96)] for cid in WITH_TEXT}
    assert abs(width - mul_div(label_width, dpi, 96)) <= mul_div(label_width, dpi, 96) // 10, \
        "label width %d, text %d scaled" % (width, mul_div(label_width, dpi, 96))


# The picture maps of each button, by size in pixels.
PICTURES = {BROWSE: {16: "folder", 24: "folder24", 32: "folder32"},
            INFO: {16: "bulb", 24: "bulb24", 32: "bulb32"}}


@pytest.mark.parametrize("at_density", [144, 192], indirect=True)
def test_pictures_drawn_at_their_own_size(setup_file, at_density, uia, program):
    """Each button shows, pixel for pixel, the picture drawn for the density
    (24 pixels at 144 DPI, 32 at 192), not a smaller one stretched."""
    dpi = at_density
    shots = {cid: uia.pixels(cid) for cid in PICTURES}
    uia("close")
    program.wait_exit()

    found = {}
    for cid, maps in PICTURES.items():
        found[cid] = [size for size, name in maps.items() if find_picture(shots[cid], picture(name))]
    assert found == {cid: [mul_div(16, dpi, 96)] for cid in PICTURES}


def test_back_at_96(setup_file, registry, program, uia):
    program.start()
    assert uia.get("client-size") == b"310 117"
    uia("close")
    program.wait_exit()
