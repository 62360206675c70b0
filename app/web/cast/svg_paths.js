// SVG path text for the plots, built straight from the columns: a line through rows start to end
// (broken where a value is missing), and the rings of d3-contour's polygons.
export function line(start, end, px, py) {
    const parts = [];
    let pen = 'M';
    for (let row = start; row < end; ++row) {
        const x = px(row);
        const y = py(row);
        if (Number.isFinite(x) && Number.isFinite(y)) {
            parts.push(`${pen}${x.toFixed(1)},${y.toFixed(1)}`);
            pen = 'L';
        } else {
            pen = 'M';
        }
    }
    return parts.join('');
}

export function geoPathLike(polygons, project) {
    const parts = [];
    for (const polygon of polygons) {
        for (const ring of polygon) {
            ring.forEach((point, i) => {
                const [x, y] = project(point);
                parts.push(`${i === 0 ? 'M' : 'L'}${x.toFixed(1)},${y.toFixed(1)}`);
            });
            parts.push('Z');
        }
    }
    return parts.join('');
}
