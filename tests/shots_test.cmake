# Runs xmasdemo --shots headless for a loading frame and two song positions and
# checks that each picture was written as a 640 x 480 PNG.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${DEMO} --shots ${OUT} --at L3,1/0,2/16 --name-seed 1
                RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "xmasdemo failed (${result}): ${err}")
endif()
foreach(name shot-L3 shot-1-0 shot-2-16)
  set(png ${OUT}/${name}.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "missing ${png}")
  endif()
  file(READ ${png} head LIMIT 24 HEX)
  # PNG signature, then the IHDR chunk with width 640 (0x280) and height 480 (0x1e0).
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d4948445200000280000001e0")
    message(FATAL_ERROR "${png} is not a 640 x 480 PNG: ${head}")
  endif()
endforeach()
