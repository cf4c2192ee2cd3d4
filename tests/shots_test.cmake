# Runs xmasdemo --shots headless for a loading frame and two song positions,
# checks that each picture was written as a 640 x 480 PNG, and that a second run
# gives the very same pictures (headless runs are deterministic).
foreach(run a b)
  file(REMOVE_RECURSE ${OUT}/${run})
  execute_process(COMMAND ${DEMO} --shots ${OUT}/${run} --at L3,1/0,2/16 --name-seed 1
                  RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "xmasdemo failed (${result}): ${err}")
  endif()
endforeach()
foreach(name shot-L3 shot-1-0 shot-2-16)
  set(png ${OUT}/a/${name}.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "missing ${png}")
  endif()
  file(READ ${png} head LIMIT 24 HEX)
  # PNG signature, then the IHDR chunk with width 640 (0x280) and height 480 (0x1e0).
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d4948445200000280000001e0")
    message(FATAL_ERROR "${png} is not a 640 x 480 PNG: ${head}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${png} ${OUT}/b/${name}.png RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${name} differs between two runs")
  endif()
endforeach()
