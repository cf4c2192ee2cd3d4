/* The soundtrack: the XM module bytes followed by a 32-bit word holding their count. */
#include "embed.inc"
    SECTION_READONLY
    EMBED_FILE asset_soundtrack, "music/soundtrack.xm"
    DATA_BEGIN asset_soundtrack_length
    .balign 4
    .globl asset_soundtrack_length
asset_soundtrack_length:
    .long asset_soundtrack_end - asset_soundtrack
    DATA_END asset_soundtrack_length
    END_OF_EMBEDDED
