# Include views: how the build keeps each layer to the headers it may use.
#
# Every source names its headers from the repository's root ("engine/screen.h"). A library of a
# layer does not get that root as include directory; it gets a view of its own in the build tree
# (include_views/<target>/), which holds symbolic links to the folders and headers the layer may
# use and nothing else. A source that includes anything outside its view does not compile:
# "engine/messages.h: No such file or directory". A header found through a view is opened by
# its path in the view, so what it includes in turn must be in the view as well.
#
# Two more rules keep the views tight:
# - a library below the engine gives its users no include directory at all (its users bring their
#   own view or, above the engine, the repository's root), so that linking a library never opens
#   the root to a layer; vantrel_check_layers() fails the configuration when one does;
# - quoted includes are named from the root, never relative to the includer ("../x.h"), which
#   scripts/include_cycles.py checks, since the compiler would find such a file beside the
#   includer whatever the view says.
#
# The views of the layers are listed beside their libraries (platform/, engine/, target/link/,
# symbols/readers/, board/, ...); tests/layers/ proves for each that it refuses what it must.

# vantrel_include_view(<target> <entry>...): an entry is a folder or a header of the repository,
# or a glob of headers ("platform/*.h"). A folder need not exist yet: its link then points
# nowhere until it does.
function(vantrel_include_view target)
  set(view ${CMAKE_BINARY_DIR}/include_views/${target})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(entry IN LISTS ARGN)
    if(entry MATCHES "[*?]")
      file(GLOB paths RELATIVE ${VANTREL_SOURCE_DIR} CONFIGURE_DEPENDS ${VANTREL_SOURCE_DIR}/${entry})
    else()
      set(paths ${entry})
    endif()
    foreach(path IN LISTS paths)
      get_filename_component(parent ${view}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${VANTREL_SOURCE_DIR}/${path} ${view}/${path} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
  set_property(TARGET ${target} PROPERTY VANTREL_INCLUDE_VIEW ${view})
  set_property(GLOBAL APPEND PROPERTY VANTREL_LAYER_TARGETS ${target})
endfunction()

# Collects the targets `target` links, directly or through others, into `out`.
function(_vantrel_linked_targets target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${current} LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # A link-only dependency hands its users no include directory: nothing to check there.
      if(link MATCHES "^\\$<LINK_ONLY:")
        continue()
      endif()
      string(REGEX REPLACE "^\\$<(LINK_ONLY|TARGET_NAME_IF_EXISTS):(.*)>$" "\\2" link "${link}")
      if(TARGET ${link} AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# True in `out` when an include directory opens headers beyond a view: the repository's root or a
# folder of it (the build tree, where generated headers live, excepted), or a view.
function(_vantrel_opens_sources dir out)
  string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" dir "${dir}")
  set(result FALSE)
  if(dir MATCHES "/include_views(/|$)")
    set(result TRUE)
  else()
    cmake_path(IS_PREFIX VANTREL_SOURCE_DIR "${dir}" NORMALIZE in_sources)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" NORMALIZE in_build)
    if(in_sources AND NOT in_build)
      set(result TRUE)
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Fails the configuration when a layer's compile could see more than its view: the repository's
# root (or another layer's view) among its own include directories, or among those a library it
# links hands on to its users. Called once all libraries exist.
function(vantrel_check_layers)
  get_property(layers GLOBAL PROPERTY VANTREL_LAYER_TARGETS)
  foreach(layer IN LISTS layers)
    get_target_property(view ${layer} VANTREL_INCLUDE_VIEW)
    get_target_property(own ${layer} INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS own)
      _vantrel_opens_sources("${dir}" opens)
      if(opens AND NOT dir STREQUAL view)
        message(FATAL_ERROR "${layer} has ${dir} as include directory: it may see only its view "
                            "(vantrel_include_view in its CMakeLists.txt)")
      endif()
    endforeach()
    _vantrel_linked_targets(${layer} linked)
    foreach(dependency IN LISTS linked)
      get_target_property(given ${dependency} INTERFACE_INCLUDE_DIRECTORIES)
      if(NOT given)
        continue()
      endif()
      foreach(dir IN LISTS given)
        _vantrel_opens_sources("${dir}" opens)
        if(opens)
          message(FATAL_ERROR "${dependency} gives its users ${dir} as include directory, which "
                              "opens headers outside the view of ${layer}. A library below the "
                              "engine gives none: compile it with vantrel_include_view(...) "
                              "instead of a PUBLIC include directory.")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
