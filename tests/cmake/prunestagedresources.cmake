# cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -P prunestagedresources.cmake
# Stages a small resource tree beside an executable's other files, deletes parts of the
# resources and checks that pruning the staged copy deletes exactly their copies: nothing else
# of the folder the resources are staged into, and nothing outside it even for a damaged record.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project> -DWORK_DIR=<folder> -P prunestagedresources.cmake")
endif()
include("${SOURCE_DIR}/cmake/SeqResources.cmake")

set(source "${WORK_DIR}/resources")
set(staged "${WORK_DIR}/app")
set(record "${staged}/CMakeFiles/program_resources.txt")
file(REMOVE_RECURSE "${WORK_DIR}")

set(resources Skins/skin/skin.xml Skins/skin/images/kept.png Skins/skin/images/gone.png
              Skins/skin/icons Skins/other/gone.txt Fonts/gone.ttf gone.txt)
foreach(file IN LISTS resources)
  file(WRITE "${source}/${file}" "${file}")
  file(WRITE "${staged}/${file}" "${file}")
endforeach()
# What the build puts beside the staged resources, and a file outside the staged folder.
set(others program CMakeFiles/kept.txt Elsewhere/kept.txt program.debug)
foreach(file IN LISTS others)
  file(WRITE "${staged}/${file}" "${file}")
endforeach()
file(WRITE "${WORK_DIR}/outside.txt" "outside")

set(failures "")
function(expect_files state)
  foreach(file IN LISTS ARGN)
    if(state STREQUAL "present" AND NOT EXISTS "${staged}/${file}")
      string(APPEND failures "\n  ${file} was deleted")
    elseif(state STREQUAL "absent" AND (EXISTS "${staged}/${file}" OR IS_SYMLINK "${staged}/${file}"))
      string(APPEND failures "\n  ${file} stayed")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# With nothing deleted, pruning keeps every file.
seq_prune_staged_resources("${source}" "${staged}" "${record}")
expect_files(present ${resources} ${others})

# A file, a folder below a top-level folder, a top-level folder and a top-level file deleted; a
# file turned into a folder.
file(REMOVE "${source}/Skins/skin/images/gone.png" "${source}/gone.txt" "${source}/Skins/skin/icons")
file(REMOVE_RECURSE "${source}/Skins/other" "${source}/Fonts")
file(WRITE "${source}/Skins/skin/icons/new.png" "new")
# A damaged record may name places outside the staged folder: they stay.
file(APPEND "${record}" "..\n../outside.txt\n\n.\n")
seq_prune_staged_resources("${source}" "${staged}" "${record}")
expect_files(present Skins/skin/skin.xml Skins/skin/images/kept.png ${others})
expect_files(absent Skins/skin/images/gone.png Skins/skin/icons Skins/other Fonts gone.txt)
if(NOT EXISTS "${WORK_DIR}/outside.txt")
  set(failures "${failures}\n  the file outside the staged folder was deleted")
endif()

# A staged folder without a record (a build tree staged before records were kept) still loses
# the copies of deleted files below its top-level folders.
file(REMOVE "${record}")
file(WRITE "${staged}/Skins/skin/stale.xml" "stale")
seq_prune_staged_resources("${source}" "${staged}" "${record}")
expect_files(absent Skins/skin/stale.xml)
expect_files(present Skins/skin/skin.xml ${others})

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures)
  message(FATAL_ERROR "pruning the staged resources went wrong:${failures}")
endif()
