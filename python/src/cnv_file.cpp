#include "cnv_file.hpp"

#include "cast_columns.hpp"
#include "cnv_reader.hpp"
#include "text_encoding.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace py = pybind11;

namespace nerlo::python {

namespace {

// The bytes of the file descriptor Python hands over (a file opened for reading, blocking), read without
// the interpreter lock. Before each read, and when a signal interrupts one (a pipe or a FIFO that waits
// for its writer), Python's signal handlers run: Ctrl-C raises KeyboardInterrupt out of the reading.
class DescriptorSource final : public readers::ByteSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}
    std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
        for (;;) {
            checkSignals();
#ifdef _WIN32
            const std::ptrdiff_t count =
                _read(fd_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
#else
            const std::ptrdiff_t count = ::read(fd_, buffer, size);
#endif
            if (count >= 0 || errno != EINTR) {
                return count;
            }
        }
    }

private:
    static void checkSignals() {
        const py::gil_scoped_acquire locked;
        if (PyErr_CheckSignals() != 0) {
            throw py::error_already_set();
        }
    }

    int fd_;
};

// A read that failed, as Python's OSError of its errno.
[[noreturn]] void throwReadError(int error) {
    errno = error;
    PyErr_SetFromErrno(PyExc_OSError);
    throw py::error_already_set();
}

// The scan's values, in column order: the bad flag and cells that are not numbers are NaN, and so is a
// scan of too many or too few values (a notice says so, as nerlo-calc's message for its row).
void addScan(std::string_view text, std::uint64_t lineNumber, readers::CnvHeader& header,
             std::vector<std::string_view>& cells, std::vector<double>& values) {
    readers::splitCnvValues(text, header.columns.size(), cells);
    if (cells.empty()) {
        return; // a blank line
    }
    constexpr double missing = std::numeric_limits<double>::quiet_NaN();
    if (cells.size() != header.columns.size()) {
        header.notices.push_back(
            {lineNumber, "the line has " + std::to_string(cells.size()) + " values, the header names " +
                             std::to_string(header.columns.size()) + " columns; its scan is NaN"});
        values.insert(values.end(), header.columns.size(), missing);
        return;
    }
    for (const std::string_view cell : cells) {
        const std::optional<double> value = readers::plainNumber(cell);
        values.push_back(!value || (header.badFlag && *value == *header.badFlag) ? missing : *value);
    }
}

// The .cnv file open on fd, read as nerlo-calc reads it: a dict of the header's columns, bad flag,
// latitude, notices and lines, and the scans as a float64 array of one row per scan.
py::dict readCnv(int fd) {
    DescriptorSource source(fd);
    // Scan lines as long as nerlo-calc takes them.
    readers::LineReader reader(source, std::size_t{1} << 20, readers::longestRecord);
    readers::CnvHeader header;
    std::vector<std::string> headerLines;
    readers::TextLine line;
    bool inHeader = true;
    std::vector<std::string_view> cells;
    std::vector<double> values;
    {
        py::gil_scoped_release unlocked; // the reading is all C++ until a fault
        while (inHeader && reader.next(line)) {
            inHeader = readers::addCnvHeaderLine(line, header);
            if (inHeader || !header.firstDataLine) {
                headerLines.push_back(readers::utf8FromWindows1252OrUtf8(line.text)); // as the columns'
            }
        }
    }
    if (reader.error() != 0) {
        throwReadError(reader.error());
    }
    if (header.unreadable) { // compressed, or CR line ends: the cause, not the columns it seems to lack
        throw py::value_error(header.unreadable->message);
    }
    for (const readers::CnvColumn& column : header.columns) {
        if (column.code.empty()) {
            throw py::value_error(
                "the header names no column between others (a \"# name N = ...\" line is missing)");
        }
    }
    if (header.columns.empty()) {
        throw py::value_error("the header names no columns (no \"# name N = code: description\" lines)");
    }
    if (header.firstDataLine) {
        addScan(*header.firstDataLine, header.firstDataLineNumber, header, cells, values);
    }
    {
        py::gil_scoped_release unlocked;
        while (reader.next(line)) {
            if (line.tooLong) {
                header.notices.push_back({line.number, "the line is longer than " +
                                                           std::to_string(readers::longestRecord >> 20) +
                                                           " MiB and is left out"});
                continue;
            }
            addScan(line.text, line.number, header, cells, values);
        }
    }
    if (reader.error() != 0) {
        throwReadError(reader.error());
    }
    const auto columnCount = static_cast<py::ssize_t>(header.columns.size());
    py::array_t<double> scans({static_cast<py::ssize_t>(values.size()) / columnCount, columnCount});
    std::copy(values.begin(), values.end(), scans.mutable_data());

    py::list columns;
    for (const readers::CnvColumn& column : header.columns) {
        // What nerlo-calc takes the column for (its input's name, CF standard name and the temperature's
        // scale), the description without its [unit], and the unit in CF's spelling.
        const std::optional<readers::ColumnMeaning> meaning = readers::cnvColumnMeaning(column.fileCode);
        py::object input = py::none(), scale = py::none(), standardName = py::none();
        if (meaning) {
            input = py::str(std::string(readers::inputName(meaning->input)));
            standardName = py::str(std::string(readers::namesOf(meaning->input).standardName));
            if (meaning->scale) {
                scale = py::str(*meaning->scale == readers::TemperatureScale::Its90 ? "its90" : "ipts68");
            }
        }
        std::string longName = column.description;
        if (const auto open = longName.rfind('['); open != std::string::npos && !column.unit.empty()) {
            const auto close = longName.find(']', open);
            longName.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
            while (!longName.empty() && longName.back() == ' ') {
                longName.pop_back();
            }
            if (const auto gap = longName.find(" ,");
                gap != std::string::npos) { // "Depth [salt water, m], lat"
                longName.erase(gap, 1);
            }
        }
        const py::object units =
            column.unit.empty() ? py::object(py::none()) : py::str(readers::cfUnits(column.unit));
        columns.append(py::make_tuple(column.code, longName, column.unit, units, input, standardName, scale));
    }
    py::list notices;
    for (const readers::CnvNotice& notice : header.notices) {
        notices.append(py::make_tuple(notice.line, notice.message));
    }
    py::dict file;
    file["columns"] = columns;
    file["bad_flag"] = header.badFlag ? py::object(py::float_(*header.badFlag)) : py::object(py::none());
    file["latitude"] = header.latitude ? py::object(py::float_(*header.latitude)) : py::object(py::none());
    file["latitude_text"] = header.latitudeText;
    file["scan_interval"] =
        header.scanInterval ? py::object(py::float_(*header.scanInterval)) : py::object(py::none());
    file["notices"] = notices;
    file["header"] = headerLines;
    file["scans"] = scans;
    return file;
}

} // namespace

void addCnvReader(py::module_& module) {
    module.def("read_cnv_fd", &readCnv, py::arg("fd"),
               "The header and scans of the Sea-Bird .cnv file open on fd (for nerlo.read_cnv).");
}

} // namespace nerlo::python
