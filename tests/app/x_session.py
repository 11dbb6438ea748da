"""A virtual X display with a window manager and the program's workstations on it, driven by
keys as a user drives them. Every wait is bounded and every child ends with the session."""

import ctypes
import os
import shutil
import signal
import subprocess
import time

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xdotool", "import", "convert")


class WalkError(AssertionError):
    pass


def _die_with_parent():
    # A walk killed outright (SIGKILL) leaves no display or program behind.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def missing_tools():
    return [t for t in TOOLS if shutil.which(t) is None]


def wait_for(what, probe, timeout=20.0, step=0.1):
    """probe() until it returns something true; WalkError naming `what` after `timeout`."""
    end = time.monotonic() + timeout
    while True:
        got = probe()
        if got:
            return got
        if time.monotonic() > end:
            raise WalkError("timed out waiting for " + what)
        time.sleep(step)


class XSession:
    def __init__(self, shots):
        self.shots = shots
        self.children = []
        self.env = dict(os.environ)
        self.env.pop("QT_QPA_PLATFORM", None)
        # Xvfb picks a free display itself and says which, so parallel runs never collide.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        self.children.append(xvfb)
        os.close(write_end)
        number = b""
        end = time.monotonic() + 20
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            if time.monotonic() > end or xvfb.poll() is not None:
                os.close(read_end)
                raise WalkError("Xvfb did not start")
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                chunk = None
            if chunk:
                number += chunk
            else:
                time.sleep(0.05)
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.children.append(self.spawn(["openbox"]))
        time.sleep(1)

    def spawn(self, argv, cwd=None, env=None):
        return subprocess.Popen(argv, cwd=cwd, env=env or self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True,
                                preexec_fn=_die_with_parent)

    def x(self, *argv, check=True, timeout=10):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout)
        if r.returncode != 0:
            if check:
                raise WalkError(" ".join(argv) + ": " + r.stderr.strip())
            return None
        return r.stdout

    def shot(self, name):
        path = os.path.join(self.shots, name + ".png")
        self.x("import", "-window", "root", path, timeout=30)
        return path

    def close(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.kill()
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


class Workstation:
    """One running program, known by its process id."""

    def __init__(self, session, name, program, cwd, home):
        self.s = session
        self.name = name
        env = dict(session.env)
        env["HOME"] = home
        env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
        os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
        self.proc = session.spawn([program], cwd=cwd, env=env)
        session.children.append(self.proc)

    def alive(self):
        return self.proc.poll() is None

    def windows(self):
        # --all: the criteria together, not either of them.
        out = self.s.x("xdotool", "search", "--all", "--onlyvisible", "--pid",
                       str(self.proc.pid), "--name", ".", check=False)
        return out.split() if out else []

    def title(self, wid):
        return (self.s.x("xdotool", "getwindowname", wid, check=False) or "").strip()

    def active_title(self):
        """The title of the active window when it is one of this program's, else None."""
        wid = (self.s.x("xdotool", "getactivewindow", check=False) or "").strip()
        if not wid:
            return None
        pid = (self.s.x("xdotool", "getwindowpid", wid, check=False) or "").strip()
        if pid != str(self.proc.pid):
            return None
        return self.title(wid)

    def focus(self, title_part, timeout=20):
        """Activates this program's newest window whose title holds `title_part`."""
        def probe():
            if not self.alive():
                raise WalkError(self.name + ": the program ended")
            for wid in reversed(self.windows()):
                if title_part in self.title(wid):
                    return wid
            return None
        wid = wait_for(self.name + ": a window \"" + title_part + "\"", probe, timeout)
        # Without --sync, which can wait for ever; the activation is waited for below.
        def activated():
            if title_part in (self.active_title() or ""):
                return True
            # The window manager refuses the request while another program's modal window is
            # active; giving the window the keyboard focus itself then does what a click does.
            self.s.x("xdotool", "windowactivate", wid, check=False)
            time.sleep(0.2)
            if title_part not in (self.active_title() or ""):
                self.s.x("xdotool", "windowraise", wid, check=False)
                self.s.x("xdotool", "windowfocus", wid, check=False)
            return False
        wait_for(self.name + ": \"" + title_part + "\" active", activated, timeout, step=0.5)
        return wid

    def regain(self, *title_parts, timeout=20):
        """The title of this program's active window once it has the focus again: a closed box
        may leave it with another program, as a user then clicks the first of its windows
        whose title holds one of `title_parts`.
        Its modal box, when one is open, takes the focus in the window's place."""
        def probe():
            if not self.alive():
                raise WalkError(self.name + ": the program ended")
            t = self.active_title()
            if t is not None:
                return t
            wids = self.windows()
            for wid in [w for p in title_parts for w in wids if p in self.title(w)][:1]:
                self.s.x("xdotool", "windowactivate", wid, check=False)
                time.sleep(0.3)
                if self.active_title() is None:
                    self.s.x("xdotool", "windowfocus", wid, check=False)
            return None
        return wait_for(self.name + ": the focus back", probe, timeout, step=0.3)

    def expect(self, title_part, timeout=20):
        """Waits until this program's active window holds `title_part` in its title."""
        def probe():
            if not self.alive():
                raise WalkError(self.name + ": the program ended")
            t = self.active_title()
            return t is not None and title_part in t
        try:
            wait_for(self.name + ": active window \"" + title_part + "\"", probe, timeout)
        except WalkError:
            raise WalkError(self.name + ": the active window is \"" + str(self.active_title())
                            + "\", not \"" + title_part + "\"")

    def key(self, *keys, pause=0.3):
        self.s.x("xdotool", "key", "--clearmodifiers", *keys)
        time.sleep(pause)

    def type(self, text, pause=0.3):
        # Plain ASCII only: xdotool lower-cases accented capitals.
        assert text.isascii(), text
        self.s.x("xdotool", "type", "--delay", "30", text)
        time.sleep(pause)
