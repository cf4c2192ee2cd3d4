/* Pictures: raw images 0..27 (headerless) and the four headed images.
   Sizes and formats are listed in images/MANIFEST.txt. */
#include "embed.inc"
    SECTION_READONLY
    EMBED_FILE asset_raw_00, "images/00_logo.a"
    EMBED_FILE asset_raw_01, "images/01_mail_list_tl.rgb"
    EMBED_FILE asset_raw_02, "images/02_mail_list_tr.rgb"
    EMBED_FILE asset_raw_03, "images/03_mail_list_bl.rgb"
    EMBED_FILE asset_raw_04, "images/04_mail_list_br.rgb"
    EMBED_FILE asset_raw_05, "images/05_mail_open_tl.rgb"
    EMBED_FILE asset_raw_06, "images/06_mail_open_tr.rgb"
    EMBED_FILE asset_raw_07, "images/07_mail_open_bl.rgb"
    EMBED_FILE asset_raw_08, "images/08_mail_open_br.rgb"
    EMBED_FILE asset_raw_09, "images/09_santa_0.rgba"
    EMBED_FILE asset_raw_10, "images/10_santa_1.rgba"
    EMBED_FILE asset_raw_11, "images/11_tower.rgba"
    EMBED_FILE asset_raw_12, "images/12_room.rgba"
    EMBED_FILE asset_raw_13, "images/13_hills.rgb"
    EMBED_FILE asset_raw_14, "images/14_flakes_small.rgba"
    EMBED_FILE asset_raw_15, "images/15_flakes_a.rgba"
    EMBED_FILE asset_raw_16, "images/16_flakes_b.rgba"
    EMBED_FILE asset_raw_17, "images/17_table.rgba"
    EMBED_FILE asset_raw_18, "images/18_sofa.rgba"
    EMBED_FILE asset_raw_19, "images/19_sofa_back.rgba"
    EMBED_FILE asset_raw_20, "images/20_sofa_seat.rgba"
    EMBED_FILE asset_raw_21, "images/21_thumb.rgba"
    EMBED_FILE asset_raw_22, "images/22_plate.rgba"
    EMBED_FILE asset_raw_23, "images/23_button.rgba"
    EMBED_FILE asset_raw_24, "images/24_frog.rgb"
    EMBED_FILE asset_raw_25, "images/25_world_map.rgb"
    EMBED_FILE asset_raw_26, "images/26_plate_rim.rgba"
    EMBED_FILE asset_raw_27, "images/27_pine.rgba"
    /* Headed images hold a pointer: read-only after relocation. */
    SECTION_RELOCATED_READONLY
    EMBED_HEADED asset_day_map, "images/day_map.rgba", 512, 256, 4
    EMBED_HEADED asset_cloud_map, "images/cloud_map.rgb", 512, 256, 3
    EMBED_HEADED asset_sun_sprite, "images/sun_sprite.a", 128, 128, 1

    /* The fur picture is filtered in place while loading, so it lives in
       writable data. */
    SECTION_WRITABLE
    EMBED_HEADED asset_fur_image, "images/fur.rgba", 256, 256, 4
    END_OF_EMBEDDED
