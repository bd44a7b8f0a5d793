#!/usr/bin/env python3
"""The installer's life cycle under Wine, in one pass.

Builds three packages of the build's INI_Fil.exe with packaging/make-msi (the
project's version and two higher ones), then, in the tests' private prefix:
installs silently with INIFIL and checks the program file, the Start-menu
shortcut, the Add/Remove Programs entry with its icon, and the value in both
registry views; starts the installed program and reads its edit box; upgrades
without INIFIL (one entry, value kept); tries a downgrade (refused); upgrades
with an INIFIL that begins with "#" (replaced, still REG_SZ); uninstalls
(program gone, value kept). In a fresh prefix under the build folder: an INIFIL
holding "[~]" is refused, an install without INIFIL creates no key, an upgrade
with INIFIL writes it, and an uninstall keeps it even when given INIFIL (the
one product that installed the value is then the one that removes it, unless
it is permanent).

    msi_lifecycle.py --build BUILD_DIR --exe INI_Fil.exe --icon MAINICON.ico --uia uia.exe --version X.Y.Z
"""

import argparse
import shutil
import subprocess
import sys
import time
import traceback
from pathlib import Path, PureWindowsPath

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "e2e"))
from run_e2e import HKLM, INI, CheckFailed, Harness  # noqa: E402

PRODUCT = "Lyng-Orvel oppsettsfil"
INSTALL_DIR = "C:\\Program Files\\Orvel\\Lyng-Orvel oppsettsfil"
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
PRODUCTS_KEY = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Products"
SHARE_PATH = "\\\\server\\share\\Rom12.ini"
HASH_PATH = "#12"  # would be the number 12 if the installer took it as written


class Installer(Harness):
    """The harness of the end-to-end tests, with msiexec and the installed program."""

    def __init__(self, args, prefix=None):
        super().__init__(args.build, args.exe, args.uia)
        if prefix:
            self.prefix = Path(prefix)
            self.drive_c = self.prefix / "drive_c"
            self.env["WINEPREFIX"] = str(self.prefix)
        # No Linux menu entries for the shortcut: they would go to the user's home.
        self.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        self.installed_exe = self.c_path(INSTALL_DIR + "\\INI_Fil.exe")

    def msiexec(self, *args):
        """Runs msiexec silently; gives its exit code (Wine's shell cuts it to
        8 bits: 1603 shows as 67)."""
        rc, _ = self.wine("msiexec", *args, "/qn", timeout=120)
        return rc

    def install(self, msi, *properties):
        return self.msiexec("/i", "Z:" + str(msi).replace("/", "\\"), *properties)

    def reg_tree(self, key, view="64"):
        """reg query KEY /s as {subkey: {name: data}}."""
        rc, out = self.wine("reg", "query", key, "/s", "/reg:" + view)
        tree, current = {}, None
        for line in out.decode("cp437").splitlines():
            if line.startswith("HKEY_"):
                current = tree.setdefault(line.strip(), {})
            elif line.startswith("    ") and current is not None:
                parts = line.strip().split("    ")
                current[parts[0]] = parts[2] if len(parts) > 2 else ""
        return tree

    def entries(self):
        """The Add/Remove Programs entries of the product: [(version, publisher)]."""
        return sorted((v.get("DisplayVersion"), v.get("Publisher"))
                      for v in self.reg_tree(UNINSTALL_KEY).values() if v.get("DisplayName") == PRODUCT)

    def product_icon(self):
        """The icon file of the entry, as a path in the prefix, or None. For a
        Windows Installer package, Add/Remove Programs shows the product's
        ProductIcon (ARPPRODUCTICON, cached by the installer) rather than a
        DisplayIcon value; Wine and Windows store it alike."""
        for values in self.reg_tree(PRODUCTS_KEY).values():
            if values.get("ProductName") == PRODUCT and values.get("ProductIcon"):
                return self.c_path(str(PureWindowsPath(values["ProductIcon"])))
        return None

    def shortcuts(self):
        # Windows puts a per-machine shortcut in the Start menu of all users
        # (ProgramData), Wine in the user's own: either counts.
        return sorted(self.drive_c.glob("**/Start Menu/Programs/**/" + PRODUCT + ".lnk"))

    def ini_fil_views(self):
        """(32-bit view, 64-bit view) of HKLM\\Software\\Orvel: its values, or None."""
        return self.reg_query(HKLM, "32"), self.reg_query(HKLM, "64")

    def edit_box_of_installed_program(self):
        """Starts the installed program, gives the text of its edit box, closes it."""
        self.program = subprocess.Popen(["wine", INSTALL_DIR + "\\INI_Fil.exe"], cwd=str(self.installed_exe.parent),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=self.env)
        deadline = time.time() + 30
        while not isinstance(self.uia("wait-window", "TINIForm", "1000", expect_ok=None), bytes):
            if self.program.poll() is not None or time.time() > deadline:
                raise CheckFailed("the installed program shows no window")
        text = self.get("text", INI)
        self.uia("close")
        self.wait_exit()
        return text


def build_packages(args, work):
    major, minor, patch = (int(x) for x in args.version.split("."))
    versions = [args.version, "%d.%d.%d" % (major, minor, patch + 1), "%d.%d.%d" % (major, minor, patch + 2)]
    packages = []
    for version in versions:
        msi = work / ("INI_Fil-%s.msi" % version)
        subprocess.run([str(SOURCE / "packaging" / "make-msi"), version, args.exe, args.icon, str(msi)], check=True,
                       stderr=subprocess.DEVNULL)
        packages.append((version, msi))
    return packages


def life_cycle(h, args, packages):
    (v1, msi1), (v2, msi2), (v3, msi3) = packages
    exe_bytes = Path(args.exe).read_bytes()
    # Leftovers of an earlier run that failed half-way.
    for _, msi in packages:
        h.msiexec("/x", "Z:" + str(msi).replace("/", "\\"))
    for view in ("32", "64"):
        h.reg_delete(HKLM, view)

    print("install %s with INIFIL" % v1)
    h.check("exit code", h.install(msi1, "INIFIL=" + SHARE_PATH), 0)
    h.check_true("program installed", h.installed_exe.is_file() and h.installed_exe.read_bytes() == exe_bytes)
    h.check("Start-menu shortcut", [p.name for p in h.shortcuts()], [PRODUCT + ".lnk"])
    h.check("Add/Remove Programs", h.entries(), [(v1, "Orvel")])
    icon = h.product_icon()
    h.check_true("entry's icon is the program's", icon and icon.is_file() and icon.read_bytes() ==
                 Path(args.icon).read_bytes(), icon)
    h.check("value: 32-bit view, none in the 64-bit view", h.ini_fil_views(),
            ({"INI-Fil": ("REG_SZ", SHARE_PATH)}, None))
    h.check("edit box of the installed program", h.edit_box_of_installed_program(), SHARE_PATH.encode())

    print("upgrade to %s without INIFIL" % v2)
    h.check("exit code", h.install(msi2), 0)
    h.check("one entry, the new version", h.entries(), [(v2, "Orvel")])
    h.check_true("program still installed", h.installed_exe.is_file())
    h.check("value kept", h.ini_fil_views(), ({"INI-Fil": ("REG_SZ", SHARE_PATH)}, None))

    print("downgrade to %s" % v1)
    h.check_true("refused", h.install(msi1, "INIFIL=C:\\Other.ini") != 0)
    h.check("entry unchanged", h.entries(), [(v2, "Orvel")])
    h.check("value unchanged", h.ini_fil_views(), ({"INI-Fil": ("REG_SZ", SHARE_PATH)}, None))

    print("upgrade to %s with INIFIL=%s" % (v3, HASH_PATH))
    h.check("exit code", h.install(msi3, "INIFIL=" + HASH_PATH), 0)
    h.check("one entry, the new version", h.entries(), [(v3, "Orvel")])
    h.check("value replaced, as text", h.ini_fil_views(), ({"INI-Fil": ("REG_SZ", HASH_PATH)}, None))

    print("uninstall")
    h.check("exit code", h.msiexec("/x", "Z:" + str(msi3).replace("/", "\\")), 0)
    h.check_true("program removed", not h.installed_exe.exists())
    h.check("shortcut removed", h.shortcuts(), [])
    h.check("no entry", h.entries(), [])
    h.check("value kept", h.ini_fil_views(), ({"INI-Fil": ("REG_SZ", HASH_PATH)}, None))
    for view in ("32", "64"):
        h.reg_delete(HKLM, view)


def fresh_prefix(h, packages):
    (v1, msi1), (v2, msi2) = packages[:2]
    shutil.rmtree(h.prefix, ignore_errors=True)
    subprocess.run([str(SOURCE / "tools" / "wine-prefix"), "ensure", str(h.prefix)], check=True, env=h.env)
    print("fresh prefix: INIFIL holding [~]")
    h.check_true("refused", h.install(msi1, "INIFIL=C:\\Rom[~]12.ini") != 0)
    h.check_true("nothing installed", not h.installed_exe.exists())
    h.check("no key", h.ini_fil_views(), (None, None))
    print("fresh prefix: install without INIFIL")
    h.check("exit code", h.install(msi1), 0)
    h.check_true("program installed", h.installed_exe.is_file())
    h.check("no Software\\Orvel key in either view", h.ini_fil_views(), (None, None))
    print("fresh prefix: upgrade to %s with INIFIL, uninstall with INIFIL" % v2)
    h.check("exit code", h.install(msi2, "INIFIL=C:\\Rom12.ini"), 0)
    h.check("value written", h.ini_fil_views(), ({"INI-Fil": ("REG_SZ", "C:\\Rom12.ini")}, None))
    h.check("exit code", h.msiexec("/x", "Z:" + str(msi2).replace("/", "\\"), "INIFIL=C:\\Other.ini"), 0)
    h.check_true("program removed", not h.installed_exe.exists())
    h.check("value kept", h.ini_fil_views(), ({"INI-Fil": ("REG_SZ", "C:\\Rom12.ini")}, None))


def main():
    parser = argparse.ArgumentParser()
    for name in ("--build", "--exe", "--icon", "--uia", "--version"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    started = time.time()
    work = Path(args.build).resolve() / "release-test"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    packages = build_packages(args, work)

    failures = []
    h = Installer(args)
    try:
        h.prepare_prefix()
        h.start_uia()
        life_cycle(h, args, packages)
    except CheckFailed as failure:
        h.failures.append(str(failure))
        print("  FAIL " + str(failure))
    except Exception:  # a fault of the test itself: report it as a failure
        h.failures.append(traceback.format_exc())
        print(traceback.format_exc())
    finally:
        h.close()
    failures += h.failures

    fresh = Installer(args, prefix=work / "fresh-prefix")
    try:
        fresh_prefix(fresh, packages)
    except CheckFailed as failure:
        fresh.failures.append(str(failure))
        print("  FAIL " + str(failure))
    except Exception:
        fresh.failures.append(traceback.format_exc())
        print(traceback.format_exc())
    finally:
        subprocess.run([str(SOURCE / "tools" / "wine-prefix"), "stop", str(fresh.prefix)], env=fresh.env)
    failures += fresh.failures
    if not failures:
        shutil.rmtree(work, ignore_errors=True)

    print("installer life cycle: %d failure(s) in %.1f s" % (len(failures), time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
