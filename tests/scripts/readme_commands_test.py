#!/usr/bin/python3
"""Runs the commands README.md shows against a finished build: every line of its ```sh blocks,
with "build" standing for that build, and every GoogleTest filter it names in its text.

A command that a person runs by hand (it starts the program on a display, or serves until it
is stopped), or that the test command itself runs, is listed here with that reason instead.
A README command that is neither run nor listed fails the test, so that the README and what
it promises stay together.

Usage: readme_commands_test.py REPO BUILD_DIR
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

NOT_RUN_HERE = {
    "scripts/start-demo.sh": "starts the program on the user's display",
    "scripts/run-tests.sh": "the test command itself, which runs this test",
    "scripts/package.sh": "the test command's package phase runs it",
    "scripts/demo-ftp-server.sh": "serves until it is stopped, for a person trying the update",
    "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug":
        "the test command configures each of its builds this way (its asan phase is Debug)",
    "cmake --build build": "the test command builds each of its builds this way",
    'ctest --test-dir build --output-on-failure -j"$(nproc)"':
        "the test command runs each build's tests this way, this test among them",
    "WZ_SCREENSHOT_DIR=/tmp/screens build/tests/app/test_app_screens_legible":
        "CTest runs test_app_screens_legible itself in every build with the screens",
    "bench/run-benchmarks.sh": "a benchmark run of its own release build, for minutes",
    'bench/run-benchmarks.sh --n 100000 --repeat 5 --only "raw sort store"':
        "a benchmark run of its own release build, for minutes",
}

failures = []


def fail(text):
    failures.append(text)
    print("FAILED: " + text)


def readme_blocks(readme):
    """The command lines of each sh block, their comments and blank lines left out."""
    blocks, current = [], None
    for line in readme.splitlines():
        if current is None:
            if line.strip() == "```sh":
                current = []
        elif line.strip() == "```":
            blocks.append(current)
            current = None
        else:
            command = re.sub(r"(^|\s+)#.*$", "", line).strip()
            if command:
                current.append(command)
    return blocks


class Runner:
    def __init__(self, repo, build, work):
        self.repo, self.build, self.work = repo, build, work
        self.cwd = work
        self.env = dict(os.environ)
        self.env["PATH"] = f"{build}/tools{os.pathsep}{self.env.get('PATH', '')}"
        self.env.setdefault("QT_QPA_PLATFORM", "offscreen")
        self.demo = None

    def in_build(self, command):
        # "build" as a word or a path's first part, as a user types it in the source folder.
        return re.sub(r"(?<![\w./-])build(?=/|\s|$)", str(self.build), command)

    def sh(self, command, cwd=None):
        r = subprocess.run(["bash", "-c", command], cwd=cwd or self.cwd, env=self.env,
                           capture_output=True, text=True, timeout=300)
        return r.returncode, r.stdout, r.stderr

    def demo_org(self):
        # A demo installation stands for the README's main directory.
        if self.demo is None:
            self.demo = self.work / "demo"
            code, _, err = self.sh(f"'{self.build}/tools/demo/wzdemo' '{self.demo}'")
            if code != 0:
                raise RuntimeError("wzdemo failed: " + err)
        return self.demo / "D123456"

    def ctest_copy(self):
        """The build's CTest files in a folder of their own: a CTest run inside this one must
        not write into the build's Testing folder while the outer run writes there too. The
        test commands in them are absolute paths, so the copy runs the same tests."""
        copy = self.work / "ctest-files"
        for dirpath, _, files in os.walk(self.build):
            rel = Path(dirpath).relative_to(self.build)
            if rel.parts and rel.parts[0] == "Testing":
                continue
            for f in files:
                if f == "CTestTestfile.cmake":
                    (copy / rel).mkdir(parents=True, exist_ok=True)
                    shutil.copy(Path(dirpath) / f, copy / rel / f)
        return copy

    def run(self, command):
        """Runs one README line; returns a failure text or None."""
        if command.startswith("cd /srv/wzelbor/"):
            self.cwd = self.demo_org()
            return None
        if command.startswith("build/fuzz/") and "[" in command:
            # The synopsis, with its options filled in.
            command = command.replace("[--mutations N] [--seed S] [--verbose]",
                                      "--mutations 2 --seed 7")
            command = command.replace(" fuzz/corpus/", f" {self.repo}/fuzz/corpus/")
        if command.startswith("build/tools/wzsign"):
            self.cwd = self.work / "signing"
            self.cwd.mkdir(exist_ok=True)
            (self.cwd / "wzelbor_240012.exe").write_bytes(b"a program version")
        if command.startswith("ctest --test-dir build "):
            command = command.replace("--test-dir build", f"--test-dir '{self.ctest_copy()}'")
        code, out, err = self.sh(self.in_build(command))
        if code != 0:
            return f"exit status {code}\n{out}{err}"
        return self.check(command, out)

    def check(self, command, out):
        if "--gtest_filter=" in command:
            m = re.search(r"\[  PASSED  \] (\d+) test", out)
            if not m or int(m.group(1)) == 0:
                return "no test ran:\n" + out
        elif command.startswith("ctest "):
            m = re.search(r"tests passed, 0 tests failed out of (\d+)", out)
            if not m or int(m.group(1)) == 0:
                return "CTest ran no test:\n" + out
        elif " keygen " in command:
            mode = stat.S_IMODE((self.cwd / "update.secret").stat().st_mode)
            if mode & 0o077:
                return f"the secret key is readable by others (mode {mode:o})"
        elif " sign " in command and not (self.cwd / "wzelbor_240012.exe.sig").exists():
            return "no signature written"
        elif " verify " in command and out.strip() != "good":
            return "the signature is not good: " + out
        elif command.startswith("wzdb exec") and "count" in command:
            if not re.fullmatch(r"\s*\d+ rekord\s*", out):
                return "no count printed: " + out
        return None


def gtest_filters(readme):
    """Each `binary --gtest_filter='X'` of the text."""
    return re.findall(r"([\w/.-]*test_\w+) --gtest_filter='([^']+)'", readme)


def binary(build, name):
    """A test binary named bare in the text, found in the build."""
    if "/" in name:
        return Path(re.sub(r"^build/", f"{build}/", name))
    found = list(build.glob(f"tests/**/{name}"))
    return found[0] if found else None


def main():
    repo, build = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    readme = (repo / "README.md").read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory(prefix="wz-readme-") as tmp:
        runner = Runner(repo, build, Path(tmp))
        for block in readme_blocks(readme):
            runner.cwd = runner.work
            for command in block:
                if command in NOT_RUN_HERE:
                    print(f"not run here: {command}  ({NOT_RUN_HERE[command]})")
                    continue
                why = runner.run(command)
                if why:
                    fail(f"{command}: {why}")
                else:
                    print(f"ran: {command}")
    for name, pattern in gtest_filters(readme):
        exe = binary(build, name)
        if exe is None or not exe.exists():
            # The core-only build has no screens, but every binary named is one of the rules.
            fail(f"{name}: no such test binary in {build}")
            continue
        r = subprocess.run([str(exe), "--gtest_list_tests", f"--gtest_filter={pattern}"],
                           capture_output=True, text=True, timeout=120)
        cases = [l for l in r.stdout.splitlines() if l.startswith("  ")]
        if r.returncode != 0 or not cases:
            fail(f"{name} --gtest_filter='{pattern}' selects no test")
        else:
            print(f"{name} --gtest_filter='{pattern}' selects {len(cases)} tests")
    if failures:
        print(f"{len(failures)} README commands failed")
        return 1
    print("every README command ran or is run elsewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
