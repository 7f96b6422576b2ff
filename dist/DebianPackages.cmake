# The Debian packages, one per edition: heronway (standard) and heronway-full. Every install
# rule of a tree belongs to the component named after its edition (the root CMakeLists sets the
# default component), so cpack packs this tree as its edition's package and the other
# edition's build tree as the other package. PackOtherEdition.cmake, which cpack runs first,
# configures and builds that tree. With HERONWAY_PACK_OTHER_EDITION off, cpack packs this
# edition alone.
#
# The packages are installed under /usr whatever the build's prefix; CPACK_SET_DESTDIR keeps
# CMAKE_INSTALL_PREFIX at /usr while packing, so the unit and the autostart entry name /usr/bin
# and the autostart entry lands in /etc/xdg/autostart.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${HERONWAY_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "The Heronway developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${HERONWAY_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HERONWAY_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${HERONWAY_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEB_COMPONENT_INSTALL ON)

if(HERONWAY_PACK_OTHER_EDITION)
  set(CPACK_COMPONENTS_ALL standard full)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};Heronway;${HERONWAY_EDITION};/"
    "${HERONWAY_OTHER_EDITION_BUILD_DIR};Heronway;${other_edition};/")
  # What PackOtherEdition.cmake needs to configure the other tree as this one is.
  set(CPACK_HERONWAY_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
  set(CPACK_HERONWAY_OTHER_BUILD_DIR "${HERONWAY_OTHER_EDITION_BUILD_DIR}")
  set(CPACK_HERONWAY_OTHER_EDITION "${other_edition}")
  set(CPACK_HERONWAY_CONFIGURE_ARGS
    -G "${CMAKE_GENERATOR}"
    "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
    "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}"
    "-DHERONWAY_HOMEPAGE=${HERONWAY_HOMEPAGE}"
    "-DHERONWAY_MAINTAINER=${HERONWAY_MAINTAINER}"
    "-DHERONWAY_APPSTREAM_ID=${HERONWAY_APPSTREAM_ID}"
    "-DHERONWAY_INSTALL_LIBDIR=${HERONWAY_INSTALL_LIBDIR}")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/PackOtherEdition.cmake)
else()
  set(CPACK_COMPONENTS_ALL ${HERONWAY_EDITION})
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Heronway;${HERONWAY_EDITION};/")
endif()
# The project entries above name a component; cpack installs the components listed here.
set(CPACK_COMPONENTS_STANDARD standard)
set(CPACK_COMPONENTS_FULL full)

# The long descriptions; CPack puts the package's summary first, and the lines after it stay
# under lintian's 80 columns.
set(description_standard "Heronway keeps planned doctor visits with reminders raised before each
visit, a list of doctors and a report of the appointments, on an emulated
pocket-sized handheld screen.
.
This is the standard edition, as the handheld had it: the health diary's
commands (blood pressure, temperature and medication) are shown greyed out.
The package heronway-full is the full edition, which offers them.")
set(description_full "Heronway keeps planned doctor visits with reminders raised before each
visit, a list of doctors and a report of the appointments, on an emulated
pocket-sized handheld screen. Its health diary holds blood-pressure
readings, temperature checks and medication intakes.
.
This is the full edition, in which every command can be chosen; the
package heronway is the standard edition, with the diary's commands greyed.")
set(summary_standard "doctor visits with reminders on an emulated handheld")
set(summary_full "health diary with doctor visits and reminders on an emulated handheld (full)")
set(common_description "
.
The heronway command installs the program on the emulated device and opens
its screen; handheld-notify raises the reminders as desktop notifications
from log-in on, and vesta-tables reads and writes the diary's tables.")

configure_file(debian/conffiles ${CMAKE_CURRENT_BINARY_DIR}/debian-control/conffiles COPYONLY)
foreach(edition standard full)
  string(TOUPPER ${edition} EDITION)
  if(edition STREQUAL "standard")
    set(other full)
  else()
    set(other standard)
  endif()
  set(CPACK_DEBIAN_${EDITION}_PACKAGE_NAME ${package_name_${edition}})
  set(CPACK_DEBIAN_${EDITION}_FILE_NAME DEB-DEFAULT)
  set(CPACK_COMPONENT_${EDITION}_DISPLAY_NAME ${package_name_${edition}})
  set(CPACK_COMPONENT_${EDITION}_DESCRIPTION "${summary_${edition}}")
  set(CPACK_DEBIAN_${EDITION}_DESCRIPTION "${summary_${edition}}\n${description_${edition}}${common_description}")
  set(CPACK_DEBIAN_${EDITION}_PACKAGE_SHLIBDEPS ON)
  # Loaded at run time, so no library dependency names them: the fonts (CJK texts need one
  # that covers them). `heronway --vnc` serves the screen through TigerVNC's Xvnc (it can
  # listen on the loopback address only, which Qt's own vnc plugin cannot); the launcher names
  # the package when it is missing. The desktop actions find the documents folder and open
  # what they wrote with xdg-user-dirs and xdg-utils.
  set(CPACK_DEBIAN_${EDITION}_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei | fonts-noto-cjk")
  set(CPACK_DEBIAN_${EDITION}_PACKAGE_RECOMMENDS
    "dbus-user-session, tigervnc-standalone-server, xdg-user-dirs, xdg-utils")
  # Both editions install the same files: one replaces the other (Debian policy 7.6.2).
  set(CPACK_DEBIAN_${EDITION}_PACKAGE_CONFLICTS ${package_name_${other}})
  set(CPACK_DEBIAN_${EDITION}_PACKAGE_REPLACES ${package_name_${other}})
  set(CPACK_DEBIAN_${EDITION}_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian-control/conffiles)
endforeach()
# The full edition does all the standard one does, so it stands in for it wherever heronway is
# wanted.
set(CPACK_DEBIAN_FULL_PACKAGE_PROVIDES heronway)
include(CPack)
