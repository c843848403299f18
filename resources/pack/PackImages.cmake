# The pictures the editor reads (stamps, tool icons, window icon) also as their ready pixels
# under ":/packed/", uncompressed so that they are used where they lie in the program.
# What it gains at start-up is written beside ReadImageAs (src/platform/Images.h).
# Included by src/CMakeLists.txt with STAMP_FILES and RES_DIR set.
add_executable(plandra-pack-images ${CMAKE_CURRENT_LIST_DIR}/PackImages.cpp)
target_link_libraries(plandra-pack-images PRIVATE plandra_platform Qt6::Gui)

set(PACK_DIR ${CMAKE_CURRENT_BINARY_DIR}/packed)
set(PACK_NAMES)
set(PACK_OUTPUTS)
foreach(file ${STAMP_FILES})
  file(RELATIVE_PATH name ${RES_DIR} ${file})
  # The large application icon is only installed, never read by the editor.
  if(name MATCHES "plandra-256")
    continue()
  endif()
  list(APPEND PACK_NAMES ${name})
  list(APPEND PACK_OUTPUTS ${PACK_DIR}/${name})
endforeach()
add_custom_command(OUTPUT ${PACK_OUTPUTS}
  COMMAND plandra-pack-images ${RES_DIR} ${PACK_DIR} ${PACK_NAMES}
  DEPENDS plandra-pack-images ${STAMP_FILES}
  COMMENT "Packing the editor's pictures as ready pixels"
  VERBATIM)
qt_add_resources(plandra_document "plandra_packed" PREFIX "/packed" BASE ${PACK_DIR}
  FILES ${PACK_OUTPUTS} OPTIONS -no-compress)
