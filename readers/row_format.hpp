// The lines nerlo-calc table writes: the header and each row as they were read (a short row too: its
// cells pass through as they are), then one cell per requested property, in the table's dialect. Pure text
// work, apart from the reading and the computing.
#pragma once

#include "csv_dialect.hpp"
#include "number_text.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::readers {

// What a row's line is made of.
struct RowLine {
    std::string_view text;    // the row as read, without its line end
    std::string_view lineEnd; // the row's own, or the table's for a last row without one
    unsigned goodInputs = 0;  // a bit per input field read and admitted
    bool blank = false;       // a blank line: no row, kept as it was
};

class RowFormatter {
public:
    // neededInputs: per requested property, a bit per input field it takes.
    RowFormatter(CsvDialect dialect, std::vector<unsigned> neededInputs)
        : dialect_(dialect), neededInputs_(std::move(neededInputs)) {}

    std::size_t propertyCount() const { return neededInputs_.size(); }

    // The header line: the header as read, then the name of each property as the header of its cell.
    std::string header(std::string_view text, std::span<const std::string_view> names,
                       std::string_view lineEnd) const {
        std::string line(text);
        for (const std::string_view name : names) {
            line += dialect_.delimiter;
            line += name;
        }
        line += lineEnd;
        return line;
    }

    // Room enough for formatRow's line.
    std::size_t maxLength(const RowLine& row) const {
        return row.text.size() + propertyCount() * (1 + shortestTextMaxLength) + row.lineEnd.size();
    }

    // Writes the row's line at out and returns its end. The i-th property's value is
    // results[i * stride]; its cell is left empty unless every input it takes was good.
    char* formatRow(char* out, const RowLine& row, const float* results, std::size_t stride) const {
        if (row.blank) {
            return std::copy(row.lineEnd.begin(), row.lineEnd.end(), out);
        }
        out = std::copy(row.text.begin(), row.text.end(), out);
        for (std::size_t i = 0; i < neededInputs_.size(); ++i) {
            *out++ = dialect_.delimiter;
            if ((row.goodInputs & neededInputs_[i]) == neededInputs_[i]) {
                out = writeShortest(results[i * stride], out);
            }
        }
        return std::copy(row.lineEnd.begin(), row.lineEnd.end(), out);
    }

private:
    CsvDialect dialect_;
    std::vector<unsigned> neededInputs_;
};

} // namespace nerlo::readers
