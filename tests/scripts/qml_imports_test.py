#!/usr/bin/env python3
"""Every QML module the program imports is installed, and by a package that
scripts/install-deps.sh installs.

The program's QML is every .qml file under src/ and every QML text held in
its C++ sources (the file dialogs are made from such texts). Qt's
qmlimportscanner follows each import into the module's own QML files, so the
modules Qt's modules import in turn are checked too. Two kinds of import
are invisible to the scanner and are named here: modules a Qt plugin loads
from C++ at run time, and the style the program sets in C++.

A project module (Vantoro, Vantoro.*) must be one the build defines. Every
other module must resolve to an installed qmldir, and the Debian package
that owns that qmldir must be listed in scripts/install-deps.sh. A module
that only an "optional import" of an installed module names (the styles of
other platforms) may be absent.

Usage: qml_imports_test.py <qmlimportscanner> <qtpaths>
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]

# Modules that Qt loads from C++, which no import line names.
RUNTIME_IMPORTS = {
    # The non-native file, folder, colour, font and message dialogs, made
    # by the QtQuick.Dialogs plugin when the platform offers no native one.
    "QtQuick.Dialogs": ["QtQuick.Dialogs.quickimpl"],
}
# The Qt Quick Controls style the program sets (QQuickStyle::setStyle in
# src/main.cpp).
STYLE_IMPORTS = ["QtQuick.Controls.Material"]

IMPORT_LINE = re.compile(r"^\s*import\s+([A-Za-z_][\w.]*)", re.MULTILINE)


def cxx_qml_imports():
    """The modules imported by QML texts in the C++ sources."""
    names = set()
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix in (".cpp", ".h"):
            names.update(IMPORT_LINE.findall(path.read_text(encoding="utf-8")))
    return names


def project_modules():
    """The URIs of the QML modules the build defines."""
    uris = set()
    for path in (ROOT / "src").rglob("CMakeLists.txt"):
        uris.update(re.findall(r"\bURI\s+(Vantoro[\w.]*)", path.read_text(encoding="utf-8")))
    return uris


def listed_packages():
    """The packages of the PACKAGES array of scripts/install-deps.sh."""
    text = (ROOT / "scripts" / "install-deps.sh").read_text(encoding="utf-8")
    match = re.search(r"^PACKAGES=\((.*?)^\)", text, re.MULTILINE | re.DOTALL)
    if not match:
        sys.exit("FAIL: no PACKAGES=( ... ) array in scripts/install-deps.sh")
    body = re.sub(r"#.*", "", match.group(1))
    return set(body.split())


def owning_package(path):
    """The Debian package that installed the file, or None."""
    result = subprocess.run(["dpkg", "-S", str(path)], capture_output=True, text=True)
    if result.returncode != 0:
        return None
    # "qml6-module-qtquick:amd64: /usr/lib/..."; several owners are joined by ", ".
    owners = result.stdout.split(": ", 1)[0]
    return owners.split(",")[0].strip().split(":")[0]


def optional_imports(qmldir):
    """The modules a qmldir names as optional imports."""
    names = set()
    for line in qmldir.read_text(encoding="utf-8").splitlines():
        words = line.split()
        if len(words) >= 3 and words[0] == "optional" and words[1] == "import":
            names.add(words[2])
    return names


def scan(scanner, qml_dir, extra_imports):
    with tempfile.TemporaryDirectory() as work:
        # The imports the .qml files do not hold, as one file of its own.
        extra = pathlib.Path(work) / "ExtraImports.qml"
        extra.write_text("".join(f"import {name}\n" for name in sorted(extra_imports)) + "QtObject {}\n")
        output = []
        for root in (ROOT / "src", pathlib.Path(work)):
            result = subprocess.run([scanner, "-rootPath", str(root), "-importPath", qml_dir],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                sys.exit(f"FAIL: {scanner} over {root} ended with {result.returncode}:\n{result.stderr}")
            output.extend(json.loads(result.stdout))
    return [entry for entry in output if entry.get("type") == "module"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    scanner = sys.argv[1]
    qml_dir = subprocess.run([sys.argv[2], "--query", "QT_INSTALL_QML"], capture_output=True, text=True,
                             check=True).stdout.strip()

    program_imports = set()
    for path in (ROOT / "src").rglob("*.qml"):
        program_imports.update(IMPORT_LINE.findall(path.read_text(encoding="utf-8")))
    embedded = cxx_qml_imports()
    program_imports |= embedded
    extra = set(embedded) | set(STYLE_IMPORTS)
    for module, loaded in RUNTIME_IMPORTS.items():
        if module in program_imports:
            extra.update(loaded)

    modules = {}
    for entry in scan(scanner, qml_dir, extra):
        modules.setdefault(entry["name"], entry)

    ours = project_modules()
    packages = listed_packages()
    failures = []
    resolved = {}
    for name, entry in sorted(modules.items()):
        if name == "Vantoro" or name.startswith("Vantoro."):
            if name not in ours:
                failures.append(f"{name}: imported, but no QML module of src/ defines it")
            continue
        qmldir = pathlib.Path(entry["path"]) / "qmldir" if entry.get("path") else None
        if qmldir and qmldir.is_file():
            resolved[name] = qmldir
    optional = set()
    for qmldir in resolved.values():
        optional |= optional_imports(qmldir)

    for name in sorted(modules):
        if name == "Vantoro" or name.startswith("Vantoro."):
            continue
        qmldir = resolved.get(name)
        if qmldir is None:
            if name in optional and name not in program_imports:
                continue
            failures.append(f'{name}: module "{name}" is not installed (no qmldir under {qml_dir})')
            continue
        package = owning_package(qmldir)
        if package is None:
            failures.append(f"{name}: {qmldir} belongs to no Debian package")
        elif package not in packages:
            failures.append(f"{name}: package {package} ({qmldir}) is missing from scripts/install-deps.sh")

    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"{len(resolved)} QML modules installed by scripts/install-deps.sh; "
          f"{len([m for m in modules if m.startswith('Vantoro')])} of the project")
    return 0


if __name__ == "__main__":
    sys.exit(main())
