# Run at build time (cmake -P): turns the scdoc page SOURCE into the roff
# page OUT and its compressed copy OUT.gz. Lines "%include FILE" take in
# DOC_DIR/FILE; @VERSION@ becomes the version. The page is not hyphenated:
# names of programs and files stay whole.
cmake_minimum_required(VERSION 3.20)
file(READ ${SOURCE} text)
string(REGEX MATCHALL "%include [^\n]*" includes "${text}")
foreach(line ${includes})
  string(REPLACE "%include " "" name "${line}")
  file(READ ${DOC_DIR}/${name} fragment)
  string(REPLACE "${line}\n" "${fragment}" text "${text}")
endforeach()
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
file(WRITE ${OUT}.scd "${text}")
# The page's date is that of its last commit when built from a clone, so that
# the same sources give the same page whatever the day of the build.
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${DOC_DIR} log -1 --format=%ct -- ${SOURCE}
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()
execute_process(COMMAND ${SCDOC} INPUT_FILE ${OUT}.scd OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc
                ERROR_VARIABLE problem)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "scdoc refused ${SOURCE}: ${problem}")
endif()
file(READ ${OUT}.tmp roff)
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" roff "${roff}")
file(WRITE ${OUT} "${roff}")
file(REMOVE ${OUT}.tmp)
# -n: no name or time stamp in the compressed file, so it repeats exactly.
execute_process(COMMAND ${GZIP} -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot compress ${OUT}")
endif()
file(REMOVE ${OUT}.scd)
