// Why a table's header may name none of the columns it should, for the plain and the cast table's
// messages.
#pragma once

#include "csv_dialect.hpp"
#include "csv_reader.hpp"

#include <optional>
#include <string>

namespace nerlo::cli {

// The likely reason, if the header has one of the usual ones: UTF-16 text, a spreadsheet's "sep=" line or
// a comment before it, or another delimiter than the dialect's.
std::optional<std::string> likelyHeaderProblem(const readers::CsvRecord& header,
                                               const readers::CsvDialect& dialect);

} // namespace nerlo::cli
