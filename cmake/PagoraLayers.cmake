# The layers of the house (docs/ARCHITECTURE.md), from the ground up. A
# library links only libraries of the layers below its own, so every link
# arrow points down; pagora_check_layers() fails the configuration otherwise.
# Every library the tree builds has a layer: a new one is placed here.
set(PAGORA_LAYERS
  "pagora_newfile"                                                                # 0: plain POSIX file writing
  "pagora_base pagora_resources pagora_browser_viewer orvane_payload pagora_heif" # 1: nothing of ours below but newfile; the HEIF plugin
  "pagora_files lumbric tessary_core"                                             # 2: files and zips, drawing, frame builder
  "pagora_photos"                                                                 # 3: photo files: EXIF, JPEG transforms
  "pagora_app tessary ombrel"                                                     # 4: configuration and project
  "pagora_page"                                                                   # 5: pages and drawing them
  "pagora_publish"                                                                # 6: publishing
  "pagora_ui"                                                                     # 7: the window
  "pagora"                                                                        # 8: the program's entry
)

# The targets defined in dir and the folders below it.
function(pagora_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    pagora_collect_targets(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The layer of target in out (1 is the ground), or an empty value.
function(pagora_layer_of target out)
  set(rank 0)
  foreach(layer IN LISTS PAGORA_LAYERS)
    math(EXPR rank "${rank} + 1")
    string(REPLACE " " ";" names "${layer}")
    if(target IN_LIST names)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(pagora_check_layers)
  pagora_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(problems)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    pagora_layer_of(${target} rank)
    if(NOT rank)
      if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
        list(APPEND problems "${target} has no layer in cmake/PagoraLayers.cmake")
      endif()
      continue()
    endif()
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${target} ${property})
      if(values)
        list(APPEND links ${values})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      # A static library's private links appear as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link})
        continue()
      endif()
      pagora_layer_of(${link} linkRank)
      if(NOT linkRank OR linkRank LESS rank)
        continue()
      endif()
      list(APPEND problems
        "${target} (layer ${rank}) links ${link} (layer ${linkRank}): links point only down")
    endforeach()
  endforeach()
  if(problems)
    list(REMOVE_DUPLICATES problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The layers of the code (docs/ARCHITECTURE.md) are broken:\n  ${text}")
  endif()
endfunction()
