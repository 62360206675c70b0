// The exit statuses of nerlo-calc, as --help documents them.
#pragma once

namespace nerlo::cli {

enum ExitStatus : int {
    exitSuccess = 0,
    exitBadData = 1,    // an input value or a table row was bad; everything else was computed
    exitBadUsage = 2,   // the command line (or a table's header) does not describe a computation
    exitInputOutput = 3 // the input could not be read or the output not written
};

} // namespace nerlo::cli
