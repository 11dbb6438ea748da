#!/usr/bin/python3
"""Fails on an include that runs against the layering of src/ and tools/.

Dependencies flow one way: app -> subsystems -> core/ui -> core -> core/store. Every library
sees the whole of src/ as its include root (headers are named "core/store/table.h"), so the
compiler cannot keep a layer from reaching up; this check does:

  core/error      the error base every layer throws from: includes nothing of ours
  core/store      includes only the store and core/error
  core/statements the statement language: the store only (wzdb carries it)
  core/domain     the domain's types and rules: the store only (the rest of core links it)
  core/*          the core and the store, never core/ui, never Qt
  core/ui         the core and Qt
  a subsystem     the core (not core/ui) and itself, never Qt, never its own screens
  its screens     the core, core/ui, Qt and their own subsystem
  app             anything
  tools/demo      the core (not core/ui) and the prescription rules, never Qt
  tools/wzdb      the store and the statement language
  tools/wzforras  the store only
  tools/wzupdate  the core and the store, never Qt
  tools/wzsign    the service rules, the core and the store, never Qt
  tools/icon      core/ui (the program's pictures) and Qt

A subsystem never includes another subsystem: a helper that two of them need lives in the
core, and a screen opens another subsystem's screen through the screen registry.

Usage: check-layering.py [REPO]   (prints each bad include as FILE:LINE: reason)
"""
import pathlib
import re
import sys

SUBSYSTEMS = {"masterdata", "prescriptions", "eprescription", "settlement", "service"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_qt(header):
    return re.match(r"Q[A-Za-z]*(/|$)|Qt[A-Za-z]*/", header) is not None


def layer_of(rel):
    """The layer of a file or header named relative to src/ (or tools/ for the tools)."""
    parts = rel.split("/")
    if parts[0] == "core":
        if len(parts) > 2 and parts[1] in ("store", "ui", "error", "statements", "domain"):
            return "core/" + parts[1]
        return "core"
    if parts[0] in SUBSYSTEMS:
        if len(parts) > 2 and parts[1] == "screens":
            return parts[0] + "/screens"
        return parts[0]
    return parts[0]  # app, or a tool's own folder


def allowed(source, target):
    """None when `source` may include a header of layer `target`, else the reason."""
    if target == source:
        return None
    if target == "app":
        return "nothing includes the program's own main layer"
    if source == "core/error":
        return "the error base includes nothing of ours"
    if target == "core/error":
        return None
    if source == "core/store":
        return "the table store includes only itself"
    if source == "core/statements":
        return None if target == "core/store" else "the statement language stands on the store only"
    if target == "core/statements" and source != "icon":
        return None
    if source == "core/domain":
        return None if target == "core/store" else "the domain stands on the store only"
    if target == "core/domain" and source not in ("core/store", "core/statements"):
        return None
    if source == "core":
        if target == "core/store" or target == "core":
            return None
        return "core stands on the core and the store only"
    if source == "demo":
        # The demo's prescriptions are priced by the program's own rules.
        if target in ("core/store", "core", "prescriptions"):
            return None
        return "demo stands on the core, the store and the prescription rules only"
    if source == "wzdb":
        return None if target == "core/store" else "wzdb stands on the store and the statement language only"
    if source == "wzforras":
        return None if target == "core/store" else f"{source} stands on the store only"
    if source == "wzupdate":
        # It checks the download's signature itself, with the service's own check.
        if target in ("service", "core", "core/store"):
            return None
        return "the update copier stands on the service rules and the core only"
    if source == "wzsign":
        if target in ("service", "core", "core/store"):
            return None
        return "the signing tool stands on the service rules and the core only"
    if source == "core/ui":
        return None if target in ("core", "core/store") else "core/ui stands on the core only"
    if source == "icon":
        return None if target == "core/ui" else "the icon tool stands on core/ui only"
    if source in SUBSYSTEMS:
        if target in ("core", "core/store"):
            return None
        if target == "core/ui" or target.endswith("/screens"):
            return "rules never include screens or the screen framework"
        return "a subsystem never includes another subsystem (shared helpers live in the core)"
    if source.endswith("/screens"):
        own = source.split("/")[0]
        if target in ("core", "core/store", "core/ui", own):
            return None
        if target.endswith("/screens"):
            return "no subsystem includes another's screens (open them through the screen registry)"
        return "a subsystem never includes another subsystem (shared helpers live in the core)"
    if source == "app":
        return None
    return f"unknown layer {source}"


def qt_allowed(source):
    return source in ("core/ui", "app", "icon") or source.endswith("/screens")


def check(repo):
    bad = []
    roots = [("src", repo / "src"), ("tools", repo / "tools")]
    for kind, root in roots:
        for path in sorted(root.rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            source = layer_of(rel)
            if kind == "tools":
                source = rel.split("/")[0]
            for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quoted, header = m.group(1) == '"', m.group(2)
                where = f"{path.relative_to(repo)}:{n}"
                if not quoted:
                    if is_qt(header) and not qt_allowed(source):
                        bad.append(f"{where}: <{header}>: {source} is plain C++ without Qt")
                    continue
                first = header.split("/")[0]
                if kind == "tools" and first == source:
                    continue  # a tool's own headers
                if first == "core" or first in SUBSYSTEMS or first == "app":
                    why = allowed(source, layer_of(header))
                    if why:
                        bad.append(f'{where}: "{header}": {why}')
                elif kind == "src" and not (path.parent / header).is_file():
                    bad.append(f'{where}: "{header}": not a header of src/')
    return bad


def main():
    repo = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    bad = check(repo.resolve())
    for b in bad:
        print(b)
    print(f"layering: {len(bad)} include(s) against the layering")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
