# Writes the version header of the program from its template, with the
# revision that git gives for the sources now and today's date. The build
# runs this every time, so that the program names the sources it was built
# from, also after a commit without a new configure step. The header is
# rewritten only when its text changes, so an unchanged revision rebuilds
# nothing.
#
#   cmake -DSOURCE_DIR=DIR -DTEMPLATE=FILE -DOUTPUT=FILE [-DGIT_EXECUTABLE=GIT] -P write_version.cmake
#
# Without git, outside a repository, or in a folder that is not the top of
# its own repository (sources unpacked inside some other repository), the
# revision is "rev-unknown".
set(revision "rev-unknown")
if(GIT_EXECUTABLE AND EXISTS "${GIT_EXECUTABLE}")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE top_result)
  get_filename_component(top_real "${top}" REALPATH)
  get_filename_component(source_real "${SOURCE_DIR}" REALPATH)
  if(top_result EQUAL 0 AND top_real STREQUAL source_real)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
                    OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE hash_result)
    if(hash_result EQUAL 0 AND hash MATCHES "^[0-9a-f]+$")
      set(revision "rev-${hash}")
    endif()
  endif()
endif()
set(VEXLAR_REVISION "${revision}")
string(TIMESTAMP VEXLAR_BUILD_DATE "%b %d %Y")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
