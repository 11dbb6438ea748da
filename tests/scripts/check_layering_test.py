#!/usr/bin/python3
"""The layering check over small trees: each include against the layers is reported with its
file and line, and the includes the layers may make pass."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layering.py"

ALLOWED = {
    "src/core/store/dbf/a.h": ['#include "core/store/io/file.h"', '#include "core/error/error.h"'],
    "src/core/rules/a.h": ['#include "core/store/table.h"', '#include "core/rules/b.h"',
                           "#include <string>"],
    "src/core/ui/a.h": ['#include "core/rules/a.h"', "#include <QWidget>"],
    "src/settlement/a.h": ['#include "core/schema/schema.h"', '#include "settlement/b.h"'],
    "src/masterdata/screens/a.h": ['#include "core/ui/a.h"', '#include "masterdata/a.h"',
                                   "#include <QtWidgets/QDialog>"],
    "src/app/main.cpp": ['#include "masterdata/screens/a.h"', '#include "core/ui/a.h"'],
    "tools/demo/a.cpp": ['#include "demo/a.h"', '#include "core/schema/schema.h"'],
    "tools/wzdb/a.cpp": ['#include "core/statements/executor.h"', '#include "core/store/table.h"'],
    "src/core/statements/a.h": ['#include "core/store/session.h"'],
    "src/service/a.h": ['#include "core/statements/executor.h"'],
    "src/core/domain/a.h": ['#include "core/store/dbf/value.h"', '#include "core/domain/b.h"'],
    "src/core/rules/c.h": ['#include "core/domain/a.h"'],
}

# file: (include, the words the report gives)
AGAINST = {
    "src/core/store/table.h": ('#include "core/rules/date.h"', "includes only itself"),
    "src/core/error/bad.h": ('#include "core/store/table.h"', "includes nothing of ours"),
    "src/core/rules/bad.h": ("#include <QString>", "without Qt"),
    "src/core/schema/bad.h": ('#include "core/ui/menu.h"', "core and the store only"),
    "src/core/platform/bad.h": ('#include "settlement/record.h"', "core and the store only"),
    "src/prescriptions/bad.h": ('#include "core/ui/menu.h"', "never include screens"),
    "src/prescriptions/bad2.h": ('#include "masterdata/picker.h"', "another subsystem"),
    "src/eprescription/bad.cpp": ("#include <QFile>", "without Qt"),
    "src/masterdata/screens/bad.h": ('#include "prescriptions/screens/entry.h"',
                                     "another's screens"),
    "src/core/ui/bad.h": ('#include "masterdata/a.h"', "core only"),
    "src/core/startup/bad.h": ('#include "app/shell_ui.h"', "program's own main layer"),
    "tools/demo/bad.cpp": ('#include "core/ui/menu.h"', "the prescription rules only"),
    "tools/wzdb/bad.cpp": ('#include "core/schema/schema.h"', "statement language only"),
    "src/core/statements/bad.h": ('#include "core/rules/date.h"', "stands on the store only"),
    "src/core/domain/bad.h": ('#include "core/rules/messages.h"', "domain stands on the store"),
    "src/core/store/bad.h": ('#include "core/domain/money.h"', "includes only itself"),
}


def run(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name, lines in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("#pragma once\n" + "\n".join(lines) + "\n", encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True,
                              text=True)
        return done.returncode, done.stdout


def main():
    failures = []
    rc, out = run(ALLOWED)
    if rc != 0:
        failures.append("allowed includes were reported:\n" + out)
    for name, (include, why) in AGAINST.items():
        rc, out = run({**ALLOWED, name: [include]})
        expected = f"{name}:2: "
        if rc != 1 or expected not in out or why not in out or out.count("\n") != 2:
            failures.append(f"{name} with {include}: expected one report naming {why!r}, got "
                            f"status {rc}:\n{out}")
    for f in failures:
        print("FAIL:", f)
    print(f"{len(AGAINST) + 1 - len(failures)} of {len(AGAINST) + 1} trees as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
