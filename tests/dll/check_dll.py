#!/usr/bin/env python3
"""Checks of OrvelUtil.dll on the host, for one build.

    check_dll.py tables OBJDUMP DLL HEADER MACHINE
        The export table holds exactly the functions that the header
        declares, under their plain names, and nothing else (no ordinal
        alone); the import table names only Windows's own DLLs; the file is
        a DLL for MACHINE (i386 or x86-64).

    check_dll.py warnings BUILD
        Every command that makes the DLL (its sources, Util's and Platform's,
        the resources and the link), run again as the build runs it but into
        a temporary folder: none may print anything (a warning).
"""

import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# What a DLL of the suite may import: Windows's own DLLs and C runtime. A
# compiler's runtime DLL (libstdc++-6, libgcc_s_*, libwinpthread-1) would have
# to go beside every program.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "advapi32.dll", "gdi32.dll", "shell32.dll", "ole32.dll",
               "oleaut32.dll", "comdlg32.dll", "version.dll", "ntdll.dll", "msvcrt.dll", "ucrtbase.dll"}


def header_functions(header):
    text = Path(header).read_text(encoding="latin-1")
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return sorted(re.findall(r"\bORVELUTIL_API\b[^;(]*?\bORVELUTIL_CALL\s+(\w+)\s*\(", text))


def tables(objdump, dll, header, machine):
    problems = []
    fmt = subprocess.run([objdump, "-f", dll], check=True, capture_output=True, text=True).stdout
    wanted_format = {"i386": "pei-i386", "x86-64": "pei-x86-64"}[machine]
    if "file format %s" % wanted_format not in fmt:
        problems.append("not a %s file: %s" % (wanted_format, fmt.strip()))

    dump = subprocess.run([objdump, "-p", dll], check=True, capture_output=True, text=True).stdout
    addresses = len(re.findall(r"^\s*\[\s*\d+\] \+base\[\s*\d+\]\s+[0-9a-f]+ Export RVA", dump, re.M))
    names_part = dump.split("[Ordinal/Name Pointer] Table", 1)
    names = re.findall(r"^\s*\[\s*\d+\] (\S+)\s*$", names_part[1].split("\n\n", 1)[0], re.M) \
        if len(names_part) == 2 else []
    imports = sorted(name.lower() for name in re.findall(r"^\s*DLL Name: (\S+)", dump, re.M))

    documented = header_functions(header)
    if not documented:
        problems.append("no function found in %s" % header)
    if sorted(names) != documented:
        problems.append("exports differ from the header:\n  exported, not declared: %s\n  declared, not exported: %s"
                        % (sorted(set(names) - set(documented)), sorted(set(documented) - set(names))))
    if addresses != len(names):
        problems.append("%d exports, %d of them by name" % (addresses, len(names)))
    foreign = [name for name in imports if name not in SYSTEM_DLLS and not name.startswith("api-ms-win-")]
    if foreign:
        problems.append("imports DLLs that are not Windows's own: %s" % foreign)
    if "kernel32.dll" not in imports:
        problems.append("no import table read: %s" % imports)

    print("exports (%d): %s" % (len(names), " ".join(names)))
    print("imports: %s" % " ".join(imports))
    return problems


def warnings(build):
    """Every command of ninja's plan for the DLL, run again with its outputs
    in a temporary folder; what each prints is a warning."""
    plan = subprocess.run(["ninja", "-C", build, "-t", "commands", "dll/OrvelUtil.dll"], check=True,
                          capture_output=True, text=True).stdout.splitlines()
    scratch = Path(tempfile.mkdtemp(prefix="orvelutil-warnings-"))
    commands = []
    for number, line in enumerate(plan):
        # An archive is made by ar alone; the link is the compiler's part of
        # ": && g++ ... && <post-build steps>".
        steps = [step.strip() for step in line.split(" && ") if step.strip() not in ("", ":")]
        for step in steps:
            words = shlex.split(step)
            tool = Path(words[0]).name
            if not re.search(r"(g\+\+|gcc|windres)(-posix|-win32)?$", tool):
                continue
            out = scratch / ("%d-%d" % (number, len(commands)))
            out.mkdir()
            if tool.endswith("windres"):
                words[-1] = str(out / "output.res")  # windres names its output last
                step = shlex.join(words)
            step = re.sub(r"(?<=\s-o\s)\S+", str(out / "output"), step)
            step = re.sub(r"(?<=\s-MF\s)\S+", str(out / "deps.d"), step)
            step = re.sub(r"(--out-implib,)\S+", r"\g<1>" + str(out / "implib.a"), step)
            commands.append(step)

    def run(step):
        done = subprocess.run(step, shell=True, cwd=build, capture_output=True, text=True)
        return step, done.returncode, (done.stdout + done.stderr).strip()

    problems = []
    with ThreadPoolExecutor(max_workers=2) as pool:
        for step, code, said in pool.map(run, commands):
            if code != 0 or said:
                problems.append("%s\n  exit code %d:\n%s" % (step, code, said))
    subprocess.run(["rm", "-rf", str(scratch)])
    print("%d commands run again" % len(commands))
    if len(commands) < 3:
        problems.append("too few commands found in ninja's plan: %s" % plan)
    return problems


def main(argv):
    if len(argv) == 5 and argv[0] == "tables":
        problems = tables(*argv[1:])
    elif len(argv) == 2 and argv[0] == "warnings":
        problems = warnings(argv[1])
    else:
        print(__doc__)
        return 2
    for problem in problems:
        print("FAIL " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
