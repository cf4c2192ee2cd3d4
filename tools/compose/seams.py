"""Seam check: every pass through a sample's loop, and the end of every one-shot sample,
must be as smooth as the sound itself, or the player clicks there.

A looped sample's join is measured as the step across it (last loop frame to loop start)
against the step on each side of it (a second difference), so that a steep but continuous
edge passes and a jump or a sharp kink does not. A one-shot sample's end is the step from its
last frame to silence. Both are compared with the sample's median step (16-bit units): more
than LIMIT times it fails, except that a join no sharper than the sharpest second difference
inside the loop is as smooth as the sound itself (a bright wave's edge falling on the join).
"""
import numpy as np

LIMIT = 3.0


def median_step(pcm):
    """Median absolute step between neighbouring frames, at least 1."""
    pcm = np.asarray(pcm, dtype=np.int64)
    return max(1.0, float(np.median(np.abs(np.diff(pcm))))) if len(pcm) > 1 else 1.0


def loop_jump(pcm, start, length):
    """Largest difference between the step across a forward loop's join and the step just
    before it or just after it (a second difference taken across the join)."""
    x = np.asarray(pcm, dtype=np.int64)
    assert length >= 3 and 0 <= start and start + length <= len(x), (start, length, len(x))
    end = start + length - 1
    across = x[start] - x[end]
    return float(max(abs(across - (x[end] - x[end - 1])), abs((x[start + 1] - x[start]) - across)))


def loop_sharpest(pcm, start, length):
    """Largest second difference inside the loop, join excluded."""
    x = np.asarray(pcm[start: start + length], dtype=np.int64)
    return float(np.max(np.abs(np.diff(x, 2)))) if len(x) > 2 else 0.0


def end_jump(pcm):
    """Step from a one-shot sample's last frame to silence."""
    return abs(float(pcm[-1])) if len(pcm) else 0.0


def seam(pcm, loop):
    """(kind, jump, median step, passes) of one sample; loop is (start, length) or None."""
    med = median_step(pcm)
    if loop:
        jump = loop_jump(pcm, *loop)
        return "loop join", jump, med, jump <= max(LIMIT * med, loop_sharpest(pcm, *loop))
    jump = end_jump(pcm)
    return "end", jump, med, jump <= LIMIT * med


def check(samples, out=print):
    """Checks (name, pcm, loop) triples, printing one line each; True when all pass."""
    ok = True
    for name, pcm, loop in samples:
        kind, jump, med, passes = seam(pcm, loop)
        ok &= passes
        out(f"  {name:16s} {kind:9s} jump {jump:8.1f}  median step {med:6.0f}  "
            f"{jump / med:5.2f} x  {'ok' if passes else 'CLICKS'}")
    return ok
