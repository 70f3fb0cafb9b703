# vexlar_version_header(TARGET HEADER TEMPLATE): a target that writes HEADER
# from TEMPLATE at every build (cmake/write_version.cmake); whatever includes
# the header must depend on TARGET. The header is also written at configure
# time, so that it exists before the first build.
find_package(Git QUIET)
set(VEXLAR_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/write_version.cmake)

function(vexlar_version_header target header template)
  set(arguments -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DTEMPLATE=${template} -DOUTPUT=${header}
                -DGIT_EXECUTABLE=${GIT_EXECUTABLE})
  execute_process(COMMAND ${CMAKE_COMMAND} ${arguments} -P ${VEXLAR_VERSION_SCRIPT})
  add_custom_target(${target} ALL
                    COMMAND ${CMAKE_COMMAND} ${arguments} -P ${VEXLAR_VERSION_SCRIPT}
                    BYPRODUCTS ${header}
                    COMMENT "Reading the source revision"
                    VERBATIM)
endfunction()
