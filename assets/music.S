/* The soundtrack: the XM module bytes followed by a 32-bit word holding their count. */
#include "embed.inc"
    SECTION_READONLY
    EMBED_FILE asset_soundtrack, "music/soundtrack.xm"
    .balign 4
    .globl asset_soundtrack_length
asset_soundtrack_length:
    .long asset_soundtrack_end - asset_soundtrack
    END_OF_EMBEDDED
