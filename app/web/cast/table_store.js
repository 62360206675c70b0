// The computed table as the page keeps it: nerlo-calc's bytes as they were written, where each row starts,
// and each column's numbers (for the plots) in a typed array. A cell's text is cut from the bytes only
// when it is shown, so that a table of millions of rows stays a few bytes a cell.
import { parseTable } from './table_text.js';

const quote = 0x22;
const newline = 0x0a;
const carriageReturn = 0x0d;

// The number a cell's bytes [start, end) hold, read as a decimal (spaces around it allowed), or NaN.
export function cellNumber(bytes, start, end) {
    while (start < end && bytes[start] === 0x20) {
        ++start;
    }
    while (end > start && bytes[end - 1] === 0x20) {
        --end;
    }
    let i = start;
    let negative = false;
    if (bytes[i] === 0x2d || bytes[i] === 0x2b) {
        negative = bytes[i] === 0x2d;
        ++i;
    }
    let mantissa = 0;
    let digits = 0;
    let scale = 0;
    let c = bytes[i];
    while (i < end && c >= 0x30 && c <= 0x39) {
        mantissa = mantissa * 10 + (c - 0x30);
        ++digits;
        c = bytes[++i];
    }
    if (i < end && c === 0x2e) {
        c = bytes[++i];
        while (i < end && c >= 0x30 && c <= 0x39) {
            mantissa = mantissa * 10 + (c - 0x30);
            ++digits;
            --scale;
            c = bytes[++i];
        }
    }
    if (digits === 0) {
        return NaN;
    }
    if (i < end && (c === 0x65 || c === 0x45)) {
        c = bytes[++i];
        let exponentNegative = false;
        if (c === 0x2d || c === 0x2b) {
            exponentNegative = c === 0x2d;
            c = bytes[++i];
        }
        let exponent = 0;
        let exponentDigits = 0;
        while (i < end && c >= 0x30 && c <= 0x39) {
            exponent = exponent * 10 + (c - 0x30);
            ++exponentDigits;
            c = bytes[++i];
        }
        if (exponentDigits === 0) {
            return NaN;
        }
        scale += exponentNegative ? -exponent : exponent;
    }
    if (i !== end) {
        return NaN;
    }
    const value = scale < 0 ? mantissa / 10 ** -scale : mantissa * 10 ** scale;
    return negative ? -value : value;
}

// Reads the table nerlo-calc writes as it comes, a piece at a time (the delimiter a one-character string):
// its header, the offset of each row's first byte (and one past the last row), and every column's numbers
// (null for a column without any), as Numbers (single precision: enough to plot, half the memory). A
// quoted cell may hold the delimiter and line ends; it is never a number.
export class TableIndexer {
    constructor(delimiter, Numbers = Float32Array, expectedBytes = 1 << 16) {
        this.separator = delimiter.charCodeAt(0);
        this.delimiter = delimiter;
        this.Numbers = Numbers;
        this.bytes = new Uint8Array(Math.max(1 << 16, expectedBytes));
        this.length = 0;
        this.position = 0; // where the next row (or the header) starts
        this.header = null;
        this.rows = 0;
        this.starts = new Uint32Array(1024);
        this.columns = [];
        this.numbers = null;
    }

    push(chunk) {
        if (this.length + chunk.length > this.bytes.length) {
            const grown = new Uint8Array(Math.max(2 * this.bytes.length, this.length + chunk.length));
            grown.set(this.bytes.subarray(0, this.length));
            this.bytes = grown;
        }
        this.bytes.set(chunk, this.length);
        this.length += chunk.length;
        this.scan(false);
    }

    // The end of the table: its last row may have no line end.
    finish() {
        this.scan(true);
        if (this.header === null) {
            this.header = [];
        }
        this.grow(this.rows + 1);
        this.starts[this.rows] = this.length;
        return {
            bytes: this.bytes.subarray(0, this.length),
            header: this.header,
            rows: this.rows,
            starts: this.starts.subarray(0, this.rows + 1),
            columns: this.columns.map((values, column) => (this.numbers[column] > 0 ? values.subarray(0, this.rows) : null)),
        };
    }

    grow(rows) {
        if (rows <= this.starts.length) {
            return;
        }
        const capacity = Math.max(rows, 2 * this.starts.length);
        const starts = new Uint32Array(capacity);
        starts.set(this.starts);
        this.starts = starts;
        this.columns = this.columns.map((values) => {
            const grown = new this.Numbers(capacity);
            grown.set(values);
            return grown;
        });
    }

    // The end of the record starting at i (past its line end), or -1 where it runs past the bytes so far.
    recordEnd(i, final) {
        const { bytes, length } = this;
        let quoted = false;
        for (; i < length; ++i) {
            const c = bytes[i];
            if (c === quote) {
                quoted = !quoted;
            } else if (c === newline && !quoted) {
                return i + 1;
            }
        }
        return final ? length : -1;
    }

    scan(final) {
        const { bytes, separator } = this;
        if (this.header === null) {
            const end = this.recordEnd(0, final);
            if (end < 0) {
                return;
            }
            const text = new TextDecoder().decode(bytes.subarray(0, end)).replace(/\r?\n$/, '');
            this.header = parseTable(text + '\n', this.delimiter).header;
            this.columns = this.header.map(() => new this.Numbers(this.starts.length));
            this.numbers = new Uint32Array(this.header.length);
            this.position = end;
        }
        const columns = this.columns.length;
        let i = this.position;
        // A row whose end has not come yet waits for the next piece (a quick look first: no row ends past
        // the last line end that came, though a quote may hide one before it).
        const lastNewline = final ? this.length : bytes.lastIndexOf(newline, this.length - 1);
        while (i < this.length) {
            if (lastNewline < i) {
                break;
            }
            const rowEnd = this.recordEnd(i, final);
            if (rowEnd < 0) {
                break;
            }
            this.grow(this.rows + 1);
            const row = this.rows;
            this.starts[row] = i;
            let column = 0;
            let cellStart = i;
            let cellQuoted = false;
            for (;;) {
                const c = i < rowEnd ? bytes[i] : newline;
                if (c === quote && i === cellStart) {
                    cellQuoted = true;
                    ++i;
                    while (i < rowEnd && !(bytes[i] === quote && bytes[i + 1] !== quote)) {
                        i += bytes[i] === quote ? 2 : 1;
                    }
                    ++i;
                    continue;
                }
                if (c === separator || c === newline || c === carriageReturn) {
                    if (column < columns) {
                        const value = cellQuoted ? NaN : cellNumber(bytes, cellStart, Math.min(i, rowEnd));
                        this.columns[column][row] = value;
                        if (value === value) {
                            ++this.numbers[column];
                        }
                    }
                    ++column;
                    if (c === separator) {
                        ++i;
                        cellStart = i;
                        cellQuoted = false;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            for (; column < columns; ++column) {
                this.columns[column][row] = NaN;
            }
            i = rowEnd;
            ++this.rows;
        }
        this.position = i;
    }
}

// The whole of a table at once.
export function indexTable(bytes, delimiter, Numbers = Float32Array) {
    const indexer = new TableIndexer(delimiter, Numbers, bytes.length);
    indexer.push(bytes);
    return indexer.finish();
}

// The view of a table kept as indexTable gives it: the cells of a row, as text.
export class TableStore {
    constructor({ bytes, delimiter, header, rows, starts, columns }) {
        Object.assign(this, { bytes, delimiter, header, rows, starts, columns });
        this.decoder = new TextDecoder();
    }

    cells(row) {
        const text = this.decoder.decode(this.bytes.subarray(this.starts[row], this.starts[row + 1]));
        return parseTable('\n' + text, this.delimiter).rows[0] ?? [];
    }

    cell(row, column) {
        return this.cells(row)[column] ?? '';
    }
}
