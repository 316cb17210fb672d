#!/usr/bin/env python3
"""Checks that every include of the program's own headers points down the layers.

The build already refuses a header of a folder above: each library sees only its own
folder and those of the libraries it links. What it cannot see is a path written into the
include itself ("../mainwindow/Unit1.h", "outputs/RotaView.h"), which the compiler resolves
from the including file's folder, or a Qt Widgets header reached through its module folder
(<QtWidgets/QWidget>). This script refuses both, and names each offending line.
"""
import pathlib
import re
import sys

# Folder -> folders whose headers it may include, itself included.
BELOW = {
    "planner": {"planner"},
    "checker": {"checker", "planner"},
    "balance": {"balance", "planner"},
    "gridio": {"gridio"},
    "document": {"document", "gridio", "checker", "balance", "planner"},
    "document/outputs": {"document/outputs", "document", "gridio", "checker", "planner"},
    "mainwindow": {"mainwindow", "document/outputs", "document", "gridio", "checker", "planner"},
}
# Qt modules a folder may use; the planner and the checker use the standard library only.
QT_MODULES = {
    "planner": set(),
    "checker": set(),
    "balance": set(),
    "gridio": {"QtCore", "QtGui"},
    "document": {"QtCore", "QtGui"},
    "document/outputs": {"QtCore", "QtGui"},
    "mainwindow": {"QtCore", "QtGui", "QtWidgets", "QtPrintSupport"},
}
WIDGET_HEADERS = re.compile(r"<(QtWidgets|QtPrintSupport)/|<Q(Widget|Application|MainWindow|Dialog|"
                            r"MessageBox|PushButton|LineEdit|Label|TableView|HeaderView|Printer|"
                            r"PrintDialog|PrintPreviewDialog|FileDialog)>")
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s+(<[^>]+>)")


def main(root: pathlib.Path) -> int:
    owner = {}
    for folder in BELOW:
        for header in (root / folder).glob("*.h"):
            owner[header.name] = folder
    faults = []
    for folder, allowed in BELOW.items():
        for source in sorted((root / folder).glob("*.[ch]*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                where = f"{source.relative_to(root)}:{number}"
                quoted = QUOTED.match(line)
                if quoted:
                    name = quoted.group(1)
                    if "/" in name:
                        faults.append(f"{where}: include by path, not by name: {name}")
                    elif name not in owner:
                        faults.append(f"{where}: {name} belongs to no library folder")
                    elif owner[name] not in allowed:
                        faults.append(f"{where}: {folder} may not include {name} of {owner[name]}")
                angled = ANGLED.match(line)
                if angled and "QtWidgets" not in QT_MODULES[folder]:
                    header = angled.group(1)
                    if WIDGET_HEADERS.search(header) or (
                            not QT_MODULES[folder] and re.match(r"<Q[A-Z]", header)):
                        faults.append(f"{where}: {folder} may not use {header}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the direction of the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
