// The table nerlo-calc wrote, read back for the view and the plots: a header and rows of cells, quotes
// as nerlo-calc writes and passes them (RFC 4180: a quoted cell may hold the delimiter, a doubled quote
// and line ends).
export function parseTable(text, delimiter) {
    const rows = [];
    let row = [];
    let cell = '';
    let i = 0;
    const n = text.length;
    while (i < n) {
        const c = text[i];
        if (c === '"' && cell === '') {
            // A quoted cell, to its closing quote.
            ++i;
            while (i < n) {
                const q = text.indexOf('"', i);
                if (q < 0) {
                    cell += text.slice(i);
                    i = n;
                    break;
                }
                cell += text.slice(i, q);
                if (text[q + 1] === '"') {
                    cell += '"';
                    i = q + 2;
                } else {
                    i = q + 1;
                    break;
                }
            }
            continue;
        }
        if (c === delimiter) {
            row.push(cell);
            cell = '';
            ++i;
        } else if (c === '\n' || c === '\r') {
            row.push(cell);
            rows.push(row);
            row = [];
            cell = '';
            i += c === '\r' && text[i + 1] === '\n' ? 2 : 1;
        } else {
            // Plain text up to the next delimiter, quote or line end.
            let j = i + 1;
            while (j < n && text[j] !== delimiter && text[j] !== '\n' && text[j] !== '\r') {
                ++j;
            }
            cell += text.slice(i, j);
            i = j;
        }
    }
    if (cell !== '' || row.length > 0) {
        row.push(cell);
        rows.push(row);
    }
    const header = rows.shift() ?? [];
    return { header, rows, numeric: new Map() };
}

// The column's cells as numbers (NaN where a cell is empty or not a number), or null where no cell holds
// a number; computed once per column.
export function numericColumn(table, index) {
    if (index < 0) {
        return null;
    }
    if (!table.numeric.has(index)) {
        const values = new Float64Array(table.rows.length);
        let numbers = 0;
        for (let row = 0; row < values.length; ++row) {
            const text = table.rows[row][index];
            const value = text === undefined || text.trim() === '' ? NaN : Number(text);
            values[row] = value;
            if (!Number.isNaN(value)) {
                ++numbers;
            }
        }
        table.numeric.set(index, numbers > 0 ? values : null);
    }
    return table.numeric.get(index);
}
