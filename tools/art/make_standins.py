"""Writes a plain stand-in for every picture of MANIFEST.txt that does not exist yet,
so that the program builds before the art is finished.  Existing files are kept."""
import os
import numpy as np
import artlib

for name, (w, h, bpp) in artlib.manifest().items():
    path = os.path.join(artlib.IMAGES, name)
    if os.path.exists(path):
        continue
    y, x = np.mgrid[0:h, 0:w]
    checker = (((x // 16) + (y // 16)) % 2 * 60 + 100).astype(np.uint8)
    pix = np.stack([checker] * bpp, axis=-1)
    if bpp == 4:
        pix[..., 3] = 255
    artlib.write_raw(name, pix)
    print("stand-in", name)
