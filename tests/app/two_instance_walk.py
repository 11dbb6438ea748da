#!/usr/bin/python3
"""Two workstations on one demo installation under a virtual X display, driven by keys and clicks
as their users drive them: New pressed on both, a period closed on one while the other's entry
form is open, and the settlement run beside recording. The outcome is read back from the tables,
and the pictures taken on the way stay in SHOTS_DIR.

usage: two_instance_walk.py WZELBOR WZDEMO SHOTS_DIR   (WZ_WALK=NAME runs one walk alone)
Exits 77 when the X tools are missing."""

import importlib.util
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_session  # noqa: E402
from x_session import WalkError, Workstation, XSession  # noqa: E402

MENU = "TB kód"
ENTRY = "Vények rögzítése"
SETTLEMENT = "TB elszámolás"
PERIOD_CLOSE = "Elszámolás lezárása"
ERROR_BOX = "Hiba"


class Stopped(BaseException):
    """Ends every walk at once, through their clean-up."""


def table(path):
    import dbfread
    return list(dbfread.DBF(path, char_decode_errors="replace"))


class Walk:
    def __init__(self, name, wzelbor, wzdemo, shots, work):
        self.name = name
        self.wzelbor = wzelbor
        self.shots = shots
        self.root = os.path.join(work, name)
        os.makedirs(self.root)
        self.demo = os.path.join(self.root, "demo")
        r = os.spawnv(os.P_WAIT, wzdemo, [wzdemo, self.demo])
        if r != 0:
            raise WalkError("wzdemo failed")
        self.org = os.path.join(self.demo, "D123456")
        # The pictures of an earlier run go, so that those left are this run's.
        for old in os.listdir(shots):
            if old.startswith(name + "-") and old.endswith(".png"):
                os.remove(os.path.join(shots, old))
        self.session = XSession(shots)
        self.started = time.monotonic()

    def workstation(self, name):
        home = os.path.join(self.root, "home-" + name)
        w = Workstation(self.session, name, self.wzelbor, self.demo, home)
        w.focus(MENU, timeout=30)
        time.sleep(3)  # the menu takes its letters once it has finished opening
        return w

    def shot(self, label):
        return self.session.shot(self.name + "-" + label)

    def close(self):
        self.session.close()
        return time.monotonic() - self.started


def answer_boxes(walk, w, back_to, label, limit=4, also=(), keys=None):
    """Photographs and answers each box `w` shows until its window `back_to` (or one of `also`)
    is active again: Enter, or the key `keys(title)` names. The boxes' titles."""
    titles = []
    time.sleep(0.5)
    while True:
        title = w.regain(back_to, *also)
        # A report's preview is named after its screen ("TB elszámolás összesítő – …") and is
        # answered like a box.
        answered = keys is not None and keys(title) != "Return"
        if not answered and any(t in title for t in (back_to,) + tuple(also)):
            return titles
        if len(titles) == limit:
            raise WalkError(w.name + ": boxes keep coming: " + ", ".join(titles))
        titles.append(title)
        walk.shot("%s-%d" % (label, len(titles)))
        w.key(keys(title) if keys else "Return", pause=0.8)


def refused(walk, w, label):
    """The action just taken is refused with an error box, and the entry form is back."""
    titles = answer_boxes(walk, w, ENTRY, label)
    if ERROR_BOX not in titles:
        raise WalkError(w.name + ": " + label + ": no error box, only " + str(titles))


# Where the entry form's fields and its Felvitel button are on the 1280x1024 screen: the form
# opens maximized, so the places are the same on every workstation.
HEADER_FIELDS = [("orvos", 303, 107), ("taj", 749, 107), ("pecset", 1055, 107),
                 ("fdat", 303, 135), ("bdat", 749, 135), ("kdat", 1055, 135),
                 ("szuldat", 303, 163), ("bno", 303, 275)]
FELVITEL = (76, 932)
SETTLEMENT_OK = (887, 672)
GRID_FIRST_ROW = "1180x20+45+360"  # the lines grid's rows, within their cells
GRID_SECOND_ROW = "1180x20+45+393"
SORSZAM_FIELD = "320x18+142+42"


def same_area(png1, png2, area):
    """Whether `area` (WxH+X+Y) is the same in both pictures, pixel for pixel."""
    out = subprocess.run(["compare", "-metric", "AE", png1 + "[" + area + "]",
                          png2 + "[" + area + "]", "null:"], capture_output=True, text=True,
                         timeout=30)
    return out.stderr.strip() == "0"


def blank(png, area):
    """Whether `area` (WxH+X+Y) of the picture is one colour."""
    out = subprocess.run(["convert", png, "-crop", area, "-format", "%[fx:standard_deviation]",
                          "info:"], capture_output=True, text=True, timeout=30, check=True)
    deviation = float(out.stdout.strip())  # "nan" for a single colour, as ImageMagick divides
    return deviation != deviation or deviation == 0.0


def click(w, x, y):
    w.s.x("xdotool", "mousemove", str(x), str(y), "click", "1")
    time.sleep(0.4)


def leave_form(walk, w):
    """Esc undoes what is being edited and leaves the entry form; R's other screen, which the
    letter opens next with its question, is declined."""
    for _ in range(6):
        title = w.regain(ENTRY, MENU)
        if MENU in title:
            return
        if ENTRY in title:
            w.key("Escape", pause=0.8)
        elif title == "wzelbor":  # "Indulhat az indexelés ?": No is its default
            w.key("Return", pause=0.8)
        elif title == "Visszaállítás":  # the new prescription goes: Yes, left of the default
            w.key("shift+Tab")
            w.key("space", pause=0.8)
        else:
            walk.shot(w.name + "-leaving")
            raise WalkError(w.name + ": leaving the form showed " + title)
    raise WalkError(w.name + ": the entry form does not close")


def new_prescription(walk, w, label, header, item, quantity, datum=None, press_new=True):
    """New on the entry form (unless pressed already), the header typed field by field, one
    line and its quantity. The boxes shown on the way are answered and photographed; their
    titles are returned."""
    w.focus(ENTRY)
    if press_new:
        w.key("Insert")
    if datum:
        w.key("ctrl+a")
        w.type(datum)
    w.key("Tab", pause=0.8)
    titles = []
    # Leaving the date: its warning, if any, then the form for a scanned barcode (unused: Esc).
    while True:
        t = w.regain(ENTRY)
        if ENTRY in t:
            break
        titles.append(t)
        walk.shot("%s-%d" % (label, len(titles)))
        w.key("Return" if t == ERROR_BOX else "Escape", pause=0.8)
        if len(titles) > 3:
            raise WalkError(w.name + ": boxes keep coming: " + str(titles))
    for name, x, y in HEADER_FIELDS:
        click(w, x, y)
        w.key("ctrl+a")
        w.type(header[name])
    click(w, *FELVITEL)
    w.type(item)
    w.key("Tab", pause=0.8)
    w.expect(ENTRY)
    w.type(quantity)
    w.key("Tab", pause=0.8)
    w.expect(ENTRY)
    return titles


def lines_by_number(org):
    """Each prescription number's lines (item, quantity), and the numbers of the headers."""
    headers = [r["SORSZAM"].strip() for r in table(os.path.join(org, "forg.dbf"))]
    lines = {}
    for r in table(os.path.join(org, "forgtet.dbf")):
        lines.setdefault(r["SORSZAM"].strip(), []).append((r["CIKK"].strip(), r["MENNY"]))
    return headers, lines


HEADER_A = {"orvos": "210000000000000010", "taj": "123456788", "pecset": "1234567",
            "fdat": "20250210", "bdat": "20250211", "kdat": "20250212", "szuldat": "19500505",
            "bno": "M1610"}
HEADER_B = dict(HEADER_A, orvos="210000000000000007", taj="111222337", szuldat="19620303")
ITEM_A = "300822465"  # a wheelchair of the demo's items
ITEM_B = "350269975"  # a crutch


def walk_new_prescriptions(walk):
    """A and B press New together; A saves first; B's line stays its own and moves on with it."""
    headers_before, _ = lines_by_number(walk.org)
    nxt = str(max(int(n) for n in headers_before if n) + 1)
    a = walk.workstation("A")
    b = walk.workstation("B")
    shots = []
    for w in (a, b):
        w.focus(MENU)
        w.key("r")
        w.expect(ENTRY)
        w.key("Insert")
        shots.append(walk.shot(w.name + "-new"))
    if not same_area(*shots, SORSZAM_FIELD):
        raise WalkError("A and B show different numbers for New: " + str(shots))
    new_prescription(walk, a, "a-new", HEADER_A, ITEM_A, "1", press_new=False)
    a.key("ctrl+s", pause=1.0)
    shown = answer_boxes(walk, a, ENTRY, "a-saved")
    if shown:
        raise WalkError("A: its save showed " + str(shown))
    new_prescription(walk, b, "b-new", HEADER_B, ITEM_B, "2", press_new=False)
    # B's grid holds its own line alone: the row under it is as blank as the grid's background.
    shot = walk.shot("b-own-line")
    if blank(shot, GRID_FIRST_ROW) or not blank(shot, GRID_SECOND_ROW):
        raise WalkError("B's grid does not show its own line alone (" + shot + ")")
    b.key("ctrl+s", pause=1.0)
    shown = answer_boxes(walk, b, ENTRY, "b-renumbered")
    if shown != ["wzelbor"]:
        raise WalkError("B: its save showed " + str(shown) + ", not the new number's box")
    leave_form(walk, a)
    leave_form(walk, b)

    headers, lines = lines_by_number(walk.org)
    second = str(int(nxt) + 1)
    if headers.count(nxt) != 1 or headers.count(second) != 1:
        raise WalkError("the headers %s and %s: %d and %d" % (nxt, second, headers.count(nxt),
                                                              headers.count(second)))
    own_a = [c for c, _ in lines.get(nxt, [])]
    own_b = [c for c, _ in lines.get(second, [])]
    if ITEM_A not in own_a or ITEM_B in own_a:
        raise WalkError("A's %s holds the lines %s" % (nxt, lines.get(nxt)))
    if ITEM_B not in own_b or ITEM_A in own_b:
        raise WalkError("B's %s holds the lines %s" % (second, lines.get(second)))
    strays = [n for n in lines if n not in headers]
    if strays:
        raise WalkError("lines without a header: " + str({n: lines[n] for n in strays}))


def close_period(walk, b):
    """B closes the proposed period from its menu."""
    b.focus(MENU)
    b.key("z")
    b.expect(PERIOD_CLOSE)
    b.key("Tab")
    b.key("Tab")
    b.key("space")
    # "A kért időszak elszámolás-zárása megtörtént!"
    if answer_boxes(walk, b, MENU, "period-closed") != ["wzelbor"]:
        raise WalkError("B: the period close did not say it was done")


def tbzar(org):
    return table(os.path.join(org, "ceg.dbf"))[0]["TBZAR"]


def walk_closed_period(walk):
    """A has the entry form open and a January prescription in Modify; B closes January."""
    import datetime
    forg_before = table(os.path.join(walk.org, "forg.dbf"))
    a = walk.workstation("A")
    b = walk.workstation("B")
    a.focus(MENU)
    a.key("r")
    a.expect(ENTRY)
    a.key("ctrl+Home")
    a.key("F2")  # Modify on the first prescription, of January
    a.expect(ENTRY)
    close_period(walk, b)
    if tbzar(walk.org) != datetime.date(2025, 1, 31):
        raise WalkError("the period was not closed: " + str(tbzar(walk.org)))

    # The modification begun before is refused at its Save.
    a.focus(ENTRY)
    a.key("ctrl+s")
    refused(walk, a, "save-refused")
    a.key("Escape")  # undoes the edit

    # The next Modify at once.
    a.key("F2")
    refused(walk, a, "modify-refused")

    # A new prescription dated in the closed period: warned on leaving the date, refused at Save.
    warned = new_prescription(walk, a, "new-in-closed", HEADER_A, ITEM_A, "1", datum="20250120")
    if ERROR_BOX not in warned:
        raise WalkError("A: no warning on leaving a date in the closed period: " + str(warned))
    a.key("ctrl+s")
    refused(walk, a, "new-save-refused")
    leave_form(walk, a)
    if not (a.alive() and b.alive()):
        raise WalkError("a program ended")
    forg_after = table(os.path.join(walk.org, "forg.dbf"))
    if [dict(r) for r in forg_after] != [dict(r) for r in forg_before]:
        raise WalkError("the prescriptions changed although every save was refused")


def run_settlement(walk, settler, label):
    """OK on the open settlement screen; its boxes and previews answered. Their titles."""
    click(settler, *SETTLEMENT_OK)

    # The rejected prescriptions' list and the settlement's own come as print previews,
    # closed with Esc.
    def preview(title):
        report = title.startswith("TB elszámolás hibalista") or title.startswith(
            "TB elszámolás összesítő")
        return "Escape" if report else "Return"
    shown = answer_boxes(walk, settler, MENU, label + "-run", limit=8, also=(SETTLEMENT,),
                         keys=preview)
    walk.shot(label + "-run-done")
    if SETTLEMENT in (settler.active_title() or ""):
        settler.key("Escape")
    settler.regain(MENU)
    settler.expect(MENU)
    return shown


def open_entry_and_modify(recorder):
    recorder.focus(MENU)
    recorder.key("r")
    recorder.expect(ENTRY)
    recorder.key("F2")  # Modify on the last prescription, of February
    recorder.expect(ENTRY)


def save_and_leave(walk, recorder, label):
    """The recorder's modification saves as if nobody settled, and the form closes."""
    recorder.focus(ENTRY)
    recorder.key("ctrl+s", pause=1.0)
    shown = answer_boxes(walk, recorder, ENTRY, label + "-saved")
    if shown:
        raise WalkError(recorder.name + ": its save showed " + str(shown))
    leave_form(walk, recorder)


def settlement_result(walk):
    """The run's header and settled lines, and when the header table was last written."""
    fej = os.path.join(walk.org, "tbfej.dbf")
    return (len(table(fej)), len(table(os.path.join(walk.org, "tbforg6.dbf"))),
            os.stat(fej).st_mtime_ns)


def check_settled(walk, before, who):
    after = settlement_result(walk)
    if after[0] < 1 or after[1] < 1 or after[2] == before[2]:
        raise WalkError(who + "'s run wrote no settlement: " + str(after))


def walk_settlement(walk):
    """B settles January while A modifies a prescription; then the other way round, the
    settlement open first."""
    a = walk.workstation("A")
    b = walk.workstation("B")
    before = settlement_result(walk)

    open_entry_and_modify(a)
    b.focus(MENU)
    b.key("t")
    b.expect(SETTLEMENT, timeout=30)
    walk.shot("b-settlement")
    shown = run_settlement(walk, b, "b")
    print("B's run beside A's recording showed " + str(shown))
    check_settled(walk, before, "B")
    save_and_leave(walk, a, "a")

    a.focus(MENU)
    a.key("t")
    a.expect(SETTLEMENT, timeout=30)
    open_entry_and_modify(b)
    walk.shot("a-settlement-b-entry")
    a.focus(SETTLEMENT)
    before = settlement_result(walk)
    time.sleep(0.05)  # a later write shows in the file's time
    shown = run_settlement(walk, a, "a")
    check_settled(walk, before, "A")
    print("A's run beside B's recording showed " + str(shown))
    save_and_leave(walk, b, "b")
    if not (a.alive() and b.alive()):
        raise WalkError("a program ended")


WALKS = [("new-prescriptions", walk_new_prescriptions), ("closed-period", walk_closed_period),
         ("settlement", walk_settlement)]


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    wzelbor, wzdemo, shots = sys.argv[1:]
    missing = x_session.missing_tools()
    if missing:
        print("skipped: not installed: " + " ".join(missing))
        return x_session.SKIP
    if importlib.util.find_spec("dbfread") is None:
        print("skipped: python3-dbfread is not installed")
        return x_session.SKIP
    os.makedirs(shots, exist_ok=True)

    # The whole run is bounded, whatever a wait does; stopped from outside (a test's timeout),
    # the programs still end with it.
    def stop(signum, frame):
        raise Stopped("stopped: " + ("the walks took too long" if signum == signal.SIGALRM
                                     else "signal %d" % signum))
    signal.signal(signal.SIGALRM, stop)
    signal.signal(signal.SIGTERM, stop)
    signal.alarm(540)

    only = os.environ.get("WZ_WALK")
    failed = 0
    with tempfile.TemporaryDirectory(prefix="wz-twoinst-") as work:
        for name, run in WALKS:
            if only and name != only:
                continue
            walk = None
            try:
                walk = Walk(name, wzelbor, wzdemo, shots, work)
                run(walk)
                print("%s: passed in %.1f s" % (name, time.monotonic() - walk.started))
            except Exception as e:  # every failure is reported, and the next walk still runs
                if walk:
                    try:
                        walk.shot("failure")
                    except Exception:
                        pass
                print("%s: FAILED: %s: %s" % (name, type(e).__name__, e))
                failed += 1
            finally:
                if walk:
                    walk.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
