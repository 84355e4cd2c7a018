# Product files made at build time beside the program (area pictures, the PDF manual, the icon),
# the install layout and the Debian package:  cmake --build build --target package

set(NIMBREL_APP_DIR ${PROJECT_BINARY_DIR}/src/app) # the program folder of a build (AppPath)
set(NIMBREL_MANUAL_NAME "软件说明书.pdf")
# The drawing tools run during the build; in a sanitizer build Qt's and fontconfig's caches that
# live until exit must not fail it.
set(NIMBREL_TOOL_ENV ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

# Area pictures of the zoned cities, into res/ of the program folder.
file(GLOB nimbrel_storm_csv CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/formula_db/storm*.csv)
add_custom_command(
    OUTPUT ${NIMBREL_APP_DIR}/res/.area_pictures
    COMMAND ${NIMBREL_TOOL_ENV} $<TARGET_FILE:area_pictures> --out ${NIMBREL_APP_DIR}/res ${PROJECT_SOURCE_DIR}/resources/formula_db
    COMMAND ${CMAKE_COMMAND} -E touch ${NIMBREL_APP_DIR}/res/.area_pictures
    DEPENDS area_pictures ${nimbrel_storm_csv}
    COMMENT "Drawing the area pictures of the zoned cities"
    VERBATIM)
add_custom_target(area_pictures_res ALL DEPENDS ${NIMBREL_APP_DIR}/res/.area_pictures)

# The user manual, printed from docs/manual.md with its screenshots.
file(GLOB nimbrel_manual_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/images/*.png)
add_custom_command(
    OUTPUT ${NIMBREL_APP_DIR}/${NIMBREL_MANUAL_NAME}
    COMMAND ${NIMBREL_TOOL_ENV} $<TARGET_FILE:make_manual> --out ${NIMBREL_APP_DIR}/${NIMBREL_MANUAL_NAME} ${PROJECT_SOURCE_DIR}/docs/manual.md
    DEPENDS make_manual ${PROJECT_SOURCE_DIR}/docs/manual.md ${nimbrel_manual_images}
    COMMENT "Printing the user manual"
    VERBATIM)
add_custom_target(manual ALL DEPENDS ${NIMBREL_APP_DIR}/${NIMBREL_MANUAL_NAME})

# Icon: SVG and PNG sizes from one drawing.
set(NIMBREL_ICON_DIR ${PROJECT_BINARY_DIR}/packaging/icons)
add_custom_command(
    OUTPUT ${NIMBREL_ICON_DIR}/nimbrel.svg
    COMMAND ${NIMBREL_TOOL_ENV} $<TARGET_FILE:make_icon> --out ${NIMBREL_ICON_DIR}
    DEPENDS make_icon
    COMMENT "Drawing the program icon"
    VERBATIM)
add_custom_target(icon ALL DEPENDS ${NIMBREL_ICON_DIR}/nimbrel.svg)

# Install layout: the program folder /usr/lib/nimbrel holds both programs, res/ and the manual
# (the program looks for them beside itself); /usr/bin gets links to the two programs.
include(GNUInstallDirs)
set(NIMBREL_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/nimbrel)
install(TARGETS stormcalc stormcalc-cli RUNTIME DESTINATION ${NIMBREL_INSTALL_DIR})
install(DIRECTORY ${NIMBREL_APP_DIR}/res/ DESTINATION ${NIMBREL_INSTALL_DIR}/res FILES_MATCHING PATTERN "*.png")
install(FILES ${NIMBREL_APP_DIR}/${NIMBREL_MANUAL_NAME} DESTINATION ${NIMBREL_INSTALL_DIR})
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
foreach(program stormcalc stormcalc-cli)
    file(CREATE_LINK ../${CMAKE_INSTALL_LIBDIR}/nimbrel/${program} ${PROJECT_BINARY_DIR}/packaging/${program} SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/nimbrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${NIMBREL_ICON_DIR}/nimbrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${NIMBREL_ICON_DIR}/${size}x${size}/nimbrel.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nimbrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "larkmoor")
set(CPACK_PACKAGE_CONTACT "larkmoor <support@larkmoor.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "砚澜雨算 rainwater drainage calculator (rainstorm intensity formulas of China)")
set(CPACK_PACKAGE_DESCRIPTION
    "Looks up the rainstorm intensity formulas of Chinese cities, computes the design rain flow\nand sizes roof drainage, outdoor pipes and open ditches. Includes the command-line\ncompanion stormcalc-cli and the user manual.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.larkmoor.cn/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Qt, SQLCipher, libzip, OpenSSL from the programs' links
# The CJK font is found at run time, so dpkg-shlibdeps cannot see it. (The X11 platform plugin and
# the JPEG and GIF readers come with libqt6gui6.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)

# Screenshots for the manual (scripts/manual_screenshots); not part of the normal build.
add_executable(manual_shots EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tools/manual_shots/main.cpp)
target_link_libraries(manual_shots PRIVATE stormcalc_ui Qt6::Test)
nimbrel_add_storm_resource(manual_shots)
