# Writes the version header of a build: the project's version and the commit the
# sources come from, so that --version names exactly what was built. Runs at every
# build; the header is rewritten only when its text changes.
#   cmake -DSOURCE=<tree> -DOUTPUT=<header> -DVERSION=<x.y.z> [-DCOMMIT=<id>] -P version.cmake
# Without COMMIT the commit is read from git: the short hash, with "-dirty" when a
# tracked file differs from it; "unknown" outside a git checkout.
if(NOT COMMIT)
  execute_process(COMMAND git -C ${SOURCE} rev-parse --short=7 HEAD
                  OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT COMMIT)
    set(COMMIT unknown)
  else()
    execute_process(COMMAND git -C ${SOURCE} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR changes)
      string(APPEND COMMIT -dirty)
    endif()
  endif()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${OUTPUT} @ONLY)
