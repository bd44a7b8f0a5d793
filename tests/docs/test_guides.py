"""Every fenced block of README.md and docs/*.md, run as its marker says
(guides.py): the build lines and a guide's shell lines in the repository;
the SDK's and the kit's lines, with the sources the guides give, in the
components installed as a reader unpacks them; the batch lines through
Wine's cmd, beside INI_Fil.com, in the windows build's prefix with
Software\\Orvel set aside; the msiexec lines in a fresh prefix of their
own. A block that another CTest test runs must be one that test reads or
holds. A block without a marker fails, and the run ends with the list of
blocks that it does not run and why.

The names that the guides use for the reader's own files stand for files of
the test's (PLACEHOLDERS); some blocks need a PC set up first (GIVEN).
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

import guides
from conftest import SOURCE, X86_FIRST, left_out
from helpers import TOOLS, Registry, Wine

# The names that the guides use for the reader's own files, and what stands
# for each here. On a PC under Wine (wine-cmd, msi) the names are real: each
# is a file of the test's in its place, \\server\share a folder of the
# test's that the prefix reaches through dosdevices/unc/server/share; a
# setup file is one saved as ANSI, and a program of the suite is
# SuiteProgram.exe. (The installer, INI_Fil-<version>-win64.msi, is this
# build's, in the current folder of an msi block.) In a host block each name
# becomes a scratch folder, or the folder where the runner installed what the
# name says was unpacked there.
SETUP_FILE = "[Program]\r\nExeKatalog=C:\\Orvel\\\r\nFirma=Bl\u00e5b\u00e6r AS\r\nTestModus=0\r\n"
SUITE_PROGRAM = "a program of the suite"
PC_FILES = {
    "\\\\server\\share\\Rom12.ini": SETUP_FILE,
    "\\\\server\\share\\Rom13.ini": SETUP_FILE,
    "C:\\Orvel\\PROGRAM.exe": SUITE_PROGRAM,
    "C:\\Orvel\\Orvel.ini": SETUP_FILE,  # the suite's default setup file, which INI_Fil check reads
}
HOST_FOLDERS = {"/path/to/util": "util", "/path/to/orvelutil": "orvelutil"}
# Where a guide says the reader unpacked an SDK: the place of that name.
VERSION = re.search(r"^project\(\w+ VERSION ([\d.]+)", (SOURCE / "CMakeLists.txt").read_text(), re.M).group(1)
UNPACKED = {"/opt/Util-%s-win64-sdk" % VERSION: "SDK win64"}
PLACEHOLDERS = {**PC_FILES, **HOST_FOLDERS, **UNPACKED}

# How a PC is set up before a block marked `given NAME` (each block starts
# from no Software\Orvel under either root, and the files above).
GIVEN = {
    "machine-value": "HKLM\\Software\\Orvel holds \"INI-Fil\" alone: \\\\server\\share\\Rom12.ini",
    "utf8-file": "\\\\server\\share\\Rom12.ini is saved as UTF-8",
}

BLOCKS = guides.all_blocks()
RUN_HERE = ("host", "wine-cmd", "msi", "by")


def kind(block):
    return block.marker.kind if block.marker else None


# --- the markers ------------------------------------------------------------

def test_every_block_has_a_marker(layer):
    """Each block says how it is tested; a block that is not run says why,
    and goes into the run's summary."""
    wrong = []
    for block in BLOCKS:
        if block.error:
            wrong.append("%s: %s" % (block.name, block.error))
        elif block.marker is None:
            wrong.append("%s: no marker (<!-- test: ... --> on the line before the fence)" % block.name)
        elif block.marker.given and block.marker.given not in GIVEN:
            wrong.append("%s: given %s: the runner knows %s" % (block.name, block.marker.given, sorted(GIVEN)))
        elif kind(block) == "not run":
            left_out.append((block, "not run: " + block.marker.reason))
        elif kind(block) == "slow" and layer == "fast":
            left_out.append((block, "in the slow layer (docs_slow)"))
    assert not wrong, "\n".join(wrong)


def test_every_placeholder_is_a_name_the_guides_use():
    """The table holds no name that no guide uses any more."""
    text = "".join((SOURCE / guide).read_text(encoding="utf-8") for guide in guides.guides())
    assert [name for name in PLACEHOLDERS if name not in text] == []


def test_every_source_is_built_by_a_later_block():
    """A source file of a guide (host in ... as FILE) is compiled by a later
    block in the same folder, which names it."""
    unbuilt = []
    for number, block in enumerate(BLOCKS):
        if kind(block) != "host" or not block.marker.source:
            continue
        for place in block.marker.places:
            if not any(kind(later) == "host" and not later.marker.source and place in later.marker.places
                       and later.guide == block.guide and builds(later, block.marker.source)
                       for later in BLOCKS[number + 1:]):
                unbuilt.append("%s: %s in the %s" % (block.name, block.marker.source, place))
    assert not unbuilt, "sources that no later block builds:\n" + "\n".join(unbuilt)


def builds(block, source):
    """Whether a block names the source, or for a CMakeLists.txt configures the folder."""
    if source == "CMakeLists.txt":
        return re.search(r"^cmake .*-B ", block.text, re.M) is not None
    return source in block.text


def test_the_developing_guide_names_every_end_to_end_group(ctest_tests):
    """The table of end-to-end groups holds each tests/e2e/test_<group>.py,
    and CTest runs each as e2e_<group>."""
    groups = sorted(path.stem[len("test_"):] for path in (SOURCE / "tests" / "e2e").glob("test_*.py"))
    text = (SOURCE / "docs" / "developing.md").read_text(encoding="utf-8")
    section = text.split("### The end-to-end groups", 1)[1].split("\n#", 1)[0]
    assert sorted(re.findall(r"^\| `(\w+)` \|", section, re.M)) == groups
    assert [group for group in groups if "e2e_" + group not in ctest_tests] == []


def prose(guide):
    """A guide's lines outside its fenced blocks."""
    lines, fence = [], None
    for line in (SOURCE / guide).read_text(encoding="utf-8").split("\n"):
        opening = guides.FENCE.match(line)
        if fence is None and opening:
            fence = opening.group(1)
        elif fence is not None and line.strip() == fence:
            fence = None
        elif fence is None:
            lines.append(line)
    return lines


def anchor(heading):
    """The anchor that GitHub gives a heading: lower case, punctuation
    dropped, blanks as hyphens."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def test_every_link_of_the_guides_leads_somewhere():
    """Each relative link of the README and the guides names a file of the
    repository, and a heading of it where it names one."""
    broken = []
    for guide in guides.guides():
        for line in prose(guide):
            for target in re.findall(r"\]\(([^)\s]+)\)", line):
                if re.match(r"[a-z]+:", target):
                    continue
                path, _, name = target.partition("#")
                file = (SOURCE / guide).parent / path if path else SOURCE / guide
                if not file.exists():
                    broken.append("%s: %s: no such file" % (guide, target))
                elif name and name not in [anchor(l.lstrip("#")) for l in prose(str(file.relative_to(SOURCE)))
                                           if re.match(r"#+ ", l)]:
                    broken.append("%s: %s: no such heading" % (guide, target))
    assert not broken, "\n".join(broken)


# --- the blocks ------------------------------------------------------------

def blocks_of(layer):
    if layer == "slow":
        return [b for b in BLOCKS if kind(b) == "slow"]
    return [b for b in BLOCKS if kind(b) in RUN_HERE]


def pytest_generate_tests(metafunc):
    if "block" in metafunc.fixturenames:
        chosen = blocks_of(metafunc.config.getoption("--layer"))
        metafunc.parametrize("block", chosen, ids=["%s %s" % (b.name, b.marker_text) for b in chosen])


def test_block(block, request):
    {"host": run_host, "slow": run_host, "wine-cmd": run_on_pc, "msi": run_with_msi,
     "by": check_run_by}[kind(block)](block, request)


# --- host: bash ------------------------------------------------------------

def logical_lines(text):
    """(line number from 0, line) with continued lines (ending in \\) joined."""
    lines, start, pending = [], 0, ""
    for number, line in enumerate(text.splitlines()):
        if not pending:
            start = number
        pending += line + "\n"
        if not line.endswith("\\"):
            lines.append((start, pending.rstrip("\n")))
            pending = ""
    if pending:
        lines.append((start, pending.rstrip("\n")))
    return lines


def bash_script(block):
    """The block as a script that stops at its first line that fails: bash's
    -e lets `a && b` go on when a fails, so each line's status is asked."""
    out = []
    for number, line in logical_lines(block.text):
        out.append(line)
        if line.strip() and not line.strip().startswith("#"):
            out.append('__rc=$?; if [ $__rc -ne 0 ]; then echo "docs: %s:%d ended with $__rc" >&2; exit $__rc; fi'
                       % (block.guide, block.line + 1 + number))
    return "\n".join(out) + "\n"


def run_host(block, request):
    # A program that a block runs under Wine, and the benchmarks, run in the
    # tests' prefix and may write Software\Orvel there.
    request.getfixturevalue("key_aside")
    env = request.getfixturevalue("host_env")
    places = request.getfixturevalue("places")
    scratch = request.getfixturevalue("scratch")
    for place in block.marker.places:
        missing = places.missing(place)
        if missing:
            left_out.append((block, missing))
            pytest.skip(missing)
        folder = places.get(place)
        text = block.text
        if place == "repository":
            for name, folder_name in HOST_FOLDERS.items():
                text = text.replace(name, str(scratch / folder_name))
        for name, unpacked in UNPACKED.items():
            if name in text:
                text = text.replace(name, str(places.get(unpacked)))
        if block.marker.source:
            assert (folder / block.marker.source).read_text() == block.text
            continue
        script = bash_script(guides.Block(block.guide, block.line, block.language, text, block.marker, None))
        run = subprocess.run(["bash", "-c", script], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, errors="replace",
                             timeout=3000 if kind(block) == "slow" else 900)
        code = run.returncode
        assert code == 0, "%s in %s:\n%s\n%s" % (block.name, folder, text, tail(run.stdout + run.stderr))


def tail(text, lines=60):
    return "\n".join(text.splitlines()[-lines:])


class Places:
    """The folders that host blocks run in: the repository, and each
    component (SDK: development, kit: dll) of the windows build (win64) and
    of the windows-x86 build (win32), installed into a scratch folder with
    the guides' source files for it."""

    def __init__(self, scratch, builds):
        self.scratch = scratch
        self.builds = builds
        self.made = {"repository": SOURCE}

    def missing(self, place):
        """Why the place cannot be made, or None."""
        if place == "repository":
            return None
        build = self.builds[place.split()[1]]
        return None if (build / "CMakeCache.txt").exists() else "no build at %s: %s" % (build, X86_FIRST)

    def get(self, place):
        if place not in self.made:
            component, arch = place.split()
            build = self.builds[arch]
            folder = self.scratch / place.replace(" ", "-")
            run = subprocess.run(["cmake", "--install", str(build), "--prefix", str(folder), "--component",
                                  {"SDK": "development", "kit": "dll"}[component]], capture_output=True, text=True)
            assert run.returncode == 0, run.stdout + run.stderr
            for block in BLOCKS:
                if kind(block) == "host" and block.marker.source and place in block.marker.places:
                    (folder / block.marker.source).write_text(block.text)
            self.made[place] = folder
        return self.made[place]


@pytest.fixture(scope="session")
def scratch():
    folder = Path(tempfile.mkdtemp(prefix="orvel-guides-"))
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture(scope="session")
def host_env(scratch, tests_wine):
    """The environment of a host block: `wine` is tools/wine (the 64-bit
    loader), in the tests' prefix on their display."""
    shims = scratch / "bin"
    shims.mkdir()
    (shims / "wine").symlink_to(TOOLS / "wine")
    return dict(tests_wine.env, PATH="%s:%s" % (shims, os.environ["PATH"]))


@pytest.fixture(scope="session")
def places(scratch, build, x86_build):
    return Places(scratch, {"win64": build, "win32": x86_build})


# --- by: another test ------------------------------------------------------

@pytest.fixture(scope="session")
def ctest_tests(build):
    """{name: command} of every CTest test of the build."""
    listed = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"], capture_output=True,
                            text=True, check=True).stdout
    return {test["name"]: test.get("command", []) for test in json.loads(listed)["tests"]}


def check_run_by(block, request):
    """TEST is a CTest test of this build, and its sources (the files of
    its command line in the repository) read this block from the guide by
    their name, or hold each of its lines."""
    tests = request.getfixturevalue("ctest_tests")
    name = block.marker.test
    assert name in tests, "%s: %s is not a CTest test of this build" % (block.name, name)
    sources = [Path(word.split("=", 1)[-1]) for word in tests[name]]
    texts = [path.read_text(encoding="utf-8", errors="replace") for path in sources
             if path.is_file() and SOURCE in path.resolve().parents and path.suffix in (".py", ".sh")]
    assert texts, "%s: %s runs no script of the repository: %s" % (block.name, name, tests[name])
    reads = re.compile(r"blocks_run_by\(\s*[\"']%s[\"']\s*,\s*[\"']%s[\"']\s*\)"
                       % (re.escape(block.guide), re.escape(name)))
    if any(reads.search(text) for text in texts):
        return
    lines = [re.sub(r"\s+#.*$", "", line) for line in block.commands()]
    missing = [line for line in lines if not any(line in text for text in texts)]
    assert not missing, "%s: %s neither reads the block nor holds: %s" % (block.name, name, missing)


# --- wine-cmd and msi: a PC ------------------------------------------------

TOOL = "C:\\Guides\\tool"
DOWNLOAD = "C:\\Guides\\download"


class PC:
    """A prefix as a PC of the guides: the share, the suite's program and
    setup file, the tool's folder; each block starts from the same PC."""

    def __init__(self, wine, share, files):
        self.wine = wine
        self.registry = Registry(wine)
        self.share = share
        self.files = files  # {"com", "exe", "suite_program", "msi"}: host paths

    def path(self, windows_path):
        return self.wine.drive_c / windows_path[3:].replace("\\", "/")

    def link_share(self):
        server = self.wine.prefix / "dosdevices" / "unc" / "server"
        server.mkdir(parents=True, exist_ok=True)
        link = server / "share"
        if link.is_symlink() or link.exists():
            link.unlink()
        link.symlink_to(self.share)

    def unlink_share(self):
        unc = self.wine.prefix / "dosdevices" / "unc"
        shutil.rmtree(unc, ignore_errors=True)

    def host_path(self, name):
        """Where a Windows path (C:\\... or \\\\server\\share\\...) of the PC lies on the host."""
        share = "\\\\server\\share\\"
        if name.startswith(share):
            return self.share / name[len(share):].replace("\\", "/")
        return self.path(name)

    def prepare(self, given):
        """The PC as every block finds it, then as GIVEN says."""
        self.registry.set(hklm={"INI-Fil": "\\\\server\\share\\Rom12.ini"} if given == "machine-value" else None,
                          hkcu=None)
        for folder in (self.share, self.path("C:\\Guides"), self.path("C:\\Orvel")):
            shutil.rmtree(folder, ignore_errors=True)
        for name, content in PC_FILES.items():
            target = self.host_path(name)
            target.parent.mkdir(parents=True, exist_ok=True)
            if content is SUITE_PROGRAM:
                shutil.copy2(self.files["suite_program"], target)
            else:
                target.write_bytes(content.encode("cp1252"))
        if given == "utf8-file":
            self.host_path("\\\\server\\share\\Rom12.ini").write_bytes(SETUP_FILE.encode("utf-8"))
        for folder in (TOOL, DOWNLOAD):
            self.path(folder).mkdir(parents=True)
        shutil.copy2(self.files["com"], self.path(TOOL + "\\INI_Fil.com"))
        shutil.copy2(self.files["exe"], self.path(TOOL + "\\INI_Fil.exe"))
        if self.files.get("msi"):
            shutil.copy2(self.files["msi"], self.path(DOWNLOAD) / self.files["msi"].name)

    def run(self, block, folder):
        """The block as a batch file in `folder`, through cmd on a console
        of its own in code page 850 (Norwegian Windows's): (exit code, what
        the console showed)."""
        bat = "C:\\Guides\\block.bat"
        self.path(bat).write_bytes(batch(block).encode("cp850"))
        line = shlex.join([str(TOOLS / "wine"), "cmd", "/c", "chcp", "850", ">nul", "&", "cd", "/d", folder,
                           "&", bat])
        # The share is there for the block alone: other tests find \\server unreachable.
        self.link_share()
        try:
            proc = subprocess.run(["script", "-qec", line, "/dev/null"], env=self.wine.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=300)
        finally:
            self.unlink_share()
        shown = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", "", proc.stdout.decode("utf-8", errors="replace"))
        return proc.returncode, shown


def batch(block):
    """A script (it starts with @echo off) as it is; any other block with a
    check after each of its commands, so that it stops at the first that
    does not end with 0 and says which."""
    lines = block.text.splitlines()
    if lines and lines[0].strip().lower() == "@echo off":
        return "\r\n".join(lines) + "\r\n"
    out = []
    for number, line in enumerate(lines):
        out.append(line)
        word = line.strip().lower()
        if word and not word.startswith(("rem ", "::")) and word != "rem":
            out.append("@if %%errorlevel%% neq 0 (echo docs: %s:%d ended with %%errorlevel%% & exit /b %%errorlevel%%)"
                       % (block.guide, block.line + 1 + number))
    return "\r\n".join(out) + "\r\n"


@pytest.fixture(scope="session")
def tool_files(exe, com, suite_program):
    return {"exe": exe, "com": com, "suite_program": suite_program}


@pytest.fixture(scope="session")
def tests_wine(build, display):
    """Wine in the windows build's prefix, the other tests' own."""
    wine = Wine(os.environ.get("WINE_TEST_PREFIX", build / "wineprefix"), display)
    wine.ensure_prefix()
    return wine


@pytest.fixture(scope="session")
def key_aside(tests_wine, scratch):
    """Software\\Orvel of the tests' prefix as it was, put back after the run."""
    registry = Registry(tests_wine)
    folder = scratch / "key-aside"
    folder.mkdir()
    saved = registry.set_aside(folder)
    yield
    registry.put_back(folder, saved)


@pytest.fixture(scope="session")
def pc(tests_wine, key_aside, tool_files, scratch):
    """The windows build's prefix as the guides' PC, with what the other
    tests keep there (Software\\Orvel, C:\\Orvel, the share's name) set
    aside for the run and put back afterwards."""
    wine = tests_wine
    machine = PC(wine, scratch / "share", tool_files)
    orvel, aside = machine.path("C:\\Orvel"), machine.path("C:\\Orvel.guides-aside")
    if orvel.exists():
        orvel.rename(aside)
    try:
        yield machine
    finally:
        shutil.rmtree(machine.path("C:\\Guides"), ignore_errors=True)
        shutil.rmtree(orvel, ignore_errors=True)
        if aside.exists():
            aside.rename(orvel)


def run_on_pc(block, request):
    pc = request.getfixturevalue("pc")
    pc.prepare(block.marker.given)
    code, shown = pc.run(block, TOOL)
    assert code == 0, "%s ended with %d:\n%s" % (block.name, code, tail(shown))


@pytest.fixture(scope="session")
def msi(build, exe, icon, check_dll, version, scratch):
    """This build's package, as the guides name it."""
    package = scratch / ("INI_Fil-%s-win64.msi" % version)
    subprocess.run([str(SOURCE / "packaging" / "make-msi"), version, str(exe), str(icon), str(check_dll),
                    str(package)], check=True, stderr=subprocess.DEVNULL)
    return package


def run_with_msi(block, request):
    """In a prefix made for the block (a copy of the pristine one, seconds),
    removed afterwards: 1.3 GB each."""
    build, display = request.getfixturevalue("build"), request.getfixturevalue("display")
    files = dict(request.getfixturevalue("tool_files"), msi=request.getfixturevalue("msi"))
    prefix = build / "docs-guides" / "msi-prefix"
    remove_prefix(prefix)
    wine = Wine(prefix, display)
    # No Linux menu entries for the installer's shortcut: they would go to the user's home.
    wine.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
    wine.ensure_prefix()
    try:
        pc = PC(wine, request.getfixturevalue("scratch") / "msi-share", files)
        pc.prepare(block.marker.given)
        code, shown = pc.run(block, DOWNLOAD)
        assert code == 0, "%s ended with %d:\n%s" % (block.name, code, tail(shown))
    finally:
        remove_prefix(prefix)


def remove_prefix(prefix):
    if prefix.exists():
        subprocess.run([str(TOOLS / "wine-prefix"), "stop", str(prefix)], capture_output=True)
        shutil.rmtree(prefix, ignore_errors=True)
    Path(str(prefix) + ".lock").unlink(missing_ok=True)
