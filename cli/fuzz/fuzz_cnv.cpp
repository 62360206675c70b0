// Fuzzes the cast's table on a .cnv file in process: arbitrary bytes after a header of the common
// columns (or instead of it), read in blocks of 1 to 64 bytes with small limits, into casts of every
// profile column, and with bit 0x40 of the first byte a raw cast's processing (a segment, the loop edit,
// bins, the descent rate; the header then has a flag column and a scan interval), or with bit 0x20 a
// header of other instruments' conventions (codes and units, encodings, repeated codes, latitudes). Beyond
// crashes and sanitizer findings, the oracles: several jobs, in blocks of a few bytes, give the same output,
// messages and exit status as one; a refused header writes nothing; --verbose writes the same table.
#include "commands.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void expect(bool condition) {
    if (!condition) {
        std::abort();
    }
}

int fileWith(std::string_view text) {
    const int fd = ::memfd_create("fuzz_cnv", 0);
    expect(fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    expect(::lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

std::string contentOf(int fd) {
    std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    expect(::pread(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    return text;
}

struct Result {
    int status;
    std::string out, errors;
};

Result run(const nerlo::cli::TableRequest& request, std::string_view input,
           const nerlo::cli::TableSizes& sizes) {
    const int inputFd = fileWith(input), outputFd = fileWith({}), errorsFd = fileWith({});
    Result result;
    result.status = nerlo::cli::runTable(request, {inputFd, "cast.cnv", outputFd, errorsFd}, sizes);
    result.out = contentOf(outputFd);
    result.errors = contentOf(errorsFd);
    ::close(inputFd);
    ::close(outputFd);
    ::close(errorsFd);
    return result;
}

constexpr std::string_view commonHeader = "* NMEA Latitude = 44 39.36 N\n"
                                          "# name 0 = prDM: Pressure, Digiquartz [db]\n"
                                          "# name 1 = t090C: Temperature [ITS-90, deg C]\n"
                                          "# name 2 = c0S/m: Conductivity [S/m]\n"
                                          "# name 3 = station: Station\n"
                                          "# bad_flag = -9.990e-29\n"
                                          "*END*\n";

// The header of a raw cast: a flag column and the scans' interval too.
constexpr std::string_view rawCastHeader = "* NMEA Latitude = 44 39.36 N\n"
                                           "# name 0 = prDM: Pressure, Digiquartz [db]\n"
                                           "# name 1 = t090C: Temperature [ITS-90, deg C]\n"
                                           "# name 2 = c0S/m: Conductivity [S/m]\n"
                                           "# name 3 = station: Station\n"
                                           "# name 4 = flag: flag\n"
                                           "# interval = seconds: 0.5\n"
                                           "# bad_flag = -9.990e-29\n"
                                           "*END*\n";

// The header of the conventions instruments write: other codes and units (tv290C, cond0uS/cm, prdE in
// psi), a Windows-1252 byte, a code given twice, the latitude on the depth's line, a flag column.
constexpr std::string_view conventionsHeader = "** Latitude: N44 41.056\n"
                                               "# name 0 = prdE: Pressure, Strain Gauge [psi]\n"
                                               "# name 1 = tv290C: Temperature [ITS-90, deg C]\n"
                                               "# name 2 = cond0uS/cm: Conductivity [uS/cm]\n"
                                               "# name 3 = sigma-\xE9"
                                               "00: Density [sigma-theta, Kg/m^3]\n"
                                               "# name 4 = depSM: Depth [salt water, m], lat = 48.38\n"
                                               "# name 5 = depSM: Depth [salt water, m], lat = 48.38\n"
                                               "# name 6 = station: Station\n"
                                               "# name 7 = flag: flag\n"
                                               "# bad_flag = -9.990e-29\n"
                                               "*END*\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    using nerlo::cli::CastQuantity;
    const std::size_t readBlock = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool raw = (data[0] & 0x40) != 0;
    const bool conventions = !raw && (data[0] & 0x20) != 0;
    const std::string input = (data[0] & 0x80) != 0 ? std::string(raw           ? rawCastHeader
                                                                  : conventions ? conventionsHeader
                                                                                : commonHeader) +
                                                          std::string(bytes)
                                                    : std::string(bytes);
    nerlo::cli::TableRequest request;
    request.inputPath = "cast.cnv";
    request.cast.columns = {CastQuantity::Salinity,
                            CastQuantity::Depth,
                            nerlo::PropertyId{10},
                            CastQuantity::N2,
                            CastQuantity::GeopotentialAnomaly,
                            CastQuantity::MeanSoundSpeed};
    request.cast.castColumn = "station";
    if (raw) {
        // The settings from the bits that also choose the read block.
        nerlo::readers::CastProcessing& processing = request.cast.processing;
        processing.downcast = (data[0] & 1) != 0;
        processing.upcast = (data[0] & 3) == 2;
        processing.loopEdit = (data[0] & 4) != 0;
        processing.soakDepth = (data[0] & 8) != 0 ? 2 : 0;
        if ((data[0] & 16) != 0) {
            processing.binSize = (data[0] & 32) != 0 ? 0.5 : 2;
            processing.binByDepth = (data[0] & 2) != 0;
        }
        request.cast.columns.push_back(CastQuantity::DescentRate);
    }
    request.jobs = 1;
    const nerlo::cli::TableSizes sizes{
        .readBlock = readBlock, .recordLimit = 256, .cellLimit = 16, .writeBlock = 64, .jobBytes = 1 << 16};
    const Result one = run(request, input, sizes);
    expect(one.status == 0 || one.status == 1 || one.status == 2);
    if (one.status == 2) {
        expect(one.out.empty() && !one.errors.empty());
    }
    nerlo::cli::TableRequest parallel = request;
    parallel.jobs = 3;
    nerlo::cli::TableSizes small = sizes;
    small.jobBytes = 1 + readBlock % 24; // blocks of a few bytes: casts across many of them
    const Result several = run(parallel, input, small);
    expect(several.status == one.status);
    expect(several.out == one.out);
    expect(several.errors == one.errors);
    // Every message written (--verbose) changes neither the table nor the exit status.
    nerlo::cli::TableRequest verbose = request;
    verbose.verbose = true;
    const Result all = run(verbose, input, sizes);
    expect(all.status == one.status && all.out == one.out);
    expect(all.errors.size() >= one.errors.size());
    return 0;
}
