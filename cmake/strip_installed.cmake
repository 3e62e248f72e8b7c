# Run by the installation (install(SCRIPT)) after the files are in place: a
# stripped installation (`cmake --install --strip`, the package) strips the
# files that are not targets of their own as well. Programs of this machine
# on the distribution disks lose everything that running them does not
# need; relocatable objects (HLSDAC.OBJ) and the library lose their
# debugging sections alone, as they must still link.
# Set before it runs: strip_tool, strip_disks_dir, strip_library.
if(NOT CMAKE_INSTALL_DO_STRIP)
  return()
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB_RECURSE disk_files "${root}/${strip_disks_dir}/*")
foreach(file ${disk_files})
  file(READ ${file} head LIMIT 17 HEX)
  if(NOT head MATCHES "^7f454c46")
    continue()
  endif()
  # e_type, the ELF header's 17th byte: 1 is a relocatable object.
  string(SUBSTRING ${head} 32 2 type)
  if(type STREQUAL "01")
    execute_process(COMMAND ${strip_tool} --strip-debug ${file} RESULT_VARIABLE rc)
  else()
    execute_process(COMMAND ${strip_tool} ${file} RESULT_VARIABLE rc)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot strip ${file}")
  endif()
endforeach()
execute_process(COMMAND ${strip_tool} --strip-debug ${root}/${strip_library} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot strip ${root}/${strip_library}")
endif()
