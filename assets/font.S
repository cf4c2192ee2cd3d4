/* The terminal font: 75 glyphs of 8 x 8 alpha bytes in alphabet order
   (made from font/glyphs.txt by tools/make_font.py). */
#include "embed.inc"
    SECTION_READONLY
    EMBED_FILE asset_font_glyphs, "font/glyphs.bin"
    END_OF_EMBEDDED
