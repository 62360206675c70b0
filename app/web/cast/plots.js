// The cast's two plots, drawn as SVG with d3: a profile (a column against pressure or depth, increasing
// downwards, one colour a cast) and a T–S diagram with σθ isopycnals, labelled, and the freezing line.
// Colours are written as attributes, so that a downloaded SVG or PNG looks as the page does.
import { extent, range, ticks } from 'd3-array';
import { axisBottom, axisLeft, axisTop } from 'd3-axis';
import { contours } from 'd3-contour';
import { scaleLinear } from 'd3-scale';
import { schemeTableau10 } from 'd3-scale-chromatic';
import { create } from 'd3-selection';
import { geoPathLike, line } from './svg_paths.js';

const margin = { top: 44, right: 20, bottom: 44, left: 64 };

function palette() {
    const dark = matchMedia('(prefers-color-scheme: dark)').matches;
    return dark
        ? { background: '#1e1e1e', text: '#e8e8e8', grid: '#3a3a3a', isopycnal: '#9a9a9a', freezing: '#7fb8ff' }
        : { background: '#ffffff', text: '#1a1a1a', grid: '#e2e2e2', isopycnal: '#7a7a7a', freezing: '#1f5fbf' };
}

function plotSize(container) {
    const width = Math.max(300, Math.min(720, Math.floor(container.clientWidth || 480)));
    return { width, height: Math.round(width * 1.1) };
}

function padded([low, high]) {
    if (low === undefined) {
        return [0, 1];
    }
    if (low === high) {
        return [low - 1, high + 1];
    }
    const pad = (high - low) * 0.03;
    return [low - pad, high + pad];
}

function finiteExtent(values) {
    return extent(values, (value) => (Number.isFinite(value) ? value : undefined));
}

function frame(container, colours, { width, height }) {
    const svg = create('svg')
        .attr('width', width)
        .attr('height', height)
        .attr('viewBox', `0 0 ${width} ${height}`)
        .attr('font-family', 'DejaVu Sans, Liberation Sans, Arial, sans-serif')
        .attr('font-size', 12)
        .attr('role', 'img');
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

function styleAxis(group, colours) {
    group.attr('color', colours.text).attr('font-size', 11).attr('font-family', null);
}

function gridLines(svg, x, y, colours, { width, height }) {
    const g = svg.append('g').attr('stroke', colours.grid).attr('stroke-width', 1);
    for (const tick of x.ticks(width / 70)) {
        g.append('line').attr('x1', x(tick)).attr('x2', x(tick)).attr('y1', margin.top).attr('y2', height - margin.bottom);
    }
    for (const tick of y.ticks(height / 40)) {
        g.append('line').attr('y1', y(tick)).attr('y2', y(tick)).attr('x1', margin.left).attr('x2', width - margin.right);
    }
}

function axisTitle(svg, colours, text, x, y, rotate) {
    svg.append('text')
        .attr('x', x)
        .attr('y', y)
        .attr('fill', colours.text)
        .attr('text-anchor', 'middle')
        .attr('transform', rotate ? `rotate(-90 ${x} ${y})` : null)
        .text(text);
}

// The points of one cast after another: [start, end) row ranges of equal cast number.
function castRanges(casts) {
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

// The casts' names and colours along the top right, as many as fit (a colour serves every tenth cast).
function castLegend(svg, colours, names, { width }) {
    if (names.length < 2) {
        return;
    }
    const g = svg.append('g').attr('font-size', 11).attr('fill', colours.text).attr('text-anchor', 'end');
    let right = width - margin.right;
    for (let cast = names.length - 1; cast >= 0 && right > width / 2; --cast) {
        const name = String(names[cast]).slice(0, 12);
        g.append('text').attr('x', right).attr('y', 17).text(name);
        right -= name.length * 6.5 + 4;
        g.append('rect').attr('x', right - 10).attr('y', 8).attr('width', 10).attr('height', 10).attr('fill', schemeTableau10[cast % 10]);
        right -= 20;
    }
}

export function drawProfile(container, { x: xValues, y: yValues, xLabel, yLabel, casts, castNames }) {
    const colours = palette();
    const size = plotSize(container);
    const { width, height } = size;
    const x = scaleLinear().domain(padded(finiteExtent(xValues))).nice().range([margin.left, width - margin.right]);
    const yExtent = finiteExtent(yValues);
    const y = scaleLinear()
        .domain([Math.min(0, yExtent[0] ?? 0), padded(yExtent)[1]])
        .nice()
        .range([margin.top, height - margin.bottom]); // pressure and depth increase downwards
    const { svg, clip } = frame(container, colours, size);
    svg.append('title').text(`${xLabel} against ${yLabel}`);
    gridLines(svg, x, y, colours, size);
    styleAxis(svg.append('g').attr('transform', `translate(0,${margin.top})`).call(axisTop(x).ticks(width / 70, '~f')), colours);
    styleAxis(svg.append('g').attr('transform', `translate(${margin.left},0)`).call(axisLeft(y).ticks(height / 40, '~f')), colours);
    axisTitle(svg, colours, xLabel, (margin.left + width - margin.right) / 2, 16);
    axisTitle(svg, colours, yLabel, 16, (margin.top + height - margin.bottom) / 2, true);
    const lines = svg.append('g').attr('clip-path', clip).attr('fill', 'none').attr('stroke-width', 1.5);
    const ranges = castRanges(casts);
    ranges.forEach(([start, end], cast) => {
        lines.append('path')
            .attr('stroke', schemeTableau10[cast % 10])
            .attr('d', line(start, end, (row) => x(xValues[row]), (row) => y(yValues[row])));
    });
    castLegend(svg, colours, castNames, size);
    container.replaceChildren(svg.node());
}

// A step that gives between about four and twelve isopycnals over the range.
function isopycnalLevels([low, high]) {
    for (const step of [0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5]) {
        if ((high - low) / step <= 12) {
            return { step, levels: range(Math.ceil(low / step) * step, high + step / 2, step) };
        }
    }
    return { step: 10, levels: ticks(low, high, 10) };
}

export function drawTsDiagram(container, { salinity, temperature, temperatureLabel, casts, castNames, grid }) {
    const colours = palette();
    const size = plotSize(container);
    const { width, height } = size;
    const x = scaleLinear().domain(padded(finiteExtent(salinity))).nice().range([margin.left, width - margin.right]);
    const y = scaleLinear().domain(padded(finiteExtent(temperature))).nice().range([height - margin.bottom, margin.top]);
    const { svg, clip } = frame(container, colours, size);
    svg.append('title').text(`${temperatureLabel} against salinity, with σθ isopycnals`);
    gridLines(svg, x, y, colours, size);
    styleAxis(svg.append('g').attr('transform', `translate(0,${height - margin.bottom})`).call(axisBottom(x).ticks(width / 70, '~f')), colours);
    styleAxis(svg.append('g').attr('transform', `translate(${margin.left},0)`).call(axisLeft(y).ticks(height / 40, '~f')), colours);
    axisTitle(svg, colours, 'salinity (PSS-78)', (margin.left + width - margin.right) / 2, height - 8);
    axisTitle(svg, colours, temperatureLabel, 16, (margin.top + height - margin.bottom) / 2, true);

    // σθ on a grid of surface states one cell beyond the axes, so that the contours' frame lies outside.
    const cells = 64;
    const [s0, s1] = x.domain();
    const [t0, t1] = y.domain();
    const ds = (s1 - s0) / (cells - 3);
    const dt = (t1 - t0) / (cells - 3);
    const sRange = [s0 - ds, s1 + ds];
    const tRange = [t0 - dt, t1 + dt];
    const { sigma, freezing } = grid([Math.max(0, sRange[0]), Math.min(42, sRange[1])], [Math.max(-3, tRange[0]), Math.min(40, tRange[1])], cells);
    const gs = (coordinate) => Math.max(0, sRange[0]) + (coordinate - 0.5) * ((Math.min(42, sRange[1]) - Math.max(0, sRange[0])) / (cells - 1));
    const gt = (coordinate) => Math.max(-3, tRange[0]) + (coordinate - 0.5) * ((Math.min(40, tRange[1]) - Math.max(-3, tRange[0])) / (cells - 1));
    const { step, levels } = isopycnalLevels(finiteExtent(sigma));
    const isopycnals = svg.append('g').attr('clip-path', clip).attr('fill', 'none').attr('stroke', colours.isopycnal).attr('stroke-width', 0.8);
    const labels = svg.append('g').attr('fill', colours.isopycnal).attr('font-size', 10);
    const decimals = step < 0.1 ? 2 : step < 1 ? 1 : 0;
    for (const contour of contours().size([cells, cells]).thresholds(levels)(sigma)) {
        isopycnals.append('path').attr('d', geoPathLike(contour.coordinates, (point) => [x(gs(point[0])), y(gt(point[1]))]));
        const label = isopycnalLabelPoint(contour.coordinates, x, y, gs, gt);
        if (label) {
            labels.append('text')
                .attr('x', label[0])
                .attr('y', label[1])
                .attr('text-anchor', 'end')
                .attr('dy', '-0.25em')
                .text(contour.value.toFixed(decimals));
        }
    }
    // The freezing line at the surface, where it falls inside the diagram.
    const freezingPoints = freezing
        .map((tf, i) => [x(gs(i + 0.5)), y(tf)])
        .filter(([, py]) => Number.isFinite(py));
    const freezingShown = freezingPoints.some(([, py]) => py >= margin.top && py <= height - margin.bottom);
    if (freezingShown) {
        svg.append('path')
            .attr('clip-path', clip)
            .attr('fill', 'none')
            .attr('stroke', colours.freezing)
            .attr('stroke-dasharray', '5 3')
            .attr('stroke-width', 1.2)
            .attr('d', 'M' + freezingPoints.map((point) => point.join(',')).join('L'));
    }
    const points = svg.append('g').attr('clip-path', clip).attr('fill', 'none').attr('stroke-width', 1.2);
    const ranges = castRanges(casts);
    ranges.forEach(([start, end], cast) => {
        points.append('path')
            .attr('stroke', schemeTableau10[cast % 10])
            .attr('d', line(start, end, (row) => x(salinity[row]), (row) => y(temperature[row])));
    });
    castLegend(svg, colours, castNames, size);
    svg.append('text')
        .attr('x', margin.left + 6)
        .attr('y', margin.top - 8)
        .attr('fill', colours.isopycnal)
        .attr('font-size', 11)
        .text(freezingShown ? 'σθ, kg/m³   ‒ ‒ freezing point (surface)' : 'σθ, kg/m³ (EOS-80)');
    container.replaceChildren(svg.node());
}

// Where an isopycnal's label goes: its highest point inside the axes, drawn just below the top or left of
// the right edge, so that labels line the diagram's top and right sides.
function isopycnalLabelPoint(polygons, x, y, gs, gt) {
    const [left, right] = x.range();
    const [bottom, top] = y.range();
    let best = null;
    for (const polygon of polygons) {
        for (const ring of polygon) {
            for (const point of ring) {
                const px = x(gs(point[0]));
                const py = y(gt(point[1]));
                if (px < left + 20 || px > right - 2 || py < top + 12 || py > bottom - 4) {
                    continue;
                }
                if (!best || py < best[1] - 0.5 || (Math.abs(py - best[1]) <= 0.5 && px > best[0])) {
                    best = [px, py];
                }
            }
        }
    }
    return best;
}
