# Fails when a source outside the host's side of the build includes a header of the host: the
# cores, the test kit, the unit tests of the cores and the fuzz targets are written in the
# vocabulary of platform/ alone (kv_platform). A core that includes a host header is on the wrong
# side before it calls anything that would fail to link without the host. Run by CTest
# (tests/CMakeLists.txt):
#   cmake -DKELVO_SOURCE_DIR=<the source folder> -P cmake/check_host_includes.cmake
#
# The host's side, which may include them: platform/ itself, the mains' helpers in main_support/,
# each program's main.cc, the benchmark in bench/ and the host's own tests in tests/host/.
cmake_minimum_required(VERSION 3.20)  # among its policies: a recursive glob follows no link
if(NOT KELVO_SOURCE_DIR)
  message(FATAL_ERROR "KELVO_SOURCE_DIR is not set")
endif()
set(host_headers platform/files.h platform/platform.h platform/host.h platform/file_handle.h
                 platform/threads.h buffer_guard.h)
# The folders of the sources, not the build folders beside them (a Windows build's Wine prefix
# links to the whole file system), and no link followed.
file(GLOB folders RELATIVE ${KELVO_SOURCE_DIR} LIST_DIRECTORIES true ${KELVO_SOURCE_DIR}/*)
set(sources)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${KELVO_SOURCE_DIR}/${folder} OR folder MATCHES "^(build.*|\\..*)$")
    continue()
  endif()
  file(GLOB_RECURSE found_here RELATIVE ${KELVO_SOURCE_DIR} ${KELVO_SOURCE_DIR}/${folder}/*.cc
       ${KELVO_SOURCE_DIR}/${folder}/*.h)
  list(APPEND sources ${found_here})
endforeach()
set(found)
foreach(source ${sources})
  if(source MATCHES "^(platform|main_support|bench|tests/host)/"
     OR source MATCHES "^[^/]+/main\\.cc$")
    continue()
  endif()
  file(STRINGS ${KELVO_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    foreach(header ${host_headers})
      string(FIND "${line}" "${header}\"" at)
      if(NOT at EQUAL -1)
        list(APPEND found "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "A host header is included outside the host's side of the build:\n  ${lines}")
endif()
