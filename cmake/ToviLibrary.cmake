# tovi_library(<folder> [PUBLIC targets...] [PRIVATE targets...])
# One static library per source folder, named tovi_<folder> with "/" as "_" (platform/net is
# tovi_platform_net), from every .cpp/.h in it. Headers are included as "<folder>/X.h". A library's
# include path holds only its own folder and the folders of what it links, so including a header
# of a layer it does not link fails to build: each library exposes build/include/<name>/, which
# holds one link, <folder> -> the source folder. PUBLIC is what its headers include; PRIVATE is
# what only its sources use.
function(tovi_library folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  string(REPLACE "/" "_" name ${folder})
  add_library(tovi_${name} STATIC ${sources})
  set(scope ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${scope}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${scope}/${folder} SYMBOLIC)
  target_include_directories(tovi_${name} PUBLIC ${scope})
  target_link_libraries(tovi_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# tovi_library_face(<folder> <face> HEADERS headers... [PUBLIC targets...])
# A narrower face of a folder's library for the layers above: tovi_<folder>_<face>, whose include
# path holds only the named headers (as "<folder>/X.h") and what they include (PUBLIC), linked to
# tovi_<folder> for its code but not for its include path. A library that offers one header of a
# room in its own interface links the face publicly and the room privately, so the room's other
# headers stay out of reach above it.
function(tovi_library_face folder face)
  cmake_parse_arguments(ARG "" "" "HEADERS;PUBLIC" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  add_library(tovi_${name}_${face} INTERFACE)
  set(scope ${CMAKE_BINARY_DIR}/include/${name}_${face})
  file(MAKE_DIRECTORY ${scope}/${folder})
  foreach(header ${ARG_HEADERS})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${scope}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(tovi_${name}_${face} INTERFACE ${scope})
  target_link_libraries(tovi_${name}_${face} INTERFACE $<LINK_ONLY:tovi_${name}> ${ARG_PUBLIC})
endfunction()

# tovi_whole_tree_includes(<target>): tests, benchmarks and tools see the whole tree
# ("tests/support/X.h", any folder's headers); they stand outside the layers.
function(tovi_whole_tree_includes target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
