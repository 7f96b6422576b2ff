# Helpers shared by the folders.

# heronway_test(NAME SOURCES... LIBS ...) builds a GoogleTest executable and registers its cases.
function(heronway_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# heronway_install_with_prefix(TEMPLATE DESTINATION [SYSCONF])
# Installs TEMPLATE (a file ending in .in) with @CMAKE_INSTALL_FULL_BINDIR@ filled in from the
# install prefix in force when installing, so `cmake --install --prefix /usr` and cpack name
# the installed program, not the prefix the build was configured with. DESTINATION is under
# the prefix, or with SYSCONF under the system configuration folder: /etc for the prefix /usr,
# /etc/opt/... for /opt/..., else <prefix>/etc (as GNUInstallDirs has it). DESTDIR is honoured.
function(heronway_install_with_prefix template destination)
  cmake_parse_arguments(ARG "SYSCONF" "" "" ${ARGN})
  include(GNUInstallDirs)
  get_filename_component(name ${template} NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  get_filename_component(source ${template} ABSOLUTE)
  set(filled ${CMAKE_CURRENT_BINARY_DIR}/installed/${name})
  # Install scripts run without a policy version, so they keep to plain string comparisons.
  if(ARG_SYSCONF)
    set(choose_folder "
    if(prefix STREQUAL \"/usr\")
      set(folder \"/etc/${destination}\")
    elseif(prefix MATCHES \"^/opt/\")
      set(folder \"/etc\${prefix}/${destination}\")
    else()
      set(folder \"\${prefix}/etc/${destination}\")
    endif()")
  else()
    set(choose_folder "set(folder \"\${prefix}/${destination}\")")
  endif()
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(CMAKE_INSTALL_FULL_BINDIR \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
    ${choose_folder}
    configure_file(\"${source}\" \"${filled}\" @ONLY)
    file(INSTALL \"${filled}\" DESTINATION \"\${folder}\")
  ")
endfunction()
