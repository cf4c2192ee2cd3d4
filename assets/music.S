/* The soundtrack: the XM module bytes followed by a 32-bit word holding their count. */
#include "embed.inc"
    .section .rodata
    EMBED_FILE asset_soundtrack, "music/soundtrack.xm"
    .balign 4
    .globl asset_soundtrack_length
asset_soundtrack_length:
    .long asset_soundtrack_end - asset_soundtrack
    .section .note.GNU-stack,"",@progbits
