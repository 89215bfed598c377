# The program folder's data: resources/ in the project mirrors the program folder ("Skins/skin/"
# with the program's skin, later "fonts", "help", "Presets", ...).
#
# seq_stage_resources(target): copies every file of resources/ beside the target's executable
# (<build>/sequencer/app/Skins/skin/...) whenever it changes, before the target is linked, so a
# build always runs with the edited files. Installing puts the target and the same tree into
# <prefix>/lib/marrick-live/ and a relative link <prefix>/bin/<target> to it: the program finds
# its folder from /proc/self/exe, which names the real file, so both layouts find their "Skins"
# beside the executable and nothing else is compiled in.
#
# A file or folder deleted from resources/ is deleted from the staged copy when the build next
# looks at resources/ (seq_prune_staged_resources); nothing else in the target's folder is touched.
#
# seq_use_staged_skin(target): hands the staged skin pack's description file to a test program
# or helper as the compile definition SEQ_STAGED_SKIN_PACK and stages the files before it builds.

set(SEQ_RESOURCES_DIR "${PROJECT_SOURCE_DIR}/resources")
set(SEQ_INSTALL_PROGRAM_DIR "lib/marrick-live")

# seq_prune_staged_resources(source staged record): deletes from the staged copy of source what
# source no longer holds. Below each top-level folder of source, a staged file or folder without
# its source (or of the other type) goes. A top-level entry goes only when the record file (the
# top-level names of the last staging, one a line) names it and source no longer has it; the
# record is then rewritten. Nothing outside those entries is looked at, as staged is also the
# folder of the executable. Usable from a script (cmake -P).
function(seq_prune_staged_resources source staged record)
  file(GLOB tops LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
  set(previous "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" previous)
  endif()
  foreach(top IN LISTS previous)
    # Only a plain name of one entry: a damaged record must not reach outside staged.
    if(top STREQUAL "" OR top STREQUAL "." OR top STREQUAL ".." OR top MATCHES "[/\\]")
      continue()
    endif()
    if(NOT top IN_LIST tops AND (EXISTS "${staged}/${top}" OR IS_SYMLINK "${staged}/${top}"))
      file(REMOVE_RECURSE "${staged}/${top}")
    endif()
  endforeach()
  foreach(top IN LISTS tops)
    if(NOT IS_DIRECTORY "${source}/${top}" OR NOT IS_DIRECTORY "${staged}/${top}")
      continue()
    endif()
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${staged}" "${staged}/${top}/*")
    foreach(entry IN LISTS entries)
      set(copy "${staged}/${entry}")
      set(original "${source}/${entry}")
      if(NOT EXISTS "${copy}" AND NOT IS_SYMLINK "${copy}")
        continue() # inside a folder removed before
      endif()
      set(copy_is_folder FALSE)
      if(IS_DIRECTORY "${copy}" AND NOT IS_SYMLINK "${copy}")
        set(copy_is_folder TRUE)
      endif()
      set(original_is_folder FALSE)
      if(IS_DIRECTORY "${original}")
        set(original_is_folder TRUE)
      endif()
      if(NOT EXISTS "${original}" OR NOT copy_is_folder STREQUAL original_is_folder)
        file(REMOVE_RECURSE "${copy}")
      endif()
    endforeach()
  endforeach()
  list(JOIN tops "\n" lines)
  file(WRITE "${record}" "${lines}\n")
endfunction()

function(seq_stage_resources target)
  set(staged_dir "${CMAKE_CURRENT_BINARY_DIR}")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${SEQ_RESOURCES_DIR}" "${SEQ_RESOURCES_DIR}/*")
  # The build re-runs this (the glob above) whenever resources/ gains or loses a file.
  seq_prune_staged_resources("${SEQ_RESOURCES_DIR}" "${staged_dir}"
                             "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_resources.txt")
  set(outputs "")
  foreach(file IN LISTS files)
    add_custom_command(OUTPUT "${staged_dir}/${file}"
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different "${SEQ_RESOURCES_DIR}/${file}"
                               "${staged_dir}/${file}"
                       DEPENDS "${SEQ_RESOURCES_DIR}/${file}"
                       COMMENT "Staging resources/${file}" VERBATIM)
    list(APPEND outputs "${staged_dir}/${file}")
  endforeach()
  add_custom_target(${target}_resources DEPENDS ${outputs})
  add_dependencies(${target} ${target}_resources)
  set_property(GLOBAL PROPERTY SEQ_STAGED_RESOURCES_TARGET ${target}_resources)
  set_property(GLOBAL PROPERTY SEQ_STAGED_SKIN_PACK "${staged_dir}/Skins/skin/skin.xml")

  install(TARGETS ${target} RUNTIME DESTINATION ${SEQ_INSTALL_PROGRAM_DIR})
  install(DIRECTORY "${SEQ_RESOURCES_DIR}/" DESTINATION ${SEQ_INSTALL_PROGRAM_DIR})
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/${target}\")
    file(CREATE_LINK \"../${SEQ_INSTALL_PROGRAM_DIR}/${target}\" \"\${bin}/${target}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${target} -> ../${SEQ_INSTALL_PROGRAM_DIR}/${target}\")")
endfunction()

function(seq_use_staged_skin target)
  get_property(pack GLOBAL PROPERTY SEQ_STAGED_SKIN_PACK)
  get_property(staging GLOBAL PROPERTY SEQ_STAGED_RESOURCES_TARGET)
  if(NOT pack)
    message(FATAL_ERROR "seq_use_staged_skin(${target}): no resources are staged yet")
  endif()
  target_compile_definitions(${target} PRIVATE SEQ_STAGED_SKIN_PACK="${pack}")
  add_dependencies(${target} ${staging})
endfunction()
