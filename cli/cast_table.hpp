// The table command for a CTD cast: inputs derived from others (the salinity from the conductivity, the
// pressure from the depth), the quantities of a cast's profile, casts told apart by a column, and
// Sea-Bird .cnv files read as they come.
#pragma once

#include "commands.hpp"
#include "csv_reader.hpp"

#include <string_view>

namespace nerlo::cli {

// Whether the request needs the cast's table rather than the plain one: a cast quantity asked for, a
// cast option given, or a .cnv file.
bool needsCastTable(const TableRequest& request);

// A path that names a .cnv file (by its extension, in any letter case).
bool isCnvPath(std::string_view path);

int runCastTable(const TableRequest& request, TableStreams streams, const TableSizes& sizes = {});

// A table header's name of a column the cast's table derives an input from: a depth or a conductivity.
bool namesDerivingColumn(std::string_view header);

// The cast's table of a CSV table whose header the reader has read (and found an input missing that
// such a column gives).
int runCastTable(const TableRequest& request, TableStreams streams, const TableSizes& sizes,
                 CsvReader& reader, const CsvRecord& header);

} // namespace nerlo::cli
