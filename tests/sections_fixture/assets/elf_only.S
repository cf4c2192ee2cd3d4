/* A data file naming its sections the ELF way: the check must refuse it. */
    .section .rodata
    .byte 1
