#!/usr/bin/env python3
"""Plays a recording of vantor --record as real input to the game's window in an X server (Xvfb),
through the XTEST extension: every touch where its "# at X Y" comment says the finger came down,
typed text as key presses, waits in real time, shot as F12.

usage: x_input_replay.py DISPLAY RECORDING LOG
LOG is the program's output; the input starts once it tells the first frame was drawn. The window
is taken to fill the 1280 x 720 screen (design units, y up, are window points, y down)."""
import ctypes
import sys
import time

HEIGHT = 720
STEP = 1 / 60


def main(display_name, recording, log):
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        sys.exit("x_input_replay: cannot open the display " + display_name)

    def move(x, y):
        xtst.XTestFakeMotionEvent(display, -1, int(round(x)), int(round(HEIGHT - y)), 0)
        x11.XFlush(display)
        time.sleep(STEP * 2)

    def button(down):
        xtst.XTestFakeButtonEvent(display, 1, 1 if down else 0, 0)
        x11.XFlush(display)
        time.sleep(STEP * 2)

    def key(name):
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
        if not code:
            sys.exit("x_input_replay: no key for " + name)
        for down in (1, 0):
            xtst.XTestFakeKeyEvent(display, code, down, 0)
            x11.XFlush(display)
            time.sleep(STEP * 2)

    deadline = time.time() + 60
    while "first frame" not in open(log, encoding="utf-8", errors="replace").read():
        if time.time() > deadline:
            sys.exit("x_input_replay: the program drew no first frame")
        time.sleep(0.05)

    at = None
    for line in open(recording, encoding="utf-8").read().splitlines():
        words = line.split(" ")
        if line.startswith("# at "):
            at = (float(words[2]), float(words[3]))
        elif words[0] == "wait":
            time.sleep(float(words[1]))
        elif words[0] in ("tap", "tap-at"):
            move(*at)
            button(True)
            button(False)
        elif words[0] in ("drag", "drag-at"):
            dx, dy = float(words[-2]), float(words[-1])
            move(*at)
            button(True)
            for i in range(1, 6):
                move(at[0] + dx * i / 5, at[1] + dy * i / 5)
            button(False)
        elif words[0] == "type":
            move(*at)
            button(True)
            button(False)
            for c in line.split(" ", 2)[2] if len(words) > 2 else "":
                if not (c.isascii() and c.isalnum()):
                    sys.exit("x_input_replay: only letters and digits are typed, not " + repr(c))
                key(c)
        elif words[0] == "shot":
            key("F12")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
