// The computed table, drawn a screenful at a time: only the rows in view are in the page, cut from the
// table's bytes as they come into view. Past a few hundred thousand rows the scroll range is scaled (a
// browser lays out no element taller than about 2^25 px), so that the scroll bar still reaches every
// row; the arrow keys, Page Up and Down, Home and End move a row or a screen at a time, and "Go to row"
// goes to any. Each column is as wide as its widest cell seen so far: a value is never cut.
const rowHeight = 24; // px: the CSS's .cast-row height
const spareRows = 10;
const tallest = 4_000_000; // px: the body's height at most

export class TableView {
    constructor(container, { describeColumn = () => '' } = {}) {
        this.container = container;
        this.describeColumn = describeColumn;
        this.store = null;
        this.first = 0; // the row at the top of the view
        this.container.addEventListener('scroll', () => this.scrolled(), { passive: true });
        this.container.addEventListener('keydown', (event) => this.key(event));
        new ResizeObserver(() => this.draw()).observe(this.container);
    }

    show(store) {
        this.store = store;
        this.first = 0;
        this.container.scrollTop = 0;
        this.container.replaceChildren();
        if (!store) {
            return;
        }
        this.container.setAttribute('aria-rowcount', String(store.rows + 1));
        this.container.setAttribute('aria-colcount', String(store.header.length));
        // Widths in characters: the header's name and the cells of the first rows, grown as wider ones show.
        this.widths = store.header.map((name, column) => Math.max(6, name.length, Math.ceil(this.describeColumn(column).length / 2)));
        for (let row = 0; row < Math.min(store.rows, 200); ++row) {
            this.widen(store.cells(row));
        }
        this.header = document.createElement('div');
        this.header.className = 'cast-row cast-head';
        this.header.setAttribute('role', 'row');
        this.header.setAttribute('aria-rowindex', '1');
        store.header.forEach((name, column) => {
            const cell = document.createElement('span');
            cell.setAttribute('role', 'columnheader');
            const meaning = this.describeColumn(column);
            cell.append(Object.assign(document.createElement('span'), { className: 'cast-head-name', textContent: name }));
            if (meaning) {
                cell.append(Object.assign(document.createElement('span'), { className: 'cast-head-meaning', textContent: meaning }));
            }
            this.header.append(cell);
        });
        this.body = document.createElement('div');
        this.body.className = 'cast-body';
        this.body.setAttribute('role', 'rowgroup');
        this.body.style.height = `${Math.min(store.rows * rowHeight, tallest)}px`;
        this.container.append(this.header, this.body);
        this.drawn = '';
        this.draw();
    }

    widen(cells) {
        let wider = false;
        cells.forEach((text, column) => {
            if (column < this.widths.length && text.length > this.widths[column]) {
                this.widths[column] = text.length;
                wider = true;
            }
        });
        return wider;
    }

    columns() {
        return this.widths.map((width) => `${width + 2}ch`).join(' ');
    }

    visibleRows() {
        return Math.max(1, Math.floor((this.container.clientHeight - this.header.offsetHeight) / rowHeight));
    }

    // The scroll bar's place for the top row, and back: proportional where the body is scaled.
    scrollFor(row) {
        const rows = this.store.rows;
        if (rows * rowHeight <= tallest) {
            return row * rowHeight;
        }
        const range = tallest - this.container.clientHeight;
        return (row / Math.max(1, rows - this.visibleRows())) * range;
    }

    rowAt(scrollTop) {
        const rows = this.store.rows;
        if (rows * rowHeight <= tallest) {
            return Math.floor(scrollTop / rowHeight);
        }
        const range = Math.max(1, tallest - this.container.clientHeight);
        return Math.round((scrollTop / range) * Math.max(0, rows - this.visibleRows()));
    }

    scrolled() {
        if (!this.store) {
            return;
        }
        if (Math.abs(this.scrollFor(this.first) - this.container.scrollTop) >= 1) {
            this.first = Math.max(0, Math.min(this.store.rows - 1, this.rowAt(this.container.scrollTop)));
        }
        this.draw();
    }

    // Puts row at the top of the view (as far as the table goes).
    goTo(row) {
        if (!this.store) {
            return;
        }
        this.first = Math.max(0, Math.min(row, this.store.rows - this.visibleRows()));
        this.container.scrollTop = this.scrollFor(this.first);
        this.draw();
    }

    key(event) {
        if (!this.store || event.altKey || event.ctrlKey || event.metaKey) {
            return;
        }
        const page = this.visibleRows();
        const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page, Home: -Infinity, End: Infinity };
        if (!(event.key in moves)) {
            return;
        }
        event.preventDefault();
        const step = moves[event.key];
        this.goTo(step === Infinity ? this.store.rows : step === -Infinity ? 0 : this.first + step);
    }

    draw() {
        if (!this.store || !this.body) {
            return;
        }
        // Where the body is scaled, the rows in view are placed at the scroll position itself.
        const scaled = this.store.rows * rowHeight > tallest;
        const first = scaled ? this.first : Math.max(0, Math.floor(this.container.scrollTop / rowHeight) - spareRows);
        const count = Math.ceil(this.container.clientHeight / rowHeight) + (scaled ? 1 : 2 * spareRows);
        const last = Math.min(this.store.rows, first + count);
        const key = `${first}:${last}:${this.container.scrollTop}`;
        if (key === this.drawn) {
            return;
        }
        this.drawn = key;
        const cellsOf = [];
        let wider = false;
        for (let index = first; index < last; ++index) {
            const cells = this.store.cells(index);
            wider = this.widen(cells) || wider;
            cellsOf.push(cells);
        }
        const columns = this.columns();
        this.header.style.gridTemplateColumns = columns;
        const rows = cellsOf.map((cells, i) => {
            const index = first + i;
            const row = document.createElement('div');
            row.className = 'cast-row';
            row.setAttribute('role', 'row');
            row.setAttribute('aria-rowindex', String(index + 2));
            row.style.top = `${scaled ? this.container.scrollTop + i * rowHeight : index * rowHeight}px`;
            row.style.gridTemplateColumns = columns;
            row.classList.toggle('cast-row-even', index % 2 === 1);
            for (const text of cells) {
                const cell = document.createElement('span');
                cell.setAttribute('role', 'cell');
                cell.textContent = text;
                row.append(cell);
            }
            return row;
        });
        this.body.replaceChildren(...rows);
        if (wider) {
            this.drawn = '';
        }
    }
}
