#!/bin/sh
# The strip of the Debian package's programs (CMAKE_STRIP of the release's build): as dh_strip strips
# executables, without the compiler's .comment and the .note sections that no one reads at run time.
exec strip --remove-section=.comment --remove-section=.note "$@"
