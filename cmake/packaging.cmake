# What a user gets: the programs, their data, libhlsdac, the manual pages,
# the desktop entries and icons (`make install`, `cmake --install`), and the
# Debian package (`make deb`, CPack). Included at the end of CMakeLists.txt,
# when every target exists.
include(GNUInstallDirs)

# Libraries go to lib/ under every prefix, so that the pkg-config file's
# place relative to the prefix is known when the build is made.
set(reelsmith_libdir lib)
set(reelsmith_datadir ${CMAKE_INSTALL_DATADIR}/reelsmith)
set(man_build_dir ${CMAKE_BINARY_DIR}/man)

find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)

# Manual pages: doc/NAME.S.scd becomes build/man/NAME.S (for man -l) and
# NAME.S.gz, which is installed. A line "%include FILE" in a page takes in
# doc/FILE (the machine options, which every program on the PC shares).
set(man_page_outputs)
file(GLOB man_fragments CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.scd.in)
function(man_page name section)
  set(source ${CMAKE_SOURCE_DIR}/doc/${name}.${section}.scd)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${name} has no manual page: write doc/${name}.${section}.scd")
  endif()
  set(page ${man_build_dir}/${name}.${section})
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUT=${page} -DSCDOC=${SCDOC} -DGZIP=${GZIP}
            -DVERSION=${PROJECT_VERSION} -DDOC_DIR=${CMAKE_SOURCE_DIR}/doc
            -P ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${source} ${man_fragments} ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Writing the manual page ${name}(${section})")
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  set(man_page_outputs ${man_page_outputs} ${page} ${page}.gz PARENT_SCOPE)
endfunction()

# A program a user runs: linked with the build's version, installed into
# bin/ with its manual page doc/NAME.1.scd (NAME is the program's file name)
# and, with DESKTOP ID, its desktop entry data/ID.desktop and the icon ID
# that make_icon draws. One line per program below.
set(installed_programs)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_sizes 32x32 48x48 128x128 256x256)
function(user_program target)
  cmake_parse_arguments(arg "" "DESKTOP" "" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  target_link_libraries(${target} PRIVATE version_info)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  man_page(${name} 1)
  if(arg_DESKTOP)
    install(FILES ${CMAKE_SOURCE_DIR}/data/${arg_DESKTOP}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size ${icon_sizes})
      install(FILES ${icon_dir}/hicolor/${size}/apps/${arg_DESKTOP}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
    endforeach()
    install(FILES ${icon_dir}/hicolor/scalable/apps/${arg_DESKTOP}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  endif()
  set(man_page_outputs ${man_page_outputs} PARENT_SCOPE)
  set(installed_programs ${installed_programs} ${name} PARENT_SCOPE)
endfunction()

user_program(tinta DESKTOP reelsmith-tinta)
user_program(reelsmith_install)
user_program(reelsmith_pc DESKTOP reelsmith-pc)
user_program(frames)
user_program(tinta_palette)
user_program(hlsdac_tool)

# The palette library file format.
man_page(reelsmith-library 5)
add_custom_target(man_pages ALL DEPENDS ${man_page_outputs})

# The shipped files, found by the programs from their own place:
# share/reelsmith (the sample library and animation) and lib/reelsmith (the
# distribution disks and their images, whose HLSDAC.OBJ is an object of
# this machine) above bin/ when installed, and the same directories in the build
# tree, holding the build's own disks and frames.
set(build_data_dir ${CMAKE_BINARY_DIR}/share/reelsmith)
set(build_disks_dir ${CMAKE_BINARY_DIR}/lib/reelsmith)
add_custom_command(OUTPUT ${build_data_dir}/BESTHUES
  COMMAND ${CMAKE_COMMAND} -E make_directory ${build_data_dir} ${build_disks_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/BESTHUES ${build_data_dir}/BESTHUES
  COMMAND ${CMAKE_COMMAND} -E create_symlink ../../sample ${build_data_dir}/sample
  COMMAND ${CMAKE_COMMAND} -E create_symlink ../../dist ${build_disks_dir}/dist
  DEPENDS ${CMAKE_SOURCE_DIR}/data/BESTHUES
  COMMENT "Making the build tree's data directories")
add_custom_target(build_data_dir ALL DEPENDS ${build_data_dir}/BESTHUES)
install(FILES ${CMAKE_SOURCE_DIR}/data/BESTHUES DESTINATION ${reelsmith_datadir})
install(DIRECTORY ${CMAKE_BINARY_DIR}/sample/ DESTINATION ${reelsmith_datadir}/sample
        FILES_MATCHING PATTERN "SHOT_*.SNP")
set(reelsmith_disksdir ${reelsmith_libdir}/reelsmith/dist)
install(DIRECTORY ${CMAKE_BINARY_DIR}/dist/ DESTINATION ${reelsmith_disksdir})

# The icons, drawn by our own tool with the PC's parts (see
# apps/make_icon.cpp); user_program installs those of the desktop entries.
add_executable(make_icon apps/make_icon.cpp)
target_link_libraries(make_icon PRIVATE hlsdac host)
set_target_properties(make_icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(icon_stamp ${icon_dir}/hicolor/scalable/apps/reelsmith-pc.svg)
add_custom_command(OUTPUT ${icon_dir}/hicolor/scalable/apps/reelsmith-tinta.svg ${icon_stamp}
  COMMAND make_icon ${icon_dir}
  DEPENDS make_icon
  COMMENT "Drawing the icons into ${icon_dir}")
add_custom_target(icons ALL DEPENDS ${icon_stamp})

# libhlsdac: the colour routine with the emulated PC it programs, as one
# static library for C and C++ programs, its headers and a pkg-config file.
add_library(hlsdac_vga STATIC lib/hlsdac_vga.cpp)
target_link_libraries(hlsdac_vga PUBLIC pc)
target_include_directories(hlsdac_vga PUBLIC ${CMAKE_SOURCE_DIR})
set(installed_library ${CMAKE_BINARY_DIR}/lib/libhlsdac.a)
add_custom_command(OUTPUT ${installed_library}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
  COMMAND ${CMAKE_COMMAND} -E remove -f ${installed_library}
  COMMAND ${CMAKE_LINKER} -r -o ${CMAKE_BINARY_DIR}/lib/hlsdac.o --whole-archive $<TARGET_FILE:hlsdac>
          $<TARGET_FILE:hlsdac_vga> $<TARGET_FILE:pc>
  COMMAND ${CMAKE_AR} rcs ${installed_library} ${CMAKE_BINARY_DIR}/lib/hlsdac.o
  DEPENDS hlsdac hlsdac_vga pc
  COMMENT "Linking libhlsdac.a: the colour routine and the emulated PC")
add_custom_target(installed_library ALL DEPENDS ${installed_library})
install(FILES ${installed_library} DESTINATION ${reelsmith_libdir})
install(FILES ${CMAKE_SOURCE_DIR}/colour/hlsdac.h ${CMAKE_SOURCE_DIR}/lib/hlsdac_vga.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The pkg-config file finds the prefix from its own place, like the programs.
file(RELATIVE_PATH pc_to_prefix /prefix/${reelsmith_libdir}/pkgconfig /prefix)
configure_file(${CMAKE_SOURCE_DIR}/data/hlsdac.pc.in ${CMAKE_BINARY_DIR}/lib/pkgconfig/hlsdac.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lib/pkgconfig/hlsdac.pc DESTINATION ${reelsmith_libdir}/pkgconfig)

# A stripped installation strips the disks' programs and the library too.
install(CODE "set(strip_tool ${CMAKE_STRIP})
set(strip_disks_dir ${reelsmith_disksdir})
set(strip_library ${reelsmith_libdir}/libhlsdac.a)")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/strip_installed.cmake)

# The licence as a copyright file in Debian's form, and the changelog.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) )([^\n]*)\n\n" "" licence_text "${licence}")
set(licence_holder "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" licence_text " ${licence_text}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: reelsmith\n\n"
  "Files: *\nCopyright: ${licence_holder}\nLicense: Expat\n${licence_text}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/doc/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/changelog)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told about the package (see the file for why): only in
# a system's /usr, as the package has it, not in a user's prefix.
install(CODE "if(CMAKE_INSTALL_PREFIX MATCHES \"(^|/)usr$\")
  file(INSTALL \"${CMAKE_SOURCE_DIR}/data/lintian-overrides\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\" RENAME reelsmith)
endif()")

# The Debian package: build/reelsmith_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME reelsmith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Reelsmith maintainers <maintainers@reelsmith.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "16-colour VGA palette editor and installer on an emulated PC")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "TINTA, an editor for the sixteen-colour VGA palette with named palettes in\n"
    "text library files, and the installer of the Reelsmith frame-animation\n"
    "product, both running on a small emulated PC in a window, in the terminal\n"
    "or headless, alone or from the PC's DOS prompt. With the frame tool, a\n"
    "palette tool for today's palette formats, the HLS colour routine as a\n"
    "program and as a library (libhlsdac), the sample library, the sample\n"
    "animation and the distribution disks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text screen's font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS console-data)
# The floppy images' files are read through mtools; the disks as
# directories need nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS mtools)
include(CPack)

# The tests of what a user gets: the programs' help, version and manual
# pages, the desktop entries and icons, and, in the normal build alone (the
# sanitized one's programs and library need its runtime), the installation
# and the package.
set(packaging_tests ${CMAKE_SOURCE_DIR}/tests/packaging)
add_test(NAME packaging_programs
  COMMAND ${packaging_tests}/programs.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${installed_programs})
add_test(NAME packaging_desktop COMMAND ${packaging_tests}/desktop.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
if(NOT SANITIZE)
  add_test(NAME packaging_install
    COMMAND ${packaging_tests}/install_tree.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  add_test(NAME packaging_deb
    COMMAND ${packaging_tests}/package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
  set_tests_properties(packaging_install packaging_deb PROPERTIES TIMEOUT 600)
endif()
