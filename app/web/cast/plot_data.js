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

// A linear scale (d3's scaleLinear) as its slope and offset, applied without a call per point.
function linear(scale) {
    const offset = scale(0);
    return [scale(1) - offset, offset];
}

// A cast's line through rows [start, end) of the mask, in pixels (px, py: linear scales), reduced per
// pixel along y (alongY) or x. Gives its pieces (broken where a row is not drawn) as { points: [x, y, ...],
// rows: [row, ...] }; points far outside the plot (its width and height) fall into its edge pixels.
export function reducedLine(xs, ys, mask, start, end, px, py, alongY, [width, height]) {
    const [ax, bx] = linear(px);
    const [ay, by] = linear(py);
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
        // In row order, each row once: first and last bound low and high.
        const middle = low < high ? [low, high] : [high, low];
        let previous = -1;
        for (const row of [first, middle[0], middle[1], last]) {
            if (row !== previous) {
                points.push(ax * xs[row] + bx, ay * ys[row] + by);
                rows.push(row);
                previous = row;
            }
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
        const along = alongY ? ay * y + by : ax * x + bx;
        const across = alongY ? ax * x + bx : ay * y + by;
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

// A cast's points as the pixel cells (of cell × cell px) they fall in, each once with its first row: for
// a line that wanders back and forth across its pixels (a noisy T–S curve), which as a reduced line would
// still hold about every row.
export function reducedDots(xs, ys, mask, start, end, px, py, [width, height], cell = 2) {
    const [ax, bx] = linear(px);
    const [ay, by] = linear(py);
    const columns = Math.ceil(width / cell) + 2;
    const seen = new Set();
    const points = [];
    const rows = [];
    for (let row = start; row < end; ++row) {
        if (!mask[row]) {
            continue;
        }
        const x = ax * xs[row] + bx;
        const y = ay * ys[row] + by;
        if (!(x >= 0 && x <= width && y >= 0 && y <= height)) {
            continue;
        }
        const key = Math.floor(y / cell) * columns + Math.floor(x / cell);
        if (!seen.has(key)) {
            seen.add(key);
            points.push(x, y);
            rows.push(row);
        }
    }
    return { points, rows };
}

// SVG path text of dots: a point each, drawn by the stroke's round caps.
export function dotsPath({ points }) {
    const parts = [];
    for (let i = 0; i < points.length; i += 2) {
        parts.push(`M${points[i].toFixed(1)},${points[i + 1].toFixed(1)}h0`);
    }
    return parts.join('');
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
