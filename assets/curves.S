/* Motion curves: a count word, a table of pointers, then 500 (int16 x, int16 y)
   points per curve. The point files come from curves/*.keys (tools/make_curves.py). */
#include "embed.inc"
    /* The pointer table needs load-time relocation: read-only after relocation. */
    SECTION_RELOCATED_READONLY
    DATA_BEGIN asset_curve_count
    .balign 8
    .globl asset_curve_count
asset_curve_count:
    .long 17
    DATA_END asset_curve_count
    DATA_BEGIN asset_curve_table
    .balign 8
    .globl asset_curve_table
asset_curve_table:
    DATA_POINTER asset_curve_00, asset_curve_01, asset_curve_02, asset_curve_03
    DATA_POINTER asset_curve_04, asset_curve_05, asset_curve_06, asset_curve_07
    DATA_POINTER asset_curve_08, asset_curve_09, asset_curve_10, asset_curve_11
    DATA_POINTER asset_curve_12, asset_curve_13, asset_curve_14, asset_curve_15
    DATA_POINTER asset_curve_16
    DATA_END asset_curve_table
    EMBED_FILE asset_curve_00, "curves/curve00.bin"
    EMBED_FILE asset_curve_01, "curves/curve01.bin"
    EMBED_FILE asset_curve_02, "curves/curve02.bin"
    EMBED_FILE asset_curve_03, "curves/curve03.bin"
    EMBED_FILE asset_curve_04, "curves/curve04.bin"
    EMBED_FILE asset_curve_05, "curves/curve05.bin"
    EMBED_FILE asset_curve_06, "curves/curve06.bin"
    EMBED_FILE asset_curve_07, "curves/curve07.bin"
    EMBED_FILE asset_curve_08, "curves/curve08.bin"
    EMBED_FILE asset_curve_09, "curves/curve09.bin"
    EMBED_FILE asset_curve_10, "curves/curve10.bin"
    EMBED_FILE asset_curve_11, "curves/curve11.bin"
    EMBED_FILE asset_curve_12, "curves/curve12.bin"
    EMBED_FILE asset_curve_13, "curves/curve13.bin"
    EMBED_FILE asset_curve_14, "curves/curve14.bin"
    EMBED_FILE asset_curve_15, "curves/curve15.bin"
    EMBED_FILE asset_curve_16, "curves/curve16.bin"
    END_OF_EMBEDDED
