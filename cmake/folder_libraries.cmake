# One folder, one library: a library of the debugger's own code is the sources of one folder,
# compiled with that folder's include view.
#
# vantrel_folder_library(<target> SOURCES <file>... [VIEW <entry>...])
#   makes the static library <target> from the sources of the folder whose CMakeLists.txt calls
#   it (named relative to that folder; a subfolder that no other library owns belongs to it as
#   well). Its include view (vantrel_include_view) holds the folder itself and <entry>... . A
#   source outside the folder fails the configuration, and so does a second library made in the
#   same folder.
# vantrel_check_folders()
#   once every library exists: fails the configuration when a library of a folder compiles a
#   source outside its folder (a target_sources() from elsewhere) or one from a subfolder another
#   library owns.

# The folder that owns `path` (absolute) among the folders libraries were made in, in `out`:
# the nearest one above it; empty when none is.
function(_vantrel_owning_folder path out)
  get_property(folders GLOBAL PROPERTY VANTREL_LIBRARY_FOLDERS)
  set(best "")
  set(best_length 0)
  foreach(folder IN LISTS folders)
    cmake_path(IS_PREFIX folder "${path}" NORMALIZE inside)
    if(inside)
      string(LENGTH "${folder}" length)
      if(length GREATER best_length)
        set(best ${folder})
        set(best_length ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(_vantrel_folder_key folder out)
  string(MAKE_C_IDENTIFIER "${folder}" key)
  set(${out} VANTREL_FOLDER_OWNER_${key} PARENT_SCOPE)
endfunction()

function(vantrel_folder_library target)
  cmake_parse_arguments(PARSE_ARGV 1 library "" "" "SOURCES;VIEW")
  if(library_UNPARSED_ARGUMENTS OR NOT library_SOURCES)
    message(FATAL_ERROR "vantrel_folder_library(${target} SOURCES <file>... [VIEW <entry>...])")
  endif()
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${VANTREL_SOURCE_DIR} OUTPUT_VARIABLE relative)
  _vantrel_folder_key(${folder} key)
  get_property(owner GLOBAL PROPERTY ${key})
  if(owner)
    message(FATAL_ERROR "${target}: ${relative}/ already makes ${owner}; one folder makes one "
                        "library (give ${target} a folder of its own)")
  endif()
  foreach(source IN LISTS library_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX folder "${path}" NORMALIZE inside)
    if(NOT inside)
      message(FATAL_ERROR "${target}: ${source} is outside its folder ${relative}/; a library "
                          "compiles only the sources of its own folder")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ${key} ${target})
  set_property(GLOBAL APPEND PROPERTY VANTREL_LIBRARY_FOLDERS ${folder})
  add_library(${target} STATIC ${library_SOURCES})
  set_property(TARGET ${target} PROPERTY VANTREL_FOLDER ${folder})
  vantrel_include_view(${target} ${relative} ${library_VIEW})
endfunction()

function(vantrel_check_folders)
  get_property(folders GLOBAL PROPERTY VANTREL_LIBRARY_FOLDERS)
  foreach(folder IN LISTS folders)
    _vantrel_folder_key(${folder} key)
    get_property(target GLOBAL PROPERTY ${key})
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${VANTREL_SOURCE_DIR} OUTPUT_VARIABLE relative)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
      # Generated sources of the build tree belong to no folder.
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE generated)
      if(generated)
        continue()
      endif()
      _vantrel_owning_folder("${path}" owning)
      if(NOT owning STREQUAL folder)
        if(owning)
          _vantrel_folder_key(${owning} other_key)
          get_property(other GLOBAL PROPERTY ${other_key})
          set(why "in the folder of ${other}")
        else()
          set(why "outside its folder ${relative}/")
        endif()
        message(FATAL_ERROR "${target} compiles ${source}, which is ${why}; a library compiles "
                            "only the sources of its own folder")
      endif()
    endforeach()
  endforeach()
endfunction()
