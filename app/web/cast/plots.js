// The cast's two plots, drawn as SVG with d3: a profile (a column against pressure or depth, increasing
// downwards, one colour a cast) and a T–S diagram with σθ isopycnals, labelled, and the freezing line.
// Only the rows the table computed are drawn, over their own range (or the range zoomed to), each cast's
// line reduced to the plot's pixels. Colours are written as attributes, so that a downloaded SVG or PNG
// looks as the page does; the SVG stays vector, at the plot's own resolution.
import { tickStep, ticks } from 'd3-array';
import { axisBottom, axisLeft, axisTop } from 'd3-axis';
import { contours } from 'd3-contour';
import { format, precisionFixed } from 'd3-format';
import { scaleLinear } from 'd3-scale';
import { schemeTableau10 } from 'd3-scale-chromatic';
import { create } from 'd3-selection';
import { dotsPath, piecesPath, rangeOf, reducedDots, reducedLine } from './plot_data.js';

const baseMargin = { top: 44, right: 20, bottom: 44, left: 70 };
const fontSize = 12;
const tickFontSize = 11;
const charWidth = 0.62 * tickFontSize; // of the tick labels' digits, near enough to space them

export const castColour = (cast) => schemeTableau10[cast % 10];

function palette() {
    const dark = matchMedia('(prefers-color-scheme: dark)').matches;
    return dark
        ? { background: '#1e1e1e', text: '#e8e8e8', grid: '#3a3a3a', isopycnal: '#a0a0a0', freezing: '#7fb8ff' }
        : { background: '#ffffff', text: '#1a1a1a', grid: '#e2e2e2', isopycnal: '#6e6e6e', freezing: '#1f5fbf' };
}

export function plotSize(container) {
    const width = Math.max(280, Math.min(720, Math.floor(container.clientWidth || 480)));
    return { width, height: Math.round(width * 1.1) };
}

function padded(range) {
    if (!range) {
        return [0, 1];
    }
    const [low, high] = range;
    if (low === high) {
        const pad = Math.abs(low) * 1e-4 || 1;
        return [low - pad, high + pad];
    }
    const pad = (high - low) * 0.03;
    return [low - pad, high + pad];
}

// Ticks as many as their labels fit along the axis's length without touching (side by side, or one
// above another on a vertical axis), with the decimals of their step.
function fittingTicks(scale, length, vertical) {
    const [low, high] = scale.domain();
    for (let count = Math.max(2, Math.floor(length / (vertical ? 24 : 40))); count >= 2; --count) {
        const values = ticks(low, high, count);
        const step = tickStep(low, high, count);
        const text = format(`.${precisionFixed(Math.abs(step) || 1)}f`);
        const room = vertical ? 20 : Math.max(...values.map((value) => text(value).length)) * charWidth + 10;
        if (values.length * room <= length || count === 2) {
            return { values, text };
        }
    }
    return { values: [], text: String };
}

// The casts' names in rows along the top, each behind its colour; gives its height.
function legendHeight(names, width) {
    if (names.length < 2) {
        return 0;
    }
    return legendLayout(names, width).rows * 16 + 4;
}

// At most three rows: the casts that do not fit are counted at the end of the third ("and 180 more").
function legendLayout(names, width) {
    const items = [];
    let x = 8;
    let row = 0;
    const widthOf = (text) => 16 + text.length * 6.6 + 12;
    for (const [cast, name] of names.entries()) {
        const text = String(name).length > 28 ? `${String(name).slice(0, 27)}…` : String(name);
        if (x + widthOf(text) > width - 8 && x > 8) {
            x = 8;
            ++row;
        }
        if (row === 3) {
            let rest = names.length - cast;
            let last = items[items.length - 1];
            while (items.length > 1 && last.x + widthOf(last.text) + widthOf(`and ${rest + 1} more`) > width - 8) {
                items.pop();
                ++rest;
                last = items[items.length - 1];
            }
            items.push({ text: `and ${rest} more`, x: last.x + widthOf(last.text), row: 2, more: true });
            return { items, rows: 3 };
        }
        items.push({ text, x, row });
        x += widthOf(text);
    }
    return { items, rows: row + 1 };
}

function drawLegend(svg, colours, names, width) {
    if (names.length < 2) {
        return;
    }
    const g = svg.append('g').attr('font-size', 11).attr('fill', colours.text).attr('data-role', 'legend');
    legendLayout(names, width).items.forEach(({ text, x, row, more }, cast) => {
        const y = 6 + row * 16;
        if (more) {
            g.append('text').attr('x', x).attr('y', y + 10).text(text);
            return;
        }
        g.append('rect').attr('x', x).attr('y', y + 1).attr('width', 10).attr('height', 10).attr('fill', castColour(cast));
        g.append('text').attr('x', x + 14).attr('y', y + 10).text(text);
    });
}

function frame(container, colours, { width, height }, margin, title) {
    const svg = create('svg')
        .attr('xmlns', 'http://www.w3.org/2000/svg')
        .attr('width', width)
        .attr('height', height)
        .attr('viewBox', `0 0 ${width} ${height}`)
        .attr('font-family', 'DejaVu Sans, Liberation Sans, Arial, sans-serif')
        .attr('font-size', fontSize)
        .attr('role', 'img')
        .attr('aria-label', title);
    svg.append('title').text(title);
    svg.append('rect').attr('width', width).attr('height', height).attr('fill', colours.background);
    const clipId = `${container.dataset.plot}-clip`;
    svg.append('clipPath')
        .attr('id', clipId)
        .append('rect')
        .attr('x', margin.left)
        .attr('y', margin.top)
        .attr('width', width - margin.left - margin.right)
        .attr('height', height - margin.top - margin.bottom);
    return { svg, clip: `url(#${clipId})` };
}

// The room the vertical axis's tick labels and title take at the left.
function leftMargin(yDomain, height, margin) {
    const { values, text } = fittingTicks(scaleLinear().domain(yDomain), height - margin.top - margin.bottom, true);
    return 34 + Math.max(3, ...values.map((value) => text(value).length)) * charWidth;
}

function drawAxes(svg, colours, x, y, { width, height }, margin, xAtTop) {
    const xTicks = fittingTicks(x, width - margin.left - margin.right, false);
    const yTicks = fittingTicks(y, height - margin.top - margin.bottom, true);
    const grid = svg.append('g').attr('stroke', colours.grid).attr('stroke-width', 1);
    for (const tick of xTicks.values) {
        grid.append('line').attr('x1', x(tick)).attr('x2', x(tick)).attr('y1', margin.top).attr('y2', height - margin.bottom);
    }
    for (const tick of yTicks.values) {
        grid.append('line').attr('y1', y(tick)).attr('y2', y(tick)).attr('x1', margin.left).attr('x2', width - margin.right);
    }
    const xAxis = (xAtTop ? axisTop : axisBottom)(x).tickValues(xTicks.values).tickFormat(xTicks.text);
    svg.append('g')
        .attr('transform', `translate(0,${xAtTop ? margin.top : height - margin.bottom})`)
        .call(xAxis)
        .attr('color', colours.text)
        .attr('font-size', tickFontSize)
        .attr('font-family', null);
    svg.append('g')
        .attr('transform', `translate(${margin.left},0)`)
        .call(axisLeft(y).tickValues(yTicks.values).tickFormat(yTicks.text))
        .attr('color', colours.text)
        .attr('font-size', tickFontSize)
        .attr('font-family', null);
}

// The first of the titles (a text, or texts from the longest to the shortest) that fits the length.
function fitting(titles, length) {
    const candidates = Array.isArray(titles) ? titles : [titles];
    return candidates.find((title) => title.length * 0.58 * fontSize <= length) ?? candidates[candidates.length - 1];
}

function axisTitle(svg, colours, titles, x, y, rotate, length) {
    const text = fitting(titles, length);
    svg.append('text')
        .attr('x', x)
        .attr('y', y)
        .attr('fill', colours.text)
        .attr('text-anchor', 'middle')
        .attr('transform', rotate ? `rotate(-90 ${x} ${y})` : null)
        .text(text);
}

// Each series (a cast: { x, y, mask, start, end }) as a line of its own colour; gives the lines' points.
function drawLines(svg, clip, series, x, y, alongY, size) {
    const lines = svg.append('g').attr('clip-path', clip).attr('fill', 'none').attr('stroke-width', 1.5)
        .attr('stroke-linejoin', 'round').attr('stroke-linecap', 'round').attr('data-role', 'lines');
    // Lines that still have more points than a few for each pixel along the plot's sides go back and
    // forth across them: they are drawn as the pixels they pass through.
    const bounds = [size.width, size.height];
    const reduced = series.map((line) => reducedLine(line.x, line.y, line.mask, line.start, line.end, x, y, alongY, bounds));
    const points = reduced.reduce((sum, pieces) => sum + pieces.reduce((count, piece) => count + piece.rows.length, 0), 0);
    const asDots = points > 8 * (size.width + size.height);
    return series.map((line, cast) => {
        const path = lines.append('path').attr('stroke', castColour(cast));
        if (asDots) {
            const dots = reducedDots(line.x, line.y, line.mask, line.start, line.end, x, y, bounds);
            path.attr('d', dotsPath(dots)).attr('stroke-width', 2).attr('data-drawn', 'dots');
            return { cast, pieces: [dots] };
        }
        path.attr('d', piecesPath(reduced[cast]));
        return { cast, pieces: reduced[cast] };
    });
}

// The lowest and highest drawn value of the series along an axis ('x' or 'y'), or null.
export function seriesRange(series, axis) {
    let range = null;
    for (const line of series) {
        const own = rangeOf(line[axis], line.mask, line.start, line.end);
        if (own) {
            range = range ? [Math.min(range[0], own[0]), Math.max(range[1], own[1])] : own;
        }
    }
    return range;
}

// The range a plot shows along an axis: what it was zoomed to, else its drawn rows' own.
function domainOf(series, axis, zoom) {
    return zoom ?? padded(seriesRange(series, axis));
}

// `faint`: lines drawn under the series, faint (a binned profile's raw scans), within the series' ranges
// and taking no part in the readout.
export function drawProfile(container, { series, names, xLabel, yLabel, zoom = {}, faint = [] }) {
    const colours = palette();
    const size = plotSize(container);
    const { width, height } = size;
    const margin = { ...baseMargin, top: baseMargin.top + legendHeight(names, width), bottom: 16 };
    const yRange = seriesRange(series, 'y');
    const yDomain = zoom.y ?? [Math.min(0, yRange?.[0] ?? 0), padded(yRange)[1]];
    margin.left = leftMargin(yDomain, height, margin);
    const x = scaleLinear().domain(domainOf(series, 'x', zoom.x)).range([margin.left, width - margin.right]);
    const y = scaleLinear().domain(yDomain).range([margin.top, height - margin.bottom]); // pressure and depth increase downwards
    if (!zoom.x) {
        x.nice();
    }
    const title = `${[xLabel].flat()[0]} against ${[yLabel].flat()[0]}`;
    const { svg, clip } = frame(container, colours, size, margin, title);
    drawAxes(svg, colours, x, y, size, margin, true);
    axisTitle(svg, colours, xLabel, (margin.left + width - margin.right) / 2, margin.top - 26, false, width - 16);
    axisTitle(svg, colours, yLabel, 16, (margin.top + height - margin.bottom) / 2, true, height - margin.top - margin.bottom + 30);
    if (faint.length > 0) {
        drawLines(svg, clip, faint, x, y, true, size);
        svg.select('g[data-role="lines"]').attr('data-role', 'raw-scans').attr('stroke-opacity', 0.3);
    }
    const shown = drawLines(svg, clip, series, x, y, true, size);
    drawLegend(svg, colours, names, width);
    container.replaceChildren(svg.node());
    return { x, y, margin, size, shown };
}

// The σθ values to draw: a round step giving about six to ten isopycnals over the range.
function isopycnalLevels([low, high]) {
    const step = tickStep(low, high, 8);
    return { step, levels: ticks(low, high, 8) };
}

// The isopycnals' lines: each ring of the contour polygons without its stretches along the grid's edge
// (where d3-contour closes a polygon round the grid), as [x, y] point lists in pixels.
function contourLines(polygons, cells, project) {
    const onEdge = ([i, j]) => i <= 0 || j <= 0 || i >= cells || j >= cells;
    const lines = [];
    for (const polygon of polygons) {
        for (const ring of polygon) {
            let line = [];
            for (let k = 0; k < ring.length; ++k) {
                const point = ring[k];
                const previous = ring[k - 1];
                if (previous && onEdge(point) && onEdge(previous)) {
                    if (line.length > 1) {
                        lines.push(line);
                    }
                    line = [];
                }
                line.push(project(point));
            }
            if (line.length > 1) {
                lines.push(line);
            }
        }
    }
    return lines;
}

// The grid's salinity and temperature ranges for the axes' ranges: a cell beyond them on each side, within
// the ranges the equation of state takes (S 0 to 42, T -3 to 40 °C).
export function isopycnalGridRanges(sDomain, tDomain, cells) {
    const ds = (sDomain[1] - sDomain[0]) / (cells - 3);
    const dt = (tDomain[1] - tDomain[0]) / (cells - 3);
    const sRange = [Math.max(0, sDomain[0] - ds), Math.min(42, sDomain[1] + ds)];
    const tRange = [Math.max(-3, tDomain[0] - dt), Math.min(40, tDomain[1] + dt)];
    return { sRange, tRange };
}

export const isopycnalCells = 64;

// The T–S diagram's axes' ranges, for the grid to be asked for before it is drawn.
export function tsDomains(container, { series, names, zoom = {} }) {
    const size = plotSize(container);
    const margin = { ...baseMargin, top: baseMargin.top + legendHeight(names, size.width) };
    const x = scaleLinear().domain(domainOf(series, 'x', zoom.x));
    const y = scaleLinear().domain(domainOf(series, 'y', zoom.y));
    if (!zoom.x) {
        x.nice();
    }
    if (!zoom.y) {
        y.nice();
    }
    margin.left = leftMargin(y.domain(), size.height, margin);
    return { sDomain: x.domain(), tDomain: y.domain(), size, margin };
}

export function drawTsDiagram(container, { series, names, sLabel, tLabel, zoom = {}, grid }) {
    const colours = palette();
    const { sDomain, tDomain, size, margin } = tsDomains(container, { series, names, zoom });
    const { width, height } = size;
    const x = scaleLinear().domain(sDomain).range([margin.left, width - margin.right]);
    const y = scaleLinear().domain(tDomain).range([height - margin.bottom, margin.top]);
    const axes = `${[tLabel].flat()[0]} against ${[sLabel].flat()[0]}`;
    const title = grid ? `${axes}, with σθ isopycnals` : axes;
    const { svg, clip } = frame(container, colours, size, margin, title);
    drawAxes(svg, colours, x, y, size, margin, false);
    axisTitle(svg, colours, sLabel, (margin.left + width - margin.right) / 2, height - 8, false, width - 16);
    axisTitle(svg, colours, tLabel, 16, (margin.top + height - margin.bottom) / 2, true, height - margin.top - margin.bottom + 30);

    let freezingShown = false;
    if (grid && grid.sigma.length === isopycnalCells * isopycnalCells) {
        const cells = isopycnalCells;
        const { sRange, tRange, sigma, freezing } = grid;
        // Grid point i sits at sRange[0] + i * ds; d3-contour puts it at i + 0.5.
        const gs = (c) => sRange[0] + (c - 0.5) * ((sRange[1] - sRange[0]) / (cells - 1));
        const gt = (c) => tRange[0] + (c - 0.5) * ((tRange[1] - tRange[0]) / (cells - 1));
        const sigmaInView = [];
        for (let j = 0; j < cells; ++j) {
            for (let i = 0; i < cells; ++i) {
                const s = gs(i + 0.5);
                const t = gt(j + 0.5);
                if (s >= sDomain[0] && s <= sDomain[1] && t >= tDomain[0] && t <= tDomain[1] && Number.isFinite(sigma[j * cells + i])) {
                    sigmaInView.push(sigma[j * cells + i]);
                }
            }
        }
        const sigmaRange = rangeOf(Float64Array.from(sigmaInView), new Uint8Array(sigmaInView.length).fill(1));
        const filled = Float64Array.from(sigma, (value) => (Number.isFinite(value) ? value : NaN));
        if (sigmaRange && sigmaRange[1] > sigmaRange[0]) {
            const { step, levels } = isopycnalLevels(sigmaRange);
            const text = format(`.${precisionFixed(step)}f`);
            const isopycnals = svg.append('g').attr('clip-path', clip).attr('fill', 'none')
                .attr('stroke', colours.isopycnal).attr('stroke-width', 0.8).attr('data-role', 'isopycnals');
            const labels = svg.append('g').attr('fill', colours.isopycnal).attr('font-size', 10).attr('data-role', 'isopycnal-labels');
            const placed = [];
            for (const contour of contours().size([cells, cells]).thresholds(levels)(filled)) {
                const lines = contourLines(contour.coordinates, cells, (point) => [x(gs(point[0])), y(gt(point[1]))]);
                if (lines.length === 0) {
                    continue;
                }
                isopycnals.append('path').attr('d', lines.map((line) => 'M' + line.map(([px, py]) => `${px.toFixed(1)},${py.toFixed(1)}`).join('L')).join(''));
                const label = isopycnalLabelPoint(lines, x, y, placed, text(contour.value).length * 6.2 + 4);
                if (label) {
                    placed.push([...label, text(contour.value).length * 6.2 + 4]);
                    labels.append('text').attr('x', label[0]).attr('y', label[1]).attr('text-anchor', 'end')
                        .attr('dy', '-0.25em').text(text(contour.value));
                }
            }
        }
        // The freezing line at the surface, where it falls inside the diagram.
        const points = [];
        freezing.forEach((tf, i) => {
            if (Number.isFinite(tf)) {
                points.push([x(gs(i + 0.5)), y(tf)]);
            }
        });
        freezingShown = points.some(([px, py]) => px >= margin.left && px <= width - margin.right && py >= margin.top && py <= height - margin.bottom);
        if (freezingShown) {
            svg.append('path').attr('clip-path', clip).attr('fill', 'none').attr('stroke', colours.freezing)
                .attr('stroke-dasharray', '5 3').attr('stroke-width', 1.2).attr('data-role', 'freezing')
                .attr('d', 'M' + points.map(([px, py]) => `${px.toFixed(1)},${py.toFixed(1)}`).join('L'));
        }
    }
    const shown = drawLines(svg, clip, series, x, y, false, size);
    drawLegend(svg, colours, names, width);
    svg.append('text')
        .attr('x', margin.left + 6)
        .attr('y', margin.top - 8)
        .attr('fill', colours.isopycnal)
        .attr('font-size', 11)
        .text(!grid ? '' : freezingShown ? 'σθ, kg/m³ (EOS-80)   ‒ ‒ freezing point (surface)' : 'σθ, kg/m³ (EOS-80)');
    container.replaceChildren(svg.node());
    return { x, y, margin, size, shown };
}

// Where an isopycnal's label goes: its highest point inside the axes, away from the labels already
// placed, so that labels line the diagram's top and right sides and none covers another.
function isopycnalLabelPoint(lines, x, y, placed, labelWidth) {
    const [left, right] = x.range();
    const [bottom, top] = y.range();
    let best = null;
    for (const line of lines) {
        for (const [px, py] of line) {
            if (px < left + labelWidth || px > right - 2 || py < top + 12 || py > bottom - 4) {
                continue;
            }
            if (placed.some(([lx, ly, width]) => px > lx - width - labelWidth && px - labelWidth < lx && Math.abs(ly - py) < 14)) {
                continue;
            }
            if (!best || py < best[1] - 0.5 || (Math.abs(py - best[1]) <= 0.5 && px > best[0])) {
                best = [px, py];
            }
        }
    }
    return best;
}
