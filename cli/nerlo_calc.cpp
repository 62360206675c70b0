// nerlo-calc: the sea-water properties of the desktop calculator, from the command line.
#include "command_line.hpp"
#include "platform_io.hpp"

int main(int argc, char** argv) {
    using namespace nerlo::cli;
    // A closed pipe is reported as a write error (EPIPE) instead of killing the program mid-run.
    platform::prepareStandardStreams();
    return runCommandLine(readCommandLine(platform::commandLine(argc, argv)));
}
