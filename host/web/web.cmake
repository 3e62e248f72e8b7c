# The web build (emcmake, from tools/build-web): one WebAssembly module with
# its JavaScript that runs TINTA, INSTALL, the PC at its DOS prompt or the
# frame player on the PC in a web page. The PC and the system's subsystems
# are the libraries above; the host pieces the front ends share come from
# host/, the page's own from host/web/.

# The 8x16 font, embedded uncompressed at the path the PC loads it from.
set(web_font ${CMAKE_BINARY_DIR}/default8x16.psf)
if(NOT WEB_FONT_SOURCE)
  set(WEB_FONT_SOURCE /usr/share/consolefonts/default8x16.psf.gz)
endif()
add_custom_command(OUTPUT ${web_font}
  COMMAND sh -c "gzip -dc \"$0\" > \"$1.part\" && mv \"$1.part\" \"$1\"" ${WEB_FONT_SOURCE} ${web_font}
  DEPENDS ${WEB_FONT_SOURCE}
  COMMENT "Unpacking the font for the web build"
  VERBATIM)
add_custom_target(web_font DEPENDS ${web_font})

set(web_shared_host script_player pc_time pacing disk_key key_script bounded_read options trace output_file
    output_target text_cursor speaker_synth live_sound web_keys front_end_title)
list(TRANSFORM web_shared_host PREPEND ${CMAKE_SOURCE_DIR}/host/)
list(TRANSFORM web_shared_host APPEND .cpp)
file(GLOB web_front_end CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
add_library(host STATIC ${web_shared_host} ${web_front_end})
target_include_directories(host PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(host PUBLIC pc)

# Frame files as the tools read and draw them, and the frame tool's player
# (no PNG reading or writing here).
folder_library(frame_files apps/frame_files frame machine host)
add_library(frames_player STATIC ${CMAKE_SOURCE_DIR}/apps/frames/on_pc.cpp)
target_link_libraries(frames_player PUBLIC frame_files frame frame_palette console machine host)

add_executable(reelsmith apps/web.cpp)
add_dependencies(reelsmith web_font)
target_link_libraries(reelsmith PRIVATE editor installer frames_player host)
set(web_page_functions _main _malloc _free _web_key_down _web_next_disk _web_sound_fill _web_screen _web_screen_width
    _web_screen_height)
list(JOIN web_page_functions "," web_exports)
target_link_options(reelsmith PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sDISABLE_EXCEPTION_CATCHING=0
  -sMODULARIZE=1 -sEXPORT_NAME=createReelsmith -sENVIRONMENT=web
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=${web_exports}"
  "-sEXPORTED_RUNTIME_METHODS=callMain,FS,IDBFS,UTF8ToString,stringToUTF8,lengthBytesUTF8,HEAPU8,HEAP16"
  -lidbfs.js
  "--embed-file=${web_font}@/usr/share/consolefonts/default8x16.psf.gz")
