# Run by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): configures the other edition's
# build tree as this one is (no tests, no benchmarks) and builds it, so one `cpack` makes both
# packages from up-to-date programs. The tree is a sibling of this build folder and compiles
# with CCACHE_BASEDIR at the source folder and without the build folder in ccache's hash (as
# scripts/build.sh builds), so ccache hands back what this tree compiled and only the edition
# switch and the links are new work.
if(CPACK_HERONWAY_OTHER_TREE_READY)
  return()
endif()
set(ENV{CCACHE_BASEDIR} "${CPACK_HERONWAY_SOURCE_DIR}")
set(ENV{CCACHE_NOHASHDIR} 1)
message(STATUS "Heronway: building the ${CPACK_HERONWAY_OTHER_EDITION} edition in ${CPACK_HERONWAY_OTHER_BUILD_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${CPACK_HERONWAY_SOURCE_DIR}" -B "${CPACK_HERONWAY_OTHER_BUILD_DIR}"
          ${CPACK_HERONWAY_CONFIGURE_ARGS}
          "-DHERONWAY_EDITION=${CPACK_HERONWAY_OTHER_EDITION}"
          -DBUILD_TESTING=OFF -DHERONWAY_BENCH=OFF -DHERONWAY_PACK_OTHER_EDITION=OFF
  OUTPUT_QUIET
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Heronway: configuring the ${CPACK_HERONWAY_OTHER_EDITION} edition in ${CPACK_HERONWAY_OTHER_BUILD_DIR} failed (${status})")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${CPACK_HERONWAY_OTHER_BUILD_DIR}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Heronway: building the ${CPACK_HERONWAY_OTHER_EDITION} edition in ${CPACK_HERONWAY_OTHER_BUILD_DIR} failed (${status})")
endif()
set(CPACK_HERONWAY_OTHER_TREE_READY TRUE)
