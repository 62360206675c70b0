# The version a build says it is, from the file VERSION alone (no tag is needed: tags do not travel with
# the branch). VERSION holds the release's number on its release commit, and the next development
# version from the commit after it on:
#   2.2                      VERSION 2.2: the release, built from its commit
#   2.2+dirty                VERSION 2.2 in a checkout with changes not committed
#   2.3.dev0+gabc1234        VERSION 2.3.dev0: a development build of commit abc1234 (from git, or from
#                            a source archive git archive stamped, cmake/describe.txt)
#   2.3.dev0+gabc1234.dirty  the same with changes not committed
#   2.3.dev0                 where no commit is known (a copied tree without git)
# It depends on the tree only, so that two builds of one commit say the same, and no build of a commit
# after a release or of a modified tree takes the release's name.
#
# Included: sets NERLO_VERSION_NUMBER (VERSION's MAJOR.MINOR[.PATCH], without .devN), NERLO_VERSION_FULL
# (the above) and NERLO_VERSION_RELEASE (true for a release built from a clean tree), and reconfigures
# when the checkout moves to another commit.
# As a script, `cmake -DNERLO_SOURCE_DIR=DIR -P cmake/NerloVersion.cmake` prints the full version (what
# the release script names its files with).

if(NOT DEFINED NERLO_SOURCE_DIR)
  get_filename_component(NERLO_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

file(STRINGS ${NERLO_SOURCE_DIR}/VERSION nerlo_version_line LIMIT_COUNT 1)
if(NOT nerlo_version_line MATCHES "^([0-9]+\\.[0-9]+(\\.[0-9]+)?)(\\.dev[0-9]+)?$")
  message(FATAL_ERROR "VERSION must hold one line MAJOR.MINOR[.PATCH][.devN], not \"${nerlo_version_line}\"")
endif()
set(NERLO_VERSION_NUMBER ${CMAKE_MATCH_1})
set(nerlo_development "${CMAKE_MATCH_3}")

# The commit and whether tracked files differ from it, in the project's own checkout; else the commit a
# source archive was made from.
set(nerlo_commit "")
set(nerlo_modified FALSE)
find_program(NERLO_GIT git)
if(NERLO_GIT)
  execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE nerlo_git_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE nerlo_git_status)
  # Only the project's own checkout, not a git repository that happens to hold an unpacked archive.
  if(nerlo_git_status EQUAL 0)
    file(REAL_PATH ${nerlo_git_top} nerlo_git_top)
    file(REAL_PATH ${NERLO_SOURCE_DIR} nerlo_source_real)
  endif()
  if(nerlo_git_status EQUAL 0 AND nerlo_git_top STREQUAL nerlo_source_real)
    execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} rev-parse --short=7 HEAD
                    OUTPUT_VARIABLE nerlo_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # As git describe --dirty: changes to tracked files, staged or not; files git does not track are not
    # part of the build's version.
    execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE nerlo_changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT nerlo_changes STREQUAL "")
      set(nerlo_modified TRUE)
    endif()
    if(NOT CMAKE_SCRIPT_MODE_FILE)
      # A new commit or a checkout changes the version: CMake configures again at the next build. (A change
      # to a file is seen at the next configure, which `make build` runs each time.)
      set(git_files HEAD packed-refs)
      execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} symbolic-ref -q HEAD
                      OUTPUT_VARIABLE branch_ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(branch_ref)
        list(APPEND git_files ${branch_ref})
      endif()
      foreach(git_file ${git_files})
        execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} rev-parse --path-format=absolute --git-path ${git_file}
                        OUTPUT_VARIABLE git_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(EXISTS "${git_path}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_path})
        endif()
      endforeach()
    endif()
  endif()
endif()
if(nerlo_commit STREQUAL "" AND EXISTS ${NERLO_SOURCE_DIR}/cmake/describe.txt)
  # A source archive: git archive wrote the commit into this file (export-subst); in a checkout it holds
  # the placeholder, which matches nothing below.
  file(READ ${NERLO_SOURCE_DIR}/cmake/describe.txt nerlo_stamp)
  if(nerlo_stamp MATCHES "^([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])[0-9a-f]*\n")
    set(nerlo_commit "${CMAKE_MATCH_1}")
  endif()
endif()

set(NERLO_VERSION_RELEASE FALSE)
if(nerlo_development STREQUAL "")
  if(nerlo_modified)
    set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER}+dirty)
  else()
    set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER})
    set(NERLO_VERSION_RELEASE TRUE)
  endif()
elseif(nerlo_commit STREQUAL "")
  set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER}${nerlo_development})
elseif(nerlo_modified)
  set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER}${nerlo_development}+g${nerlo_commit}.dirty)
else()
  set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER}${nerlo_development}+g${nerlo_commit})
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${NERLO_VERSION_FULL})
endif()
