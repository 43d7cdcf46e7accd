# pagora_module_library(NAME name [SHARED] [EXCLUDE regex...])
#
# A module's library from the sources of its folder. Sources are globbed so
# that adding a class is adding its two files. A folder that has no source
# file yet still yields a library, so the modules above it link.
function(pagora_module_library)
  cmake_parse_arguments(M "SHARED" "NAME" "EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(pattern IN LISTS M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}_empty.cpp)
    file(WRITE ${placeholder} "// ${M_NAME} has no sources yet\n")
    list(APPEND sources ${placeholder})
  endif()
  if(M_SHARED)
    add_library(${M_NAME} SHARED ${sources})
  else()
    add_library(${M_NAME} STATIC ${sources})
  endif()
  target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()
