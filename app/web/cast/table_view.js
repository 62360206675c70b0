// The computed table, drawn a screenful at a time: only the rows in view are in the page, so that a
// cast of 10^5 rows scrolls as smoothly as one of ten.
const rowHeight = 24; // px: the CSS's .cast-row height
const spareRows = 10;

export class TableView {
    constructor(container) {
        this.container = container;
        this.table = null;
        this.container.addEventListener('scroll', () => this.draw(), { passive: true });
        new ResizeObserver(() => this.draw()).observe(this.container);
    }

    show(table) {
        this.table = table;
        this.container.scrollTop = 0;
        this.container.replaceChildren();
        this.container.setAttribute('aria-rowcount', String(table.rows.length + 1));
        this.container.setAttribute('aria-colcount', String(table.header.length));
        const header = document.createElement('div');
        header.className = 'cast-row cast-head';
        header.setAttribute('role', 'row');
        header.setAttribute('aria-rowindex', '1');
        header.style.gridTemplateColumns = this.columns();
        for (const name of table.header) {
            const cell = document.createElement('span');
            cell.setAttribute('role', 'columnheader');
            cell.textContent = name;
            header.append(cell);
        }
        this.body = document.createElement('div');
        this.body.className = 'cast-body';
        this.body.setAttribute('role', 'rowgroup');
        this.body.style.height = `${table.rows.length * rowHeight}px`;
        this.container.append(header, this.body);
        this.drawn = '';
        this.draw();
    }

    columns() {
        return `repeat(${this.table.header.length}, minmax(7em, max-content))`;
    }

    draw() {
        if (!this.table) {
            return;
        }
        const first = Math.max(0, Math.floor(this.container.scrollTop / rowHeight) - spareRows);
        const count = Math.ceil(this.container.clientHeight / rowHeight) + 2 * spareRows;
        const last = Math.min(this.table.rows.length, first + count);
        const key = `${first}:${last}`;
        if (key === this.drawn) {
            return;
        }
        this.drawn = key;
        const rows = [];
        for (let index = first; index < last; ++index) {
            const row = document.createElement('div');
            row.className = 'cast-row';
            row.setAttribute('role', 'row');
            row.setAttribute('aria-rowindex', String(index + 2));
            row.style.top = `${index * rowHeight}px`;
            row.style.gridTemplateColumns = this.columns();
            for (const text of this.table.rows[index]) {
                const cell = document.createElement('span');
                cell.setAttribute('role', 'cell');
                cell.textContent = text;
                row.append(cell);
            }
            rows.push(row);
        }
        this.body.replaceChildren(...rows);
    }
}
