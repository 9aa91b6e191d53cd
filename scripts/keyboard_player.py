# A new player at the keyboard, for scripts/play-first-opponent.sh: looks at the game's window
# about thirty times a second, finds both fighters by the colours of their clothes and plays
# player one's keys with xdotool the way a beginner who guards then punches does: walks in,
# holds a crouching guard (back and down) while close or while a ki shot comes, and once it sees
# the guard's ring flash on itself, stands and punches back for a moment, a reaction time later.
#   keyboard_player.py SECONDS SHOTS_DIR STOP_FILE_GLOB
#   keyboard_player.py --is-fenna-shown   (on character select: exit status 0 when she is)
# Stops after SECONDS or as soon as a file matching STOP_FILE_GLOB exists (the fight's replay);
# saves a screenshot of the screen every half second into SHOTS_DIR.
import glob
import os
import subprocess
import sys
import time

from Xlib import X, display

# The game's 640 by 480 window on the 1024 by 768 screen, and the band the fighters stand in.
OX, OY, W = 192, 144, 640
Y0, Y1, STEP = 300, 585, 5
REACTION = 0.15  # seconds before the player acts on what it saw
PUNCH_BACK = 0.35  # seconds it punches back after a block
CLOSE = 150  # window pixels between the fighters' middles below which it guards

# Player one's keys in the default key file: E up, X down, S left, D right, 1 fist.
mine = lambda r, g, b: r > 200 and g > 170 and b < 110 and not (g > 210 and b > 60)  # Fenna's yellow
theirs = lambda r, g, b: r > 190 and 80 < g < 160 and b < 80  # Korrin's orange, in every form
guard_ring = lambda r, g, b: 130 < r < 190 and g > 220 and b > 240
ki_ball = lambda r, g, b: 90 < r < 200 and g > 180 and b > 230

screen = display.Display().screen().root


def grab():
    return screen.get_image(OX, OY + Y0, W, Y1 - Y0, X.ZPixmap, 0xFFFFFFFF).data  # BGRX


def middles(data, tests):
    """For each test, the middle x of the pixels passing it and their count ((None, 0) when
    none do), in one pass over the fighters' band."""
    found = [[] for _ in tests]
    for y in range(0, Y1 - Y0, STEP):
        base = y * W * 4
        for x in range(0, W, STEP):
            i = base + 4 * x
            b, g, r = data[i], data[i + 1], data[i + 2]
            for k, test in enumerate(tests):
                if test(r, g, b):
                    found[k].append(x)
    return [(sorted(xs)[len(xs) // 2], len(xs)) if xs else (None, 0) for xs in found]


held = set()


def hold(keys):
    for k in sorted(held - set(keys)):
        subprocess.run(['xdotool', 'keyup', k])
        held.discard(k)
    for k in sorted(set(keys) - held):
        subprocess.run(['xdotool', 'keydown', k])
        held.add(k)


def fenna_shown():
    """Whether character select shows Fenna's portrait (yellow) in the first player's panel."""
    data = screen.get_image(OX, OY + 40, 200, 280, X.ZPixmap, 0xFFFFFFFF).data
    pixels = [data[i:i + 3] for i in range(0, len(data), 4 * 3)]
    return sum(1 for b, g, r in pixels if mine(r, g, b)) > 50


def main():
    if sys.argv[1] == '--is-fenna-shown':
        sys.exit(0 if fenna_shown() else 1)
    seconds, shots, stop = float(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    start = time.time()
    last_shot = blocked_at = 0.0
    taps = count = 0
    while time.time() - start < seconds and not glob.glob(stop):
        now = time.time()
        if now - last_shot >= 0.5:
            subprocess.Popen(['import', '-window', 'root', '%s/shot%04d.png' % (shots, count)])
            count += 1
            last_shot = now
        (me, mine_n), (them, theirs_n), (ring, ring_n), (ball, _) = middles(
            grab(), (mine, theirs, guard_ring, ki_ball))
        if mine_n < 3 or theirs_n < 3:
            hold([])
            time.sleep(0.01)
            continue
        toward, away = ('d', 's') if them > me else ('s', 'd')
        gap = abs(them - me)
        if ring is not None and ring_n >= 2 and abs(ring - me) < 50 and gap < 200 and now - blocked_at > 0.6:
            blocked_at = now
        incoming = ball is not None and min(me, them) - 20 < ball < max(me, them) + 20 and abs(ball - me) > 30
        if REACTION < now - blocked_at < REACTION + PUNCH_BACK:
            taps += 1
            hold(['1'] if taps % 2 == 0 else [])
        elif incoming or gap <= CLOSE:
            hold([away, 'x'])
        else:
            hold([toward])
        time.sleep(0.01)
    hold([])


if __name__ == '__main__':
    main()
