// Reading and zooming a drawn plot: the values of the drawn point nearest the pointer (or the finger, or
// the one the arrow keys, Home and End step to) shown beside it, and zoom by the wheel, a pinch or + and −, panned by a
// drag or Shift with the arrows; 0, Escape or a double click shows the whole again. The plot is drawn
// again by its owner (redraw) with the ranges zoomed to; the readout names the row and its cells.

const zoomStep = 1.25;

export class PlotInteraction {
    // figure: the plot's container; describe(cast, row): the readout's text for a drawn point;
    // redraw(zoom): draws the plot again over { x, y } ranges (or the whole for null).
    constructor(figure, { describe, redraw }) {
        this.figure = figure;
        this.describe = describe;
        this.redraw = redraw;
        this.plot = null;
        this.zoom = null;
        this.current = null; // { piece index, point index } of the readout
        this.pointers = new Map();
        figure.tabIndex = 0;
        this.readout = Object.assign(document.createElement('div'), { className: 'cast-readout' });
        this.readout.dataset.role = 'readout';
        this.readout.hidden = true;
        figure.parentElement.append(this.readout);
        figure.addEventListener('pointermove', (event) => this.pointerMove(event));
        figure.addEventListener('pointerdown', (event) => this.pointerDown(event));
        figure.addEventListener('pointerup', (event) => this.pointerUp(event));
        figure.addEventListener('pointercancel', (event) => this.pointers.delete(event.pointerId));
        figure.addEventListener('pointerleave', (event) => {
            if (event.pointerType === 'mouse') {
                this.hideReadout();
            }
        });
        figure.addEventListener('wheel', (event) => this.wheel(event), { passive: false });
        figure.addEventListener('dblclick', () => this.setZoom(null));
        figure.addEventListener('keydown', (event) => this.key(event));
        figure.addEventListener('blur', () => this.hideReadout());
    }

    // The plot as last drawn: its scales, margins, size and the points of its lines.
    drawn(plot) {
        this.plot = plot;
        this.points = [];
        for (const { cast, pieces } of plot?.shown ?? []) {
            for (const { points, rows } of pieces) {
                for (let i = 0; i < rows.length; ++i) {
                    this.points.push({ cast, row: rows[i], x: points[2 * i], y: points[2 * i + 1] });
                }
            }
        }
        this.current = null;
        this.hideReadout();
    }

    reset() {
        this.zoom = null;
    }

    // From page coordinates to the SVG's, which is scaled to the figure's width.
    local(event) {
        const svg = this.figure.querySelector('svg');
        const box = svg.getBoundingClientRect();
        const scale = this.plot.size.width / box.width;
        return { x: (event.clientX - box.left) * scale, y: (event.clientY - box.top) * scale, scale };
    }

    inside({ x, y }) {
        const { margin, size } = this.plot;
        return x >= margin.left && x <= size.width - margin.right && y >= margin.top && y <= size.height - margin.bottom;
    }

    nearest({ x, y }, reach) {
        let best = -1;
        let bestDistance = reach * reach;
        this.points.forEach((point, i) => {
            const distance = (point.x - x) ** 2 + (point.y - y) ** 2;
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        });
        return best;
    }

    show(index) {
        const point = this.points[index];
        if (!point) {
            this.hideReadout();
            return;
        }
        this.current = index;
        const svg = this.figure.querySelector('svg');
        svg.querySelector('[data-role="marker"]')?.remove();
        const marker = document.createElementNS('http://www.w3.org/2000/svg', 'circle');
        marker.dataset.role = 'marker';
        marker.setAttribute('cx', point.x);
        marker.setAttribute('cy', point.y);
        marker.setAttribute('r', 4);
        marker.setAttribute('fill', 'none');
        marker.setAttribute('stroke', 'currentColor');
        marker.setAttribute('stroke-width', 2);
        svg.append(marker);
        this.readout.textContent = this.describe(point.cast, point.row);
        this.readout.hidden = false;
        // Beside the point, inside the figure.
        const box = svg.getBoundingClientRect();
        const parent = this.figure.parentElement.getBoundingClientRect();
        const scale = box.width / this.plot.size.width;
        const left = box.left - parent.left + point.x * scale;
        const top = box.top - parent.top + point.y * scale;
        const width = this.readout.offsetWidth;
        this.readout.style.left = `${Math.max(0, Math.min(left + 12, parent.width - width))}px`;
        this.readout.style.top = `${Math.max(0, top + 12)}px`;
    }

    hideReadout() {
        this.readout.hidden = true;
        this.figure.querySelector('svg [data-role="marker"]')?.remove();
    }

    pointerMove(event) {
        if (!this.plot) {
            return;
        }
        this.readout.setAttribute('aria-live', 'off');
        const here = this.local(event);
        const before = this.pointers.get(event.pointerId);
        if (before) {
            const moved = { x: here.x - before.x, y: here.y - before.y };
            before.moved ||= Math.hypot(moved.x, moved.y) > 4;
            if (this.pointers.size === 2) {
                this.pinch(event.pointerId, here);
                return;
            }
            if (before.moved) {
                this.pan(-moved.x, -moved.y);
                this.pointers.set(event.pointerId, { ...here, moved: true });
                return;
            }
        }
        if (event.pointerType === 'mouse' && this.inside(here)) {
            this.show(this.nearest(here, 24));
        }
    }

    pointerDown(event) {
        if (!this.plot || (event.pointerType === 'mouse' && event.button !== 0)) {
            return;
        }
        this.pointers.set(event.pointerId, { ...this.local(event), moved: false });
        try {
            this.figure.setPointerCapture(event.pointerId);
        } catch {
            // a pointer the browser no longer tracks
        }
    }

    pointerUp(event) {
        const before = this.pointers.get(event.pointerId);
        this.pointers.delete(event.pointerId);
        if (before && !before.moved && this.plot) {
            // A tap or a click: the values there.
            const here = this.local(event);
            this.show(this.nearest(here, event.pointerType === 'mouse' ? 24 : 40));
        }
    }

    // Two fingers: the zoom follows their distance, about their midpoint.
    pinch(id, here) {
        const [other] = [...this.pointers].filter(([key]) => key !== id).map(([, point]) => point);
        const before = this.pointers.get(id);
        const spanBefore = Math.hypot(before.x - other.x, before.y - other.y);
        const spanNow = Math.hypot(here.x - other.x, here.y - other.y);
        this.pointers.set(id, { ...here, moved: true });
        if (spanBefore > 10 && spanNow > 10) {
            this.zoomAbout({ x: (here.x + other.x) / 2, y: (here.y + other.y) / 2 }, spanNow / spanBefore);
        }
    }

    wheel(event) {
        if (!this.plot || event.ctrlKey) {
            return; // the browser's own zoom
        }
        const here = this.local(event);
        if (!this.inside(here)) {
            return;
        }
        event.preventDefault();
        this.zoomAbout(here, zoomStep ** (-event.deltaY / 100));
    }

    key(event) {
        if (!this.plot || event.altKey || event.ctrlKey || event.metaKey) {
            return;
        }
        // Read out to screen readers when the keys move it; a pointer's moves would flood them.
        this.readout.setAttribute('aria-live', 'polite');
        const { margin, size } = this.plot;
        const centre = this.current !== null ? this.points[this.current] : {
            x: (margin.left + size.width - margin.right) / 2, y: (margin.top + size.height - margin.bottom) / 2,
        };
        const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
        if (event.key in steps && event.shiftKey) {
            const [dx, dy] = steps[event.key];
            this.pan(dx * size.width * 0.1, dy * size.height * 0.1);
        } else if (event.key in steps) {
            // Along the drawn points, one after another.
            const step = event.key === 'ArrowLeft' || event.key === 'ArrowUp' ? -1 : 1;
            const next = this.current === null ? 0 : Math.max(0, Math.min(this.points.length - 1, this.current + step));
            this.show(next);
        } else if (event.key === 'Home' || event.key === 'End') {
            this.show(event.key === 'Home' ? 0 : this.points.length - 1);
        } else if (event.key === '+' || event.key === '=') {
            this.zoomAbout(centre, zoomStep);
        } else if (event.key === '-' || event.key === '_') {
            this.zoomAbout(centre, 1 / zoomStep);
        } else if (event.key === '0' || event.key === 'Escape') {
            if (this.zoom === null && event.key === 'Escape') {
                this.hideReadout();
                return;
            }
            this.setZoom(null);
        } else {
            return;
        }
        event.preventDefault();
    }

    zoomAbout({ x: px, y: py }, factor) {
        const { x, y } = this.plot;
        const sx = x.invert(px);
        const sy = y.invert(py);
        const [x0, x1] = x.domain();
        const [y0, y1] = y.domain();
        this.setZoom({
            x: [sx - (sx - x0) / factor, sx + (x1 - sx) / factor],
            y: [sy - (sy - y0) / factor, sy + (y1 - sy) / factor],
        });
    }

    pan(dx, dy) {
        const { x, y } = this.plot;
        const [x0, x1] = x.range();
        const [y0, y1] = y.range();
        this.setZoom({
            x: [x.invert(x0 + dx), x.invert(x1 + dx)],
            y: [y.invert(y0 + dy), y.invert(y1 + dy)].sort((a, b) => a - b),
        });
    }

    setZoom(zoom) {
        this.zoom = zoom;
        this.figure.dataset.zoomed = zoom ? 'true' : 'false';
        this.redraw(zoom);
    }
}
