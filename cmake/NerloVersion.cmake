# The version a build says it is, from the file VERSION and the tag v<VERSION>:
#   2.2             the commit tagged v2.2 (a release)
#   2.2+3.gabc1234  three commits after v2.2, at commit abc1234
#   2.2+dev.gabc1234  at commit abc1234, where the tag v2.2 is not among its ancestors (a clone without
#                   tags), so that the commits since the release are unknown
#   2.2+dev         where git cannot tell: no git, or a source tree without history that the archive
#                   did not stamp (cmake/describe.txt)
# It depends on the commit and its tags only, so that two builds of one commit say the same.
#
# Included: sets NERLO_VERSION_NUMBER (VERSION's MAJOR.MINOR[.PATCH]), NERLO_VERSION_FULL (the above) and
# NERLO_VERSION_COMMITS (commits since the tag, 0 for a release or where unknown), and reconfigures when
# the checkout moves to another commit.
# As a script, `cmake -DNERLO_SOURCE_DIR=DIR -P cmake/NerloVersion.cmake` prints the full version (what
# the release script names its files with).

if(NOT DEFINED NERLO_SOURCE_DIR)
  get_filename_component(NERLO_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

file(STRINGS ${NERLO_SOURCE_DIR}/VERSION NERLO_VERSION_NUMBER LIMIT_COUNT 1)
if(NOT NERLO_VERSION_NUMBER MATCHES "^[0-9]+\\.[0-9]+(\\.[0-9]+)?$")
  message(FATAL_ERROR "VERSION must hold one line MAJOR.MINOR[.PATCH], not \"${NERLO_VERSION_NUMBER}\"")
endif()

# What git describe says against the tag: "v2.2" or "v2.2-3-gabc1234"; empty where it cannot tell.
set(nerlo_describe "")
set(nerlo_commit "")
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
    execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} describe --tags --abbrev=7
                            --match v${NERLO_VERSION_NUMBER} HEAD
                    OUTPUT_VARIABLE nerlo_describe OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} rev-parse --short=7 HEAD
                    OUTPUT_VARIABLE nerlo_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT CMAKE_SCRIPT_MODE_FILE)
      # A new commit, a checkout or a new tag changes the version: CMake configures again at the next build.
      foreach(git_file HEAD packed-refs refs/tags/v${NERLO_VERSION_NUMBER})
        execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} rev-parse --path-format=absolute --git-path ${git_file}
                        OUTPUT_VARIABLE git_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(EXISTS "${git_path}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_path})
        endif()
      endforeach()
      execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} symbolic-ref -q HEAD
                      OUTPUT_VARIABLE branch_ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(branch_ref)
        execute_process(COMMAND ${NERLO_GIT} -C ${NERLO_SOURCE_DIR} rev-parse --path-format=absolute --git-path ${branch_ref}
                        OUTPUT_VARIABLE git_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(EXISTS "${git_path}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_path})
        endif()
      endif()
    endif()
  endif()
endif()
if(nerlo_describe STREQUAL "" AND EXISTS ${NERLO_SOURCE_DIR}/cmake/describe.txt)
  # A source archive: git archive wrote what git describe said, and the commit, into this file
  # (export-subst); in a checkout it holds the placeholders, which match nothing below.
  file(READ ${NERLO_SOURCE_DIR}/cmake/describe.txt nerlo_stamp)
  if(nerlo_stamp MATCHES "^([^\n]*)\n([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])[0-9a-f]*\n")
    set(nerlo_describe "${CMAKE_MATCH_1}")
    set(nerlo_commit "${CMAKE_MATCH_2}")
  endif()
endif()

set(NERLO_VERSION_COMMITS 0)
string(REGEX REPLACE "\\." "\\\\." nerlo_tag_pattern "v${NERLO_VERSION_NUMBER}")
if(nerlo_describe MATCHES "^${nerlo_tag_pattern}$")
  set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER})
elseif(nerlo_describe MATCHES "^${nerlo_tag_pattern}-([0-9]+)-g([0-9a-f]+)$")
  set(NERLO_VERSION_COMMITS ${CMAKE_MATCH_1})
  set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER}+${CMAKE_MATCH_1}.g${CMAKE_MATCH_2})
elseif(nerlo_commit MATCHES "^[0-9a-f]+$")
  set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER}+dev.g${nerlo_commit})
else()
  set(NERLO_VERSION_FULL ${NERLO_VERSION_NUMBER}+dev)
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${NERLO_VERSION_FULL})
endif()
