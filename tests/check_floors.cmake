# Fails when a source file includes a header of a higher floor. The floors, bottom
# up: platform, assets and fixedgl, core, then glext/gfx/music/procgen, then
# text/scenes, then host. Includes within a floor or downward are fine, except
# that fixedgl (the GL layer that may stand under the whole demo) includes
# nothing of the project but itself.
#   cmake -DROOT=<tree> -P check_floors.cmake
set(floor_platform 0)
set(floor_assets 0)
set(floor_fixedgl 0)
set(floor_core 1)
set(floor_glext 2)
set(floor_gfx 2)
set(floor_music 2)
set(floor_procgen 2)
set(floor_text 3)
set(floor_scenes 3)
set(floor_host 4)
set(folders platform assets fixedgl core glext gfx music procgen text scenes host)

set(violations 0)
foreach(folder ${folders})
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.S
       ${ROOT}/${folder}/*.inc)
  foreach(source ${sources})
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
      string(REGEX MATCH "^[a-z]+" target_folder "${target}")
      if(folder STREQUAL "fixedgl" AND DEFINED floor_${target_folder} AND NOT target_folder STREQUAL "fixedgl")
        message("${source} includes ${target}: fixedgl may include only fixedgl")
        math(EXPR violations "${violations} + 1")
      elseif(DEFINED floor_${target_folder} AND floor_${target_folder} GREATER floor_${folder})
        message("${source} includes ${target}: ${folder} may not include a header of ${target_folder}")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} upward include(s)")
endif()
message("floors hold")
