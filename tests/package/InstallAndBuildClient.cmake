# Installs the built library into a fresh prefix, then configures, builds and
# runs the outside client against that prefix, and checks the pkg-config file.
# Then the installed zwimage runs a command of its module.
# Variables: BUILD_DIR, CLIENT_DIR, WORK_DIR, GENERATOR, CORPUS_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGV}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${CLIENT_DIR} -B ${WORK_DIR}/client -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/client)
set(ENV{QT_QPA_PLATFORM} offscreen)
run(${WORK_DIR}/client/zeltwerk2010_client)
message(STATUS "${output}")

file(GLOB pcFile ${prefix}/lib*/pkgconfig/zeltwerk2010.pc)
get_filename_component(pcDir "${pcFile}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pcDir})
run(pkg-config --variable=includedir zeltwerk2010)
string(STRIP "${output}" includedir)
if(NOT EXISTS ${includedir}/zeltwerk2010/zeltwerk2010.h)
  message(FATAL_ERROR "pkg-config names ${includedir}, which lacks zeltwerk2010/zeltwerk2010.h")
endif()
run(pkg-config --libs zeltwerk2010)
if(NOT output MATCHES "-lzeltwerk2010")
  message(FATAL_ERROR "pkg-config --libs gives ${output}")
endif()

run(${prefix}/bin/zwimage info ${CORPUS_DIR}/gif/255-codes.gif)
if(NOT output MATCHES "format: GIF")
  message(FATAL_ERROR "the installed zwimage gives ${output}")
endif()
