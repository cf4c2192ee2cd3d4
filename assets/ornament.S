/* The ornament mesh: a pointer to its root chunk, then the chunk tree
   (meshes/ornament.bin, made by tools/make_ornament.py). */
#include "embed.inc"
    /* The pointer needs load-time relocation: read-only after relocation. */
    .section .data.rel.ro,"aw"
    .balign 8
    .globl asset_ornament_mesh
asset_ornament_mesh:
    .quad asset_ornament_root
    EMBED_FILE asset_ornament_root, "meshes/ornament.bin"
    .section .note.GNU-stack,"",@progbits
