# Fails when an assets/*.S file names a section with .section: its names and flags
# differ between object formats (ELF on Linux, PE/COFF on Windows), so the files
# use the macros of sections.inc (SECTION_READONLY, SECTION_RELOCATED_READONLY,
# END_OF_EMBEDDED), which the build picks for the format. The plain .data, .text
# and .bss directives mean the same everywhere.
#   cmake -DROOT=<tree> -P check_sections.cmake
file(GLOB sources ${ROOT}/assets/*.S)
set(violations 0)
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*\\.section")
  foreach(line ${lines})
    message("${source}: ${line}: use the section macros of sections.inc")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} section directive(s) outside sections.inc")
endif()
message("sections portable")
