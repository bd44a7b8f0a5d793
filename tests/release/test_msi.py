"""The installer's life cycle under Wine, one pass with its checks.

In the tests' private prefix: install silently with INIFIL and check the
program file, the Start-menu shortcut, the Add/Remove Programs entry with its
icon, the value in both registry views, and the installed program's edit box;
upgrade without INIFIL (one entry, value kept); try a downgrade (refused);
upgrade with an INIFIL that begins with "#" (replaced, still REG_SZ);
uninstall (program gone, value kept). In a fresh prefix: an INIFIL holding
"[~]" is refused; an install without INIFIL creates no key; an upgrade with
INIFIL writes it, and an uninstall keeps it even when given INIFIL (the one
product that installed the value would remove it, were it not permanent).
"""

import time
from pathlib import Path, PureWindowsPath

import pytest

from helpers import HKLM, INI, Registry

PRODUCT = "Lyng-Orvel oppsettsfil"
INSTALL_DIR = "C:\\Program Files\\Orvel\\Lyng-Orvel oppsettsfil"
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
PRODUCTS_KEY = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Products"
SHARE_PATH = "\\\\server\\share\\Rom12.ini"
HASH_PATH = "#12"  # would be the number 12 if the installer wrote it as it came


class Machine:
    """One prefix as a PC that the package is installed on."""

    def __init__(self, wine):
        self.wine = wine
        self.registry = Registry(wine)
        self.installed_exe = wine.drive_c / "Program Files" / "Orvel" / PRODUCT / "INI_Fil.exe"

    def msiexec(self, action, msi, *properties):
        """msiexec /i or /x of a package, silently; gives its exit code (Wine's
        shell cuts it to 8 bits: 1603 shows as 67)."""
        rc, _ = self.wine.run("msiexec", action, "Z:" + str(msi).replace("/", "\\"), *properties, "/qn",
                              timeout=120)
        return rc

    def reg_tree(self, key):
        """reg query KEY /s (64-bit view) as {subkey: {name: data}}."""
        _, out = self.wine.run("reg", "query", key, "/s", "/reg:64")
        tree, current = {}, None
        for line in out.decode("cp437").splitlines():
            if line.startswith("HKEY_"):
                current = tree.setdefault(line.strip(), {})
            elif line.startswith("    ") and current is not None:
                parts = line.strip().split("    ")
                current[parts[0]] = parts[2] if len(parts) > 2 else ""
        return tree

    def entries(self):
        """The product's Add/Remove Programs entries: [(version, publisher)]."""
        return sorted((v.get("DisplayVersion"), v.get("Publisher"))
                      for v in self.reg_tree(UNINSTALL_KEY).values() if v.get("DisplayName") == PRODUCT)

    def product_icon(self):
        """The entry's icon as a file in the prefix, or None. For an installer
        package, Add/Remove Programs shows the product's ProductIcon (the
        ARPPRODUCTICON that the installer keeps) rather than a DisplayIcon
        value; Windows and Wine store it alike."""
        for values in self.reg_tree(PRODUCTS_KEY).values():
            if values.get("ProductName") == PRODUCT and values.get("ProductIcon"):
                path = PureWindowsPath(values["ProductIcon"])
                return self.wine.drive_c.joinpath(*path.parts[1:])
        return None

    def shortcuts(self):
        # Windows puts a per-machine shortcut in the Start menu of all users
        # (ProgramData), Wine in the user's own: either counts.
        return [p.name for p in self.wine.drive_c.glob("**/Start Menu/Programs/**/%s.lnk" % PRODUCT)]

    def views(self):
        """HKLM\\Software\\Orvel in the 32-bit and the 64-bit view: its values, or None."""
        return self.registry.query(HKLM, "32"), self.registry.query(HKLM, "64")

    def edit_box_of_installed_program(self, uia):
        """Starts the installed program, gives the text of its edit box, closes it."""
        process = self.wine.start(INSTALL_DIR + "\\INI_Fil.exe", cwd=str(self.installed_exe.parent))
        try:
            deadline = time.time() + 30
            while not isinstance(uia("wait-window", "TINIForm", "1000", expect_ok=None), bytes):
                assert process.poll() is None and time.time() < deadline, "the installed program shows no window"
            text = uia.get("text", INI)
            uia("close")
            process.wait(timeout=10)
            return text
        finally:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=10)


def value(path):
    return {"INI-Fil": ("REG_SZ", path)}


@pytest.fixture
def machine(wine, packages):
    """The private prefix with no version of the package (leftovers of a run
    that stopped half-way go first) and no machine-wide key, before and after."""
    pc = Machine(wine)
    for _, msi in packages:
        if pc.msiexec("/x", msi) == 0:
            print("removed a leftover install of %s" % msi.name)
    for view in ("32", "64"):
        pc.registry.delete(HKLM, view)
    yield pc
    for view in ("32", "64"):
        pc.registry.delete(HKLM, view)


def test_life_cycle(machine, packages, exe, icon, uia):
    (v1, msi1), (v2, msi2), (v3, msi3) = packages

    # Install with INIFIL.
    assert machine.msiexec("/i", msi1, "INIFIL=" + SHARE_PATH) == 0
    assert machine.installed_exe.read_bytes() == Path(exe).read_bytes()
    assert machine.shortcuts() == [PRODUCT + ".lnk"]
    assert machine.entries() == [(v1, "Orvel")]
    entry_icon = machine.product_icon()
    assert entry_icon and entry_icon.read_bytes() == Path(icon).read_bytes()
    assert machine.views() == (value(SHARE_PATH), None), "the 32-bit view only"
    assert machine.edit_box_of_installed_program(uia) == SHARE_PATH.encode()

    # Upgrade without INIFIL: one entry, the value kept.
    assert machine.msiexec("/i", msi2) == 0
    assert machine.entries() == [(v2, "Orvel")]
    assert machine.installed_exe.is_file()
    assert machine.views() == (value(SHARE_PATH), None)

    # Downgrade: refused, nothing changed.
    assert machine.msiexec("/i", msi1, "INIFIL=C:\\Other.ini") != 0
    assert machine.entries() == [(v2, "Orvel")]
    assert machine.views() == (value(SHARE_PATH), None)

    # Upgrade with INIFIL: replaced, and text even where it begins with "#".
    assert machine.msiexec("/i", msi3, "INIFIL=" + HASH_PATH) == 0
    assert machine.entries() == [(v3, "Orvel")]
    assert machine.views() == (value(HASH_PATH), None)

    # Uninstall: the program goes, the suite's value stays.
    assert machine.msiexec("/x", msi3) == 0
    assert not machine.installed_exe.exists()
    assert machine.shortcuts() == []
    assert machine.entries() == []
    assert machine.views() == (value(HASH_PATH), None)


def test_fresh_prefix(fresh_wine, packages):
    (v1, msi1), (v2, msi2) = packages[:2]
    pc = Machine(fresh_wine)

    # "[~]" would make a list of strings of the value: refused.
    assert pc.msiexec("/i", msi1, "INIFIL=C:\\Rom[~]12.ini") != 0
    assert not pc.installed_exe.exists()
    assert pc.views() == (None, None)

    # Without INIFIL: no key at all, which would hide every user's choice.
    assert pc.msiexec("/i", msi1) == 0
    assert pc.installed_exe.is_file()
    assert pc.views() == (None, None)

    # An upgrade with INIFIL writes it; an uninstall given INIFIL keeps it.
    assert pc.msiexec("/i", msi2, "INIFIL=C:\\Rom12.ini") == 0
    assert pc.views() == (value("C:\\Rom12.ini"), None)
    assert pc.msiexec("/x", msi2, "INIFIL=C:\\Other.ini") == 0
    assert not pc.installed_exe.exists()
    assert pc.views() == (value("C:\\Rom12.ini"), None)
