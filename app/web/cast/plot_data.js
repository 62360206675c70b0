// What the plots draw, from the table's columns: the rows the table computed (a row it rejected or
// flagged has its new cells empty: it is not drawn), their range, and each cast's line reduced to the
// plot's pixels: along the axis the line advances on, the first, lowest, highest and last point of each
// pixel, so that the line looks as if every row were drawn and no spike is lost.

// 1 for each row whose computed cells all hold numbers (every row where nothing was computed).
export function computedRows(rows, computedColumns) {
    const mask = new Uint8Array(rows).fill(1);
    for (const values of computedColumns) {
        if (!values) {
            mask.fill(0);
            break;
        }
        for (let row = 0; row < rows; ++row) {
            if (values[row] !== values[row]) {
                mask[row] = 0;
            }
        }
    }
    return mask;
}

// The lowest and highest finite value of the rows in mask, or null for none.
export function rangeOf(values, mask, start = 0, end = values.length) {
    let low = Infinity;
    let high = -Infinity;
    for (let row = start; row < end; ++row) {
        const value = values[row];
        if (mask[row] && Number.isFinite(value)) {
            if (value < low) {
                low = value;
            }
            if (value > high) {
                high = value;
            }
        }
    }
    return low <= high ? [low, high] : null;
}

// The [start, end) row ranges of one cast after another.
export function castRanges(casts) {
    const ranges = [];
    let start = 0;
    for (let row = 1; row <= casts.length; ++row) {
        if (row === casts.length || casts[row] !== casts[start]) {
            ranges.push([start, row]);
            start = row;
        }
    }
    return ranges;
}

// A cast's line through rows [start, end) of the mask, in pixels (px, py: value to pixel), reduced per
// pixel along y (alongY) or x. Gives its pieces (broken where a row is not drawn) as { points: [x, y, ...],
// rows: [row, ...] }; points far outside the plot (its width and height) fall into its edge pixels.
export function reducedLine(xs, ys, mask, start, end, px, py, alongY, [width, height]) {
    const pieces = [];
    let points = [];
    let rows = [];
    // The pixel being gathered: its first, last, lowest and highest point (across the line's advance).
    let bin = NaN;
    let first = -1;
    let last = -1;
    let low = -1;
    let high = -1;
    let lowAcross = 0;
    let highAcross = 0;
    const limit = alongY ? height : width;
    const flush = () => {
        if (first < 0) {
            return;
        }
        for (const row of new Set([first, low, high, last].sort((a, b) => a - b))) {
            points.push(px(xs[row]), py(ys[row]));
            rows.push(row);
        }
        first = -1;
    };
    const endPiece = () => {
        flush();
        if (rows.length > 0) {
            pieces.push({ points, rows });
        }
        points = [];
        rows = [];
        bin = NaN;
    };
    for (let row = start; row < end; ++row) {
        const x = xs[row];
        const y = ys[row];
        if (!mask[row] || !Number.isFinite(x) || !Number.isFinite(y)) {
            endPiece();
            continue;
        }
        const along = alongY ? py(y) : px(x);
        const across = alongY ? px(x) : py(y);
        const pixel = Math.max(-1, Math.min(limit + 1, Math.floor(along)));
        if (pixel !== bin) {
            flush();
            bin = pixel;
            first = low = high = row;
            lowAcross = highAcross = across;
        } else if (across < lowAcross) {
            low = row;
            lowAcross = across;
        } else if (across > highAcross) {
            high = row;
            highAcross = across;
        }
        last = row;
    }
    endPiece();
    return pieces;
}

// SVG path text of the pieces.
export function piecesPath(pieces) {
    const parts = [];
    for (const { points } of pieces) {
        for (let i = 0; i < points.length; i += 2) {
            parts.push(`${i === 0 ? 'M' : 'L'}${points[i].toFixed(1)},${points[i + 1].toFixed(1)}`);
        }
        if (points.length === 2) {
            parts.push('h0.01'); // a lone point still shows with round caps
        }
    }
    return parts.join('');
}
