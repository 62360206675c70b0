// The table nerlo-calc wrote, read back for the header and the rows in view: a header and rows of cells, quotes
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
    return { header, rows };
}
