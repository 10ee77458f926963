#!/usr/bin/env python3
"""Plays a 9-hole round of the real game under a virtual X server with real pointer events.

Starts Xvfb and build/brindlemoor (with BRINDLEMOOR_TRACE=1 and a settings folder of its own),
clicks through the menu to course A or B, and plays every hole as a player would: it moves the
pointer sideways to turn the aim and holds the button down to give the power. The strokes come
from each hole's recorded proof for the chosen ball (tools/make_data/holes/*.hole). The power
is given in real time: the button is released when the trace shows the power wanted, which
the game may have passed by a tick or two when it is busy. The trace tells which power and aim a
stroke really had and where the ball came to rest, and once the ball is off the proof's line
the rest of the hole is planned again from there with `brindlemoor-lab solve --from`. Play
goes on until the ball drops or the hole ends. With --wobble every stroke is played a little
off, as a player's hand would, to see how forgiving the holes are.

It saves a screenshot of every hole while aiming at its first stroke, the trace and a report
(strokes per hole beside par, and the total) in the output folder, and prints the report.

  tools/play_round.py --course A --nine 1 --ball normal --out /tmp/round-a
"""

import argparse
import ctypes
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

SCREEN = (800, 600)
# Menu buttons, in the game's 800 x 600 frame.
PLAY_COURSE = (400, 446)
COURSE_BUTTON = {"A": (400, 398), "B": (400, 446)}
NINE_BUTTON = {1: (400, 398), 10: (400, 446)}
BALL_BUTTON = {"normal": (310, 479), "light": (438, 479), "heavy": (566, 479)}
START_PLAYING = (370, 552)
# The in-game button ("Score", "Next hole", "Finish") and a free spot that dismisses the banner.
IN_GAME_BUTTON = (690, 530)
FREE_SPOT = (400, 200)
# The pointer stays on this row while aiming: nothing there can be clicked by accident.
AIM_ROW = 300
AIM_MARGIN = 20
BALLS = {"normal": 0, "light": 1, "heavy": 2}
# The power bar: 10 at the press, 8 more per frame-clock tick up to 256, then down again; the
# trace shows it at every tick.
MIN_POWER, MAX_POWER, POWER_STEP = 10, 256, 8


class Trace:
    """The game's trace on standard error, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        self.partial = ""
        self.file = None

    def read(self):
        if self.file is None:
            self.file = open(self.path, encoding="utf-8", errors="replace")
        text = self.partial + self.file.read()
        parts = text.split("\n")
        self.partial = parts.pop()
        self.lines.extend(parts)
        return self.lines

    def wait(self, pattern, after=0, timeout=30.0, alive=None):
        """The first line from index `after` on that matches, and its index; None on timeout."""
        rx = re.compile(pattern)
        end = time.time() + timeout
        while time.time() < end:
            lines = self.read()
            for i in range(after, len(lines)):
                m = rx.fullmatch(lines[i])
                if m:
                    return m, i
            if alive is not None and not alive():
                return None
            time.sleep(0.05)
        return None


def ticks_for(power):
    """The frame-clock ticks between press and release that give this power."""
    if (power - MIN_POWER) % POWER_STEP == 0:
        return (power - MIN_POWER) // POWER_STEP
    # Past the top: 256 after 31 ticks, then 8 less per tick.
    top = (MAX_POWER - MIN_POWER + POWER_STEP - 1) // POWER_STEP
    return top + (MAX_POWER - power) // POWER_STEP


def power_at(tick):
    """The power the bar shows after this many ticks of the first swing."""
    top = ticks_for(MAX_POWER)
    if tick < top:
        return MIN_POWER + POWER_STEP * tick
    return max(MAX_POWER - POWER_STEP * (tick - top), MIN_POWER + POWER_STEP - 2)


def read_proofs(source):
    proofs = {}
    with open(source, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] == "proof":
                proofs[int(parts[1])] = [tuple(int(v) for v in s.split(",")) for s in parts[2:]]
    return proofs


class Pointer:
    """The pointer's button through libxdo, which xdotool is built on: pressing and releasing it
    from here takes a fraction of a millisecond, where starting xdotool takes several."""

    def __init__(self, display):
        self.lib = None
        self.xdo = None
        try:
            lib = ctypes.CDLL("libxdo.so.3")
            lib.xdo_new.restype = ctypes.c_void_p
            lib.xdo_new.argtypes = [ctypes.c_char_p]
            lib.xdo_mouse_down.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
            lib.xdo_mouse_up.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
            xdo = lib.xdo_new(display.encode())
            if xdo:
                self.lib, self.xdo = lib, xdo
        except OSError:
            pass

    def button(self, down, run_xdotool):
        if self.lib is None:
            run_xdotool("mousedown" if down else "mouseup", "1")
        elif down:
            self.lib.xdo_mouse_down(self.xdo, 0, 1)
        else:
            self.lib.xdo_mouse_up(self.xdo, 0, 1)


class MissingHole(Exception):
    pass


class Round:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="play-round-")
        self.xvfb = None
        self.game = None
        self.window = None
        self.env = dict(os.environ)
        self.trace = Trace(os.path.join(args.out, "trace.txt"))
        self.aim = 0
        self.pointer_x = SCREEN[0] // 2
        self.missing = None
        self.random = random.Random(args.seed)
        self.log_file = open(os.path.join(args.out, "log.txt"), "w", encoding="utf-8")

    def log(self, text):
        print(text, file=self.log_file, flush=True)
        if self.args.verbose:
            print(text, file=sys.stderr, flush=True)

    # --- processes

    def start(self):
        display_file = os.path.join(self.work, "display")
        # Xvfb takes the first free display number and writes it to the file.
        with open(display_file, "w") as out:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                pass_fds=(out.fileno(),), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.getsize(display_file) > 0:
                break
            time.sleep(0.1)
        with open(display_file) as f:
            self.env["DISPLAY"] = ":" + f.read().strip()
        time.sleep(0.5)
        config = os.path.join(self.args.out, "config")
        os.makedirs(config, exist_ok=True)
        self.env.update(XDG_CONFIG_HOME=config, BRINDLEMOOR_TRACE="1", SDL_AUDIODRIVER="dummy")
        with open(self.trace.path, "w") as err:
            self.game = subprocess.Popen([self.args.game], env=self.env, stderr=err, stdout=subprocess.DEVNULL)
        if not self.trace.wait(r"panel: 0", timeout=60, alive=self.alive):
            raise RuntimeError("the game showed no main menu")
        for _ in range(100):
            found = self.xdotool("search", "--onlyvisible", "--pid", str(self.game.pid), "--name", "^Brindlemoor$")
            if found:
                self.window = found.split()[0]
                break
            time.sleep(0.1)
        if self.window is None:
            raise RuntimeError("no game window")
        self.pointer = Pointer(self.env["DISPLAY"])

    def stop(self):
        for p in (self.game, self.xvfb):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def alive(self):
        return self.game.poll() is None

    def xdotool(self, *words):
        r = subprocess.run(["xdotool", *words], env=self.env, capture_output=True, text=True)
        return r.stdout.strip()

    def screenshot(self, name):
        path = os.path.join(self.args.out, name)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=False)
        return path

    # --- the menu

    def click(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def step(self, expect, x, y):
        """Clicks until the trace shows the expected line: input is dropped while the screen moves."""
        for _ in range(6):
            before = len(self.trace.read())
            time.sleep(0.8)
            self.click(x, y)
            if self.trace.wait(expect, after=before, timeout=4, alive=self.alive):
                return
        raise RuntimeError('no "%s" after a click at %d,%d' % (expect, x, y))

    def to_first_hole(self):
        self.step(r"panel: 5", *PLAY_COURSE)
        self.step(r"panel: 3", *COURSE_BUTTON[self.args.course])
        self.step(r"panel: 7", *NINE_BUTTON[self.args.nine])
        self.step(r"command: \d+", *BALL_BUTTON[self.args.ball])
        self.step(r"hole: %d" % self.args.nine, *START_PLAYING)

    # --- a hole

    def map_name(self, n):
        return ("hole%d.txt" if self.args.course == "A" else "holeb%d.txt") % n

    def source_name(self, n):
        return ("hole%d.hole" if self.args.course == "A" else "holeb%d.hole") % n

    def lab(self, *words, timeout=600):
        r = subprocess.run([self.args.lab, *words], capture_output=True, text=True, timeout=timeout)
        return r.stdout

    def hole_facts(self, n):
        out = self.lab("map", self.map_name(n))
        if not re.search(r"^result: 0$", out, re.M):
            raise RuntimeError("brindlemoor-lab cannot read %s" % self.map_name(n))
        par = int(re.search(r"^par: (-?\d+)$", out, re.M).group(1))
        aim = int(re.search(r"^aim: (\d+)$", out, re.M).group(1))
        tee = tuple(int(v) for v in re.search(r"^ball_start: (.*)$", out, re.M).group(1).split(","))
        return par, aim, tee

    def plan_from(self, n, rest):
        """A shortest stroke sequence from where the ball rests, or None."""
        ball = self.args.ball
        for limit in (None, 10):
            words = ["solve", self.map_name(n), "--ball", ball, "--from", "%d,%d,%d" % rest]
            if limit:
                words += ["--max-strokes", str(limit)]
            out = self.lab(*words)
            m = re.search(r"^proof %d (.*)$" % BALLS[ball], out, re.M)
            if m:
                return [tuple(int(v) for v in s.split(",")) for s in m.group(1).split()]
        return None

    def move_pointer(self, x):
        self.xdotool("mousemove", "--window", self.window, str(x), str(AIM_ROW))
        self.pointer_x = x

    def turn_to(self, aim):
        """Turns the aim by moving the pointer sideways; the trace confirms every turn."""
        for _ in range(4):
            d = (aim - self.aim + 180) % 360 - 180
            if d == 0:
                return True
            x = self.pointer_x + d
            while x > SCREEN[0] - AIM_MARGIN:
                x -= 360
            while x < AIM_MARGIN:
                x += 360
            before = len(self.trace.read())
            self.move_pointer(x)
            got = self.trace.wait(r"aim: (\d+)", after=before, timeout=3, alive=self.alive)
            time.sleep(0.1)
            # The last aim the game took.
            for line in reversed(self.trace.read()[before:]):
                m = re.fullmatch(r"aim: (\d+)", line)
                if m:
                    self.aim = int(m.group(1))
                    break
            if got is None:
                self.log("  no turn seen after moving the pointer to %d" % x)
        return self.aim == aim

    def strike(self, power):
        """Holds the button until the trace shows the power wanted, then releases it; returns
        the stroke's power and aim and the stroke's line in the trace."""
        before = len(self.trace.read())
        wanted_tick = ticks_for(power)
        self.pointer.button(True, self.xdotool)
        deadline = time.time() + 5.0
        while time.time() < deadline:
            lines = self.trace.read()
            ticks = sum(1 for l in lines[before:] if l.startswith("power: "))
            # Released at the tick that shows the power, or as soon as possible after it.
            if ticks >= wanted_tick:
                break
            time.sleep(0.001)
        self.pointer.button(False, self.xdotool)
        got = self.trace.wait(r"stroke: (\d+), power (\d+), aim (\d+)", after=before, timeout=10, alive=self.alive)
        if got is None:
            raise RuntimeError("the stroke did not start")
        m, index = got
        return int(m.group(2)), int(m.group(3)), index

    def wobble(self, aim, power):
        """A player's hand: the aim and the power a little off, as --wobble asks."""
        ticks, degrees = self.args.wobble
        if ticks == 0 and degrees == 0:
            return aim, power
        tick = ticks_for(power) + self.random.randint(-ticks, ticks)
        tick = max(0, min(tick, 2 * ticks_for(MAX_POWER) - 1))
        return (aim + self.random.randint(-degrees, degrees)) % 360, power_at(tick)

    def play_hole(self, n):
        par, aim, rest = self.hole_facts(n)
        proofs = read_proofs(os.path.join(self.args.holes, self.source_name(n)))
        plan = list(proofs.get(BALLS[self.args.ball], []))
        self.aim = aim
        # The first move only tells the game where the pointer is.
        time.sleep(1.0)
        before = len(self.trace.read())
        self.move_pointer(SCREEN[0] // 2 + 1)
        time.sleep(0.2)
        self.move_pointer(SCREEN[0] // 2)
        time.sleep(0.2)
        for line in self.trace.read()[before:]:
            m = re.fullmatch(r"aim: (\d+)", line)
            if m:
                self.aim = int(m.group(1))
        strokes = []
        shot_taken = False
        while True:
            if not plan:
                plan = self.plan_from(n, rest) or [(self.aim, 130)]
                self.log("  new plan from %s: %s" % (rest, plan))
            want_aim, want_power = plan.pop(0)
            aim_to, power_to = self.wobble(want_aim, want_power)
            self.turn_to(aim_to)
            if not shot_taken:
                time.sleep(0.3)
                self.screenshot("%s%d.png" % (self.args.course.lower(), n))
                shot_taken = True
            given, aim, index = self.strike(power_to)
            strokes.append((aim, given))
            self.log("  stroke %d: wanted %d,%d gave %d,%d" % (len(strokes), want_aim, want_power, aim, given))
            got = self.trace.wait(r"rest: (-?\d+), (-?\d+), (-?\d+)", after=index, timeout=120, alive=self.alive)
            if got is None:
                raise RuntimeError("the ball did not come to rest")
            m, index = got
            rest = tuple(int(v) for v in m.groups())
            # Either the player aims again or the hole is over.
            end = self.trace.wait(r"state: (aiming|hole result)", after=index, timeout=10, alive=self.alive)
            if end is None:
                raise RuntimeError("no state after the stroke")
            if end[0].group(1) == "hole result":
                banner = self.trace.wait(r"banner: (.*)", after=index, timeout=5)
                return par, strokes, banner[0].group(1) if banner else ""
            if (aim, given) != (want_aim, want_power):
                plan = []
            time.sleep(0.3)

    def finish_hole(self, n, last):
        # A click dismisses the banner; the score sheet comes; its button goes on.
        self.step(r"state: score sheet", *FREE_SPOT)
        time.sleep(1.0)
        self.screenshot("%s%d-sheet.png" % (self.args.course.lower(), n))
        if last:
            self.step(r"state: course end", *IN_GAME_BUTTON)
            time.sleep(1.5)
            self.screenshot("%s-course-end.png" % self.args.course.lower())
        else:
            before = len(self.trace.read())
            self.step(r"hole: %d" % (n + 1), *IN_GAME_BUTTON)
            # The game enters the aiming state before it reads the map: a map it cannot read
            # shows its error right after the hole's line.
            failed = self.trace.wait(r"read map: error (\d+)", after=before, timeout=3, alive=self.alive)
            if failed:
                raise MissingHole("hole %d cannot be read (error %s)" % (n + 1, failed[0].group(1)))

    def play(self):
        """The results of the holes played; a hole the package lacks ends the round there."""
        self.start()
        self.to_first_hole()
        results = []
        first = self.args.nine
        for n in range(first, first + 9):
            self.trace.wait(r"state: aiming", timeout=20)
            self.log("hole %d" % n)
            par, strokes, banner = self.play_hole(n)
            results.append((n, par, len(strokes), banner))
            self.log("hole %d: par %d, %d strokes, %s" % (n, par, len(strokes), banner))
            try:
                self.finish_hole(n, n == first + 8)
            except MissingHole as e:
                self.log(str(e))
                self.missing = str(e)
                self.screenshot("%s%d-missing.png" % (self.args.course.lower(), n + 1))
                break
        return results


def report(args, results, missing):
    hand = "" if args.wobble == (0, 0) else ", hand off by up to %d ticks of power and %d degrees (seed %d)" % (
        args.wobble + (args.seed,))
    lines = ["Course %s, holes %d-%d, %s ball%s" % (args.course, args.nine, args.nine + 8, args.ball, hand), "",
             "| hole | par | strokes | result |", "|---|---|---|---|"]
    for n, par, strokes, banner in results:
        lines.append("| %d | %d | %d | %s |" % (n, par, strokes, banner))
    total_par = sum(r[1] for r in results)
    total = sum(r[2] for r in results)
    lines.append("| total | %d | %d | %+d |" % (total_par, total, total - total_par))
    if missing:
        lines += ["", "The round ended early: %s." % missing]
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--course", choices=["A", "B"], default="A")
    p.add_argument("--nine", type=int, choices=[1, 10], default=1, help="first hole: 1 or 10")
    p.add_argument("--ball", choices=list(BALLS), default="normal")
    p.add_argument("--game", default=os.path.join(root, "build", "brindlemoor"), help="the game, data.gpk beside it")
    p.add_argument("--lab", default=os.path.join(root, "build", "brindlemoor-lab"))
    p.add_argument("--holes", default=os.path.join(root, "tools", "make_data", "holes"), help="hole sources")
    p.add_argument("--out", required=True, help="folder for the report, screenshots and trace")
    p.add_argument("--verbose", action="store_true", help="print every stroke")
    p.add_argument("--wobble", type=lambda t: tuple(int(v) for v in t.split(",")), default=(0, 0),
                   metavar="TICKS,DEGREES", help="play each stroke off by up to this much, as a player's hand would")
    p.add_argument("--seed", type=int, default=1, help="the wobble's random seed")
    args = p.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            sys.exit("play_round: %s is not installed (setup.sh installs it)" % tool)
    os.makedirs(args.out, exist_ok=True)
    r = Round(args)
    try:
        results = r.play()
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        r.screenshot("failure.png")
        sys.exit("play_round: %s (trace and log in %s)" % (e, args.out))
    finally:
        r.stop()
    text = report(args, results, r.missing)
    with open(os.path.join(args.out, "report.md"), "w", encoding="utf-8") as f:
        f.write(text)
    print(text, end="")


if __name__ == "__main__":
    main()
