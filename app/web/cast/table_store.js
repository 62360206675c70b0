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

// Reads the table nerlo-calc wrote (bytes, the delimiter a one-character string): its header, the
// offset of each row's first byte (and one past the last row), and every column's numbers (null for a
// column without any), as Numbers (single precision: enough to plot, half the memory). A quoted cell may
// hold the delimiter and line ends; it is never a number.
export function indexTable(bytes, delimiter, Numbers = Float32Array) {
    const separator = delimiter.charCodeAt(0);
    let lineCount = 0;
    for (let i = bytes.indexOf(newline); i >= 0; i = bytes.indexOf(newline, i + 1)) {
        ++lineCount;
    }
    if (bytes.length > 0 && bytes[bytes.length - 1] !== newline) {
        ++lineCount;
    }
    // The header: up to the first line end outside quotes.
    let i = 0;
    let quoted = false;
    while (i < bytes.length && (quoted || bytes[i] !== newline)) {
        if (bytes[i] === quote) {
            quoted = !quoted;
        }
        ++i;
    }
    const headerText = new TextDecoder().decode(bytes.subarray(0, i));
    const header = parseTable(headerText.replace(/\r$/, '') + '\n', delimiter).header;
    const capacity = Math.max(0, lineCount - 1);
    const starts = new Uint32Array(capacity + 1);
    const columns = header.map(() => new Numbers(capacity));
    const numbers = new Uint32Array(header.length);
    let row = 0;
    i += 1;
    while (i < bytes.length) {
        starts[row] = i;
        let column = 0;
        let cellStart = i;
        let cellQuoted = false;
        for (;;) {
            const c = i < bytes.length ? bytes[i] : newline;
            if (c === quote && i === cellStart) {
                // To the closing quote; a doubled quote stays inside.
                cellQuoted = true;
                ++i;
                while (i < bytes.length && !(bytes[i] === quote && bytes[i + 1] !== quote)) {
                    i += bytes[i] === quote ? 2 : 1;
                }
                ++i;
                continue;
            }
            if (c === separator || c === newline || c === carriageReturn) {
                if (column < columns.length) {
                    const value = cellQuoted ? NaN : cellNumber(bytes, cellStart, i);
                    columns[column][row] = value;
                    if (value === value) {
                        ++numbers[column];
                    }
                }
                ++column;
                if (c === separator) {
                    ++i;
                    cellStart = i;
                    cellQuoted = false;
                    continue;
                }
                i += c === carriageReturn && bytes[i + 1] === newline ? 2 : 1;
                break;
            }
            ++i;
        }
        for (; column < columns.length; ++column) {
            columns[column][row] = NaN;
        }
        ++row;
    }
    starts[row] = bytes.length;
    return {
        header,
        rows: row,
        starts: starts.subarray(0, row + 1),
        columns: columns.map((values, column) => (numbers[column] > 0 ? values.subarray(0, row) : null)),
    };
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
