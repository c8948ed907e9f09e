# Installing Quorrel as a desktop program, and its Debian package.
#
#   cmake --install BUILD --prefix PREFIX    everything under PREFIX only
#   cd BUILD && cpack -G DEB                 quorrel_<version>_<arch>.deb
#
# The program finds its help pages and icons relative to its own location:
# PREFIX/share beside PREFIX/bin when installed, the build folder's share/
# (laid out alike) when run from there.
include(GNUInstallDirs)

set(QUORREL_APP_ID org.quorrel.Quorrel)
set(QUORREL_DATA ${CMAKE_SOURCE_DIR}/data)
set(QUORREL_HELP_DIR ${CMAKE_BINARY_DIR}/share/quorrel/help)

target_compile_definitions(quorrel PRIVATE QUORREL_VERSION="${PROJECT_VERSION}")

# Renders the icon sizes and the help pages at build time; also grabs the
# screen for scripts/screenshots. Built without the sanitizers: it only runs
# as a build step.
add_executable(quorrel_doc_tool ${CMAKE_SOURCE_DIR}/tools/doc_tool.cpp)
set_property(TARGET quorrel_doc_tool PROPERTY COMPILE_OPTIONS -Wall -Wextra)
set_property(TARGET quorrel_doc_tool PROPERTY LINK_OPTIONS "")
target_link_libraries(quorrel_doc_tool PRIVATE Qt6::Gui Qt6::Svg)
set(_tool ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:quorrel_doc_tool>)

set(_data_outputs)

set(QUORREL_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size ${QUORREL_ICON_SIZES})
  set(_dir ${CMAKE_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps)
  set(_png ${_dir}/${QUORREL_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${_tool} icon ${QUORREL_DATA}/${QUORREL_APP_ID}.svg ${size} ${_png}
    DEPENDS quorrel_doc_tool ${QUORREL_DATA}/${QUORREL_APP_ID}.svg VERBATIM)
  list(APPEND _data_outputs ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The user's guide as HTML pages, with the pictures beside them.
set(_guide ${CMAKE_SOURCE_DIR}/docs/user-guide.md)
add_custom_command(OUTPUT ${QUORREL_HELP_DIR}/user-guide.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORREL_HELP_DIR}
  COMMAND ${_tool} html ${_guide} ${QUORREL_HELP_DIR}/user-guide.html
  DEPENDS quorrel_doc_tool ${_guide} VERBATIM)
add_custom_command(OUTPUT ${QUORREL_HELP_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORREL_HELP_DIR}
  COMMAND ${_tool} index ${_guide} user-guide.html ${QUORREL_HELP_DIR}/index.html
  DEPENDS quorrel_doc_tool ${_guide} VERBATIM)
add_custom_command(OUTPUT ${QUORREL_HELP_DIR}/using-help.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORREL_HELP_DIR}
  COMMAND ${_tool} html ${CMAKE_SOURCE_DIR}/docs/using-help.md ${QUORREL_HELP_DIR}/using-help.html
  DEPENDS quorrel_doc_tool ${CMAKE_SOURCE_DIR}/docs/using-help.md VERBATIM)
list(APPEND _data_outputs ${QUORREL_HELP_DIR}/user-guide.html ${QUORREL_HELP_DIR}/index.html
  ${QUORREL_HELP_DIR}/using-help.html)
file(GLOB _guide_images CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/images/*.png)
foreach(img ${_guide_images})
  get_filename_component(_name ${img} NAME)
  add_custom_command(OUTPUT ${QUORREL_HELP_DIR}/images/${_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${img} ${QUORREL_HELP_DIR}/images/${_name}
    DEPENDS ${img} VERBATIM)
  list(APPEND _data_outputs ${QUORREL_HELP_DIR}/images/${_name})
endforeach()

# Debian keeps manual pages compressed.
find_program(GZIP_PROGRAM gzip)
set(_man ${CMAKE_SOURCE_DIR}/docs/quorrel.1)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/quorrel.1.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${_man} > ${CMAKE_BINARY_DIR}/quorrel.1.gz
    DEPENDS ${_man})
  list(APPEND _data_outputs ${CMAKE_BINARY_DIR}/quorrel.1.gz)
  set(_man ${CMAKE_BINARY_DIR}/quorrel.1.gz)
endif()

configure_file(${QUORREL_DATA}/${QUORREL_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${QUORREL_APP_ID}.metainfo.xml @ONLY)

add_custom_target(quorrel_data ALL DEPENDS ${_data_outputs})

install(TARGETS quorrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUORREL_DATA}/${QUORREL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORREL_DATA}/${QUORREL_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QUORREL_DATA}/${QUORREL_APP_ID}.mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${QUORREL_APP_ID}.xml)
install(FILES ${CMAKE_BINARY_DIR}/${QUORREL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${QUORREL_HELP_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorrel)

# The Debian package. dpkg's triggers refresh the menu, MIME and icon caches,
# so no maintainer scripts are needed.
set(CPACK_PACKAGE_NAME quorrel)
set(CPACK_PACKAGE_VENDOR "Quorrel")
set(CPACK_PACKAGE_CONTACT "Quorrel developers <quorrel@quorrel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "family history charts: trees, pedigrees and timelines")
# One paragraph, its lines as the package's control file shows them.
set(CPACK_PACKAGE_DESCRIPTION "Quorrel draws family-tree charts of seven kinds (descendant, pedigree,
hourglass, timeline and others) from the people a family-tree program hands over
or from GEDCOM and Gramps files, lets you arrange and decorate them, prints them
across pages and exports them as images, metafiles, SVG and PDF.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quorrel.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Charts made elsewhere name Arial and Times New Roman; these measure alike.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, qt6-qpa-plugins, xdg-utils")
include(CPack)
