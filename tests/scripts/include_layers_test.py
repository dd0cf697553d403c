#!/usr/bin/env python3
"""The includes of src/ point one way: down.

The layers, from the bottom: platform/ and l10n/, core/, shared/, the
features, app/ and main.cpp. A file may include its own area and anything
below it, with three rules that say what "below" excludes:

- core/, shared/ and platform/ include nothing from features/ (or app/);
- a feature includes another feature's domain/ only, never its data/ or
  presentation/: what two features share moves down to core/ or shared/;
- nothing but app/ and main.cpp includes app/.

An include is read from a quoted #include line ("features/x/..."); system
includes in angle brackets are not the project's files. Comments and text
inside string literals are not include lines, so only lines that start with
"#include" count.

The includes between features that still point sideways, and wait for what
they share to move down, are listed in include_layers_known.txt beside this
script ("<file>: <include>", one a line). A listed include is tolerated; an
upward include that is not listed fails, and so does a listed one that is
gone, so the list only shrinks.

Usage: include_layers_test.py [<src directory>]
       include_layers_test.py --self-test
With no argument it checks the src/ of this checkout. --self-test plants
each kind of upward include in a temporary tree and checks that each is
reported, that allowed includes are not, and that the list of known ones
tolerates exactly what it names.
"""
import pathlib
import re
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
KNOWN = pathlib.Path(__file__).resolve().with_name("include_layers_known.txt")
SOURCE_SUFFIXES = {".h", ".cpp", ".hpp", ".cc", ".in"}
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LOWER_AREAS = ("core", "shared", "platform", "l10n")


def feature_of(parts):
    """The feature a src-relative path belongs to, or None."""
    if len(parts) >= 2 and parts[0] == "features":
        return parts[1]
    return None


def violation(source_parts, target):
    """Why an include of target from the file at source_parts points up, or
    None when it is allowed."""
    target_parts = pathlib.PurePosixPath(target).parts
    if not target_parts:
        return None
    top = target_parts[0]
    source_top = source_parts[0] if source_parts else ""
    if top == "app" and source_top not in ("app", "main.cpp"):
        return "only the app includes app/"
    if top != "features":
        return None
    if source_top in LOWER_AREAS:
        return f"{source_top}/ includes nothing from features/"
    source_feature = feature_of(source_parts)
    target_feature = feature_of(target_parts)
    if source_feature is None or target_feature is None or source_feature == target_feature:
        return None
    layer = target_parts[2] if len(target_parts) > 2 else ""
    if layer in ("data", "presentation"):
        return f"features/{source_feature} reaches into features/{target_feature}/{layer}/"
    return None


def read_known(path):
    """The tolerated includes of the list at path, as (file, include) pairs."""
    known = set()
    if not path.exists():
        return known
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        file, _, include = line.partition(": ")
        known.add((file, include))
    return known


def upward_includes(src):
    """Every upward include under src, as (file, line, include, reason)."""
    found = []
    for path in sorted(src.rglob("*")):
        if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
            continue
        relative = path.relative_to(src)
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE_LINE.finditer(text):
            reason = violation(relative.parts, match.group(1))
            if reason:
                line = text.count("\n", 0, match.start()) + 1
                found.append((relative.as_posix(), line, match.group(1), reason))
    return found


def check(src, known=frozenset()):
    """The failures of src: every upward include that known does not list,
    as "path:line: include (reason)", and every listed one that is gone."""
    found = upward_includes(src)
    # Only a sideways include between features may wait in the list: core,
    # shared and platform never include a feature.
    failures = [
        f"{file}: {include} cannot be listed as known: only features may wait for a move"
        for file, include in sorted(known)
        if not file.startswith("features/")
    ]
    failures += [
        f'{file}:{line}: "{include}" ({reason})'
        for file, line, include, reason in found
        if (file, include) not in known
    ]
    present = {(file, include) for file, _, include, _ in found}
    failures += [
        f"{file}: {include} is listed as known but no longer points up: remove it from the list"
        for file, include in sorted(known - present)
    ]
    return failures


def self_test():
    # (file, its include, whether the check must report it)
    cases = [
        ("core/pdf/report.cpp", "features/office/domain/entities/input.h", True),
        ("core/i18n/labels.cpp", "features/technician/data/repositories/x.h", True),
        ("shared/widgets/w.cpp", "features/office/presentation/screens/v.h", True),
        ("platform/clock.cpp", "features/auth/data/sign_in_service.h", True),
        ("l10n/localizer.cpp", "features/auth/data/sign_in_service.h", True),
        ("features/tickets/data/t.cpp", "features/office/data/repositories/steps.h", True),
        ("features/client/presentation/screens/c.cpp", "features/tickets/presentation/providers/p.h", True),
        ("core/router/r.cpp", "app/vantoro_app.h", True),
        ("features/office/presentation/screens/s.cpp", "app/app_routes.h", True),
        # Allowed: down, within a feature, another feature's domain, the app.
        ("features/office/data/o.cpp", "core/database/tables/database_tables.h", False),
        ("features/office/data/o.cpp", "shared/models/geo_point.h", False),
        ("core/map/m.h", "shared/models/geo_point.h", False),
        ("features/office/presentation/screens/s.cpp", "features/office/data/repositories/r.h", False),
        ("features/client/presentation/screens/c.cpp", "features/office/domain/entities/e.h", False),
        ("app/vantoro_app.cpp", "features/office/presentation/screens/office_sections.h", False),
        ("main.cpp", "app/vantoro_app.h", False),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as directory:
        src = pathlib.Path(directory) / "src"
        for index, (file, include, _) in enumerate(cases):
            # One tree per case, so each report belongs to one planted line.
            tree = src / str(index)
            path = tree / file
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(
                f'// #include "{include}" in a comment is no include\n'
                f'#include <QString>\n#include "{include}"\n',
                encoding="utf-8",
            )
        for index, (file, include, must_fail) in enumerate(cases):
            reports = check(src / str(index))
            if must_fail and len(reports) != 1:
                failures.append(f"not reported: {file} including {include}: {reports}")
            if reports and ":3:" not in reports[0]:
                failures.append(f"wrong line in the report of {file}: {reports}")
            if not must_fail and reports:
                failures.append(f"reported though allowed: {file} including {include}: {reports}")
        # A listed include is tolerated, an unlisted one beside it is not, and
        # a listed one that is gone is reported.
        tree = src / "known"
        planted = tree / "features/client/presentation/screens/c.cpp"
        planted.parent.mkdir(parents=True)
        planted.write_text(
            '#include "features/tickets/presentation/providers/p.h"\n'
            '#include "features/office/data/repositories/steps.h"\n',
            encoding="utf-8",
        )
        known = {
            ("features/client/presentation/screens/c.cpp", "features/tickets/presentation/providers/p.h"),
            ("features/office/data/gone.cpp", "features/technician/data/x.h"),
        }
        reports = check(tree, known)
        if len(reports) != 2 or "steps.h" not in reports[0] or "gone.cpp" not in reports[1]:
            failures.append(f"the list of known includes is not applied as it should be: {reports}")
        # The list cannot excuse core.
        core_file = tree / "core/pdf/report.cpp"
        core_file.parent.mkdir(parents=True)
        core_file.write_text('#include "features/office/domain/entities/input.h"\n', encoding="utf-8")
        core_known = known | {("core/pdf/report.cpp", "features/office/domain/entities/input.h")}
        reports = check(tree, core_known)
        if not any("cannot be listed" in report for report in reports):
            failures.append(f"a listed include of core was excused: {reports}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    src = pathlib.Path(argv[1]) if len(argv) > 1 else ROOT / "src"
    found = check(src, read_known(KNOWN))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} failure(s): move what an include shares down to core/ or shared/.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
