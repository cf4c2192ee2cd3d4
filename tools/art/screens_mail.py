"""Text-mode screenshots of the lab's mail reader (raw images 1-8).

Each screenshot is an 80 x 24 cell text screen, 8 x 16 pixels a cell, rendered
with the VGA console font kept in assets/art/screens/ (PSF version 1, decoded
here), 640 x 384 pixels in all.  The scene shows it as four power-of-two
panels, so it is cut into 512 x 256, 128 x 256, 512 x 128 and 128 x 128.

Used by make_screens.py; nothing here writes into the checkout by itself.
"""
import gzip
import os

import numpy as np

COLS, ROWS = 80, 24
CELL_W, CELL_H = 8, 16

SOURCES = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..",
                                        "assets", "art", "screens"))
FONT_FILE = os.path.join(SOURCES, "Lat15-VGA16.psf.gz")
BODY_FILE = os.path.join(SOURCES, "mail_hyperspace.txt")

# The sixteen-colour text-mode palette (RGB).
BLACK = (0, 0, 0)
BLUE = (0, 0, 170)
CYAN = (0, 170, 170)
GREY = (170, 170, 170)
DARK_GREY = (85, 85, 85)
LIGHT_CYAN = (85, 255, 255)
YELLOW = (255, 255, 85)
WHITE = (255, 255, 255)

PROGRAM = "GHPOST 3.1"
ACCOUNT = "lab@glimmerhaven.lab"
CLOCK = "Sat 06.12.2003  23:47"


def load_psf1(path):
    """{character: 16 row bytes} from a PSF1 font with a unicode table.
    PSF1 layout: magic 36 04, mode byte (bit 0: 512 glyphs, bit 1: table),
    glyph height; then the glyphs, one byte a row, the leftmost pixel in bit 7;
    then per glyph a list of little-endian UCS-2 codes ended by FFFF
    (FFFE starts a combining sequence, which we skip)."""
    data = gzip.open(path).read()
    if data[0:2] != b"\x36\x04":
        raise ValueError("not a PSF1 font: " + path)
    mode, height = data[2], data[3]
    if height != CELL_H:
        raise ValueError("font is not 16 rows high")
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height: 4 + (i + 1) * height] for i in range(count)]
    table = {}
    if mode & 2:
        pos = 4 + count * height
        for i in range(count):
            in_sequence = False
            while True:
                code = data[pos] | data[pos + 1] << 8
                pos += 2
                if code == 0xFFFF:
                    break
                if code == 0xFFFE:
                    in_sequence = True
                elif not in_sequence:
                    table.setdefault(chr(code), glyphs[i])
    else:
        for i in range(min(count, 128)):
            table[chr(i)] = glyphs[i]
    return table


class Screen:
    """An 80 x 24 grid of (character, foreground, background)."""

    def __init__(self, bg=BLUE):
        self.cells = [[(" ", GREY, bg) for _ in range(COLS)] for _ in range(ROWS)]

    def fill(self, row, fg, bg, col0=0, col1=COLS):
        for c in range(col0, col1):
            self.cells[row][c] = (" ", fg, bg)

    def put(self, row, col, text, fg, bg=None):
        """Writes text from (row, col); the background stays when bg is None.
        Text that runs past the right edge is cut off."""
        for i, ch in enumerate(text):
            c = col + i
            if 0 <= c < COLS:
                old_bg = self.cells[row][c][2]
                self.cells[row][c] = (ch, fg, old_bg if bg is None else bg)
        return col + len(text)

    def render(self, font):
        """640 x 384 RGB pixels."""
        out = np.zeros((ROWS * CELL_H, COLS * CELL_W, 3), np.uint8)
        bits = np.array([128 >> b for b in range(8)], np.uint8)
        for r in range(ROWS):
            for c in range(COLS):
                ch, fg, bg = self.cells[r][c]
                glyph = font.get(ch, font["?"])
                mask = (np.frombuffer(glyph, np.uint8)[:, None] & bits[None, :]) != 0
                block = np.where(mask[..., None], np.array(fg, np.uint8), np.array(bg, np.uint8))
                out[r * CELL_H:(r + 1) * CELL_H, c * CELL_W:(c + 1) * CELL_W] = block
        return out


def title_bar(scr, middle):
    scr.fill(0, BLACK, CYAN)
    scr.put(0, 1, PROGRAM, WHITE)
    scr.put(0, 13, "\u2502 " + middle, BLACK)
    scr.put(0, COLS - 1 - len(CLOCK), CLOCK, BLACK)


def key_bar(scr, keys):
    """The last row: keys in yellow, their meaning in black on cyan."""
    scr.fill(ROWS - 1, BLACK, BLUE)
    col = 1
    for key, meaning in keys:
        col = scr.put(ROWS - 1, col, key, YELLOW, BLUE)
        col = scr.put(ROWS - 1, col, " " + meaning + " ", BLACK, CYAN) + 1


def status_line(scr, text):
    scr.fill(ROWS - 2, WHITE, BLUE)
    scr.put(ROWS - 2, (COLS - len(text)) // 2, text, YELLOW)


def rule(scr, row, fg=CYAN):
    scr.put(row, 0, "\u2500" * COLS, fg)


# (flag, day, sender, size, subject): the inbox, oldest first.
INBOX = [
    (" ", "Dec 01", "Facility Mgmt", "1.1K", "The coffee machine is NOT a test rig"),
    (" ", "Dec 02", "Dr. Holly Frost", "0.8K", "Who left the plasma torch on? Again?"),
    (" ", "Dec 02", "Lab Canteen", "2.3K", "Menu of the week: soup, soup, more soup"),
    (" ", "Dec 03", "Prof. Ivo Tinsel", "1.7K", "Re: reindeer telemetry looks odd"),
    ("A", "Dec 03", "Party Committee", "3.0K", "Xmas party on the 19th: bring cookies!"),
    (" ", "Dec 04", "Janitor Bob", "0.6K", "Please stop feeding the server mice"),
    (" ", "Dec 04", "Dr. Holly Frost", "1.2K", "Lab chores rota: YOU are on dish duty"),
    (" ", "Dec 05", "Galactic Realty", "4.4K", "Lovely blue planet, one careful owner!"),
    ("N", "Dec 05", "Prof. Ivo Tinsel", "0.9K", "Antenna array picked up something weird"),
    ("N", "Dec 06", "Deep Space Relay 7", "2.6K", "INCOMING HYPERSPACE TRANSMISSION"),
    ("N", "Dec 06", "Party Committee", "1.4K", "Re: Xmas party - who brings the snow?"),
    ("N", "Dec 06", "Mum", "0.5K", "Are you wearing your scarf, dear?"),
    ("N", "Dec 06", "Galactic Realty", "3.8K", "Hot deal: two moons for the price of one"),
]
CURRENT = 9  # index of the highlighted (hyperspace) message


def mail_list_screen():
    scr = Screen()
    title_bar(scr, "Folder: INBOX  " + ACCOUNT)
    for col, label in ((4, "No"), (7, "Date"), (14, "From"), (33, "Size"), (39, "Subject")):
        scr.put(2, col, label, YELLOW)
    rule(scr, 3)
    for i, (flag, day, sender, size, subject) in enumerate(INBOX):
        row = 4 + i
        line = " %s%3d %s %-18s%5s  %s" % (flag, i + 1, day, sender, size, subject)
        line = line.ljust(COLS - 1)
        if i == CURRENT:
            scr.put(row, 0, ">" + line, WHITE, CYAN)
            scr.put(row, 0, ">", YELLOW, CYAN)
        else:
            fg = WHITE if flag == "N" else (LIGHT_CYAN if flag == "A" else GREY)
            scr.put(row, 1, line, fg)
            if flag == "N":
                scr.put(row, 2, "N", YELLOW)
    rule(scr, 4 + len(INBOX))
    scr.put(4 + len(INBOX) + 1, 2,
            "Flags:  N new   A answered        Mailbox 61% full - please clean up!",
            DARK_GREY)
    status_line(scr, "[ INBOX: 13 messages, 5 new | sorted by date ]")
    key_bar(scr, [("F1", "Help"), ("Enter", "Read"), ("R", "Reply"), ("F", "Forward"),
                  ("D", "Delete"), ("S", "Save"), ("/", "Find"), ("Q", "Quit")])
    return scr


def mail_open_screen():
    scr = Screen()
    title_bar(scr, "INBOX  message 10 of 13")
    headers = [
        ("Date:", "Sat, 06 Dec 2003 23:41:07 +0100", WHITE),
        ("From:", "The Zorblax Family <hello@zorb.hyperspace>", WHITE),
        ("To:", "Everyone at Glimmerhaven Lab <" + ACCOUNT + ">", WHITE),
        ("Subject:", "INCOMING HYPERSPACE TRANSMISSION", LIGHT_CYAN),
    ]
    for i, (label, value, fg) in enumerate(headers):
        scr.put(1 + i, 1, label, YELLOW)
        scr.put(1 + i, 11, value, fg)
    scr.put(5, 1, "Relayed:", YELLOW)
    scr.put(5, 11, "Deep Space Relay 7, 4.2 light years, 3 hops, 0 lost socks", GREY)
    rule(scr, 6)
    with open(BODY_FILE) as f:
        body = f.read().rstrip("\n").split("\n")
    first = 7
    last = ROWS - 3
    if len(body) > last - first + 1:
        raise ValueError("message body has too many lines for the screen")
    for i, line in enumerate(body):
        fg = LIGHT_CYAN if line.startswith("  ") else WHITE
        scr.put(first + i, 1, line, fg)
    status_line(scr, "[ End of message | 2.6K | signature: probably friendly ]")
    key_bar(scr, [("F1", "Help"), ("<", "List"), ("R", "Reply"), ("F", "Forward"),
                  ("D", "Delete"), ("S", "Save"), ("Space", "More"), ("Q", "Quit")])
    return scr


def cut_panels(pixels):
    """The four panels of a 640 x 384 screenshot: top-left 512 x 256,
    top-right 128 x 256, bottom-left 512 x 128, bottom-right 128 x 128."""
    return [pixels[0:256, 0:512], pixels[0:256, 512:640],
            pixels[256:384, 0:512], pixels[256:384, 512:640]]


def screenshots():
    """(message list, opened message), each 640 x 384 RGB."""
    font = load_psf1(FONT_FILE)
    return mail_list_screen().render(font), mail_open_screen().render(font)
