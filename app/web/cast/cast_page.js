// The cast page: CSV or Sea-Bird .cnv profiles opened (or dropped, or pasted), nerlo-calc's table command
// run on each in the page's worker (nerlo_cast.js, the same code as the command line, so the same bytes),
// with its progress and a Cancel; the result shown as a table, a profile plot and a T–S diagram, each
// file a cast of its own, and downloaded as CSV, PNG and SVG. Nothing leaves the machine; the chosen
// columns and settings are kept in the address's fragment.
import { CastEngine } from './cast_engine.js';
import { castHeader } from './cast_header.js';
import { castColour, drawProfile, drawTsDiagram, isopycnalCells, isopycnalGridRanges, tsDomains } from './plots.js';
import { castRanges, computedRows } from './plot_data.js';
import { TableStore } from './table_store.js';
import { parseTable } from './table_text.js';
import { TableView } from './table_view.js';
import { PlotInteraction } from './plot_interaction.js';
import { savePng, saveSvg, saveBytes } from './downloads.js';

const $ = (selector, root = document) => root.querySelector(selector);

// The most rows a table may have here: its bytes, its index and its columns stay in one tab's memory. (The
// address's ?row-limit= sets a smaller one, for the page's tests.)
const rowLimit = Number(new URLSearchParams(location.search).get('row-limit')) || 4_000_000;

const inputNames = ['pressure', 'temperature', 'salinity', 'conductivity', 'depth', 'latitude'];

// The page's state: what is opened, what is chosen, what the last run gave.
const state = {
    catalogue: null,
    files: [], // { name, blob } in the order they were opened
    chosen: [], // column names in the order they were ticked
    settings: new Map(), // option name -> value, as nerlo-calc's --name value
    results: [], // one a file: { name, status, messages, store, meanings, mask, casts }
    shown: 0, // the file whose table is in view
    running: false,
};

const engine = new CastEngine();

function setStatus(text) {
    $('[data-role="status"]').textContent = text;
}

function delimiterCharacter() {
    return { ';': ';', tab: '\t' }[state.settings.get('delimiter')] ?? ',';
}

// ---- Messages in the page's terms ----

// nerlo-calc's messages name its options; on the page the same advice names the settings.
const pageTerms = [
    [/use --delimiter '(.)'/g, 'choose $1 as the delimiter in the settings'],
    [/use --delimiter tab/g, 'choose tab as the delimiter in the settings'],
    [/give --latitude DEG or a lat column/g, 'enter it in the latitude field (in the settings) or give the table a lat column'],
    [/give the cast's own with --latitude DEG/g, 'enter the cast\'s own in the latitude field (in the settings)'],
    [/give --latitude DEG/g, 'enter it in the latitude field (in the settings)'],
    [/or give --conductivity-unit mS\/cm or S\/m/g, 'or choose the conductivity unit in the settings'],
    [/\(--cast\)/g, '(casts by column)'],
    [/see nerlo-calc table --help for its form/g, 'a header is one line of cells naming the columns, quoted where a cell holds the delimiter'],
];

function inPageTerms(message) {
    return pageTerms.reduce((text, [pattern, replacement]) => text.replace(pattern, replacement), message);
}

// ---- Names and units ----

// A unit in the catalogue's notation ("kg m-3", "degC", "1") as it is printed: kg m⁻³, °C, nothing.
const superscripts = { '-': '⁻', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹' };
function unitText(unit) {
    if (!unit || unit === '1') {
        return '';
    }
    return unit
        .split(' ')
        .map((part) => part.replace(/^deg([CF])/, '°$1').replace(/(-?\d+)$/, (power) => [...power].map((c) => superscripts[c]).join('')))
        .join(' ');
}

// What a column of a result holds, for its axis and its header: { name, unit } from the catalogue's
// English column (a property or a quantity of the cast) or its inputs' table, or null for another column.
function columnMeaning(result, column) {
    const header = result.store.header[column];
    const { properties, columns, inputs } = state.catalogue;
    const computedFrom = result.store.header.length - result.chosen.length;
    if (column >= computedFrom) {
        const entry = properties.find((p) => p.name === header) ?? columns.find((c) => c.name === header);
        if (entry) {
            const conductivityUnit = entry.name === 'conductivity' ? state.settings.get('conductivity-unit') ?? '' : '';
            return { name: entry.englishName, unit: entry.siUnit ? unitText(entry.siUnit) : conductivityUnit };
        }
    }
    const meaning = result.meanings[column];
    if (meaning) {
        const input = inputs[meaning.input];
        const details = [meaning.scale, meaning.sensor > 0 ? 'secondary sensor' : ''].filter(Boolean).join(', ');
        return { name: `${input.name}${details ? ` (${details})` : ''}`, unit: meaning.unit ?? input.unit };
    }
    return null;
}

function meaningText(meaning) {
    return meaning ? `${meaning.name}${meaning.unit ? `, ${meaning.unit}` : ''}` : '';
}

// An axis's titles, the longest first: the column's name, what it is and its unit; what it is and its
// unit; its name and unit (for a narrow plot).
function axisLabel(result, column) {
    const header = result.store.header[column];
    const meaning = columnMeaning(result, column);
    if (!meaning) {
        return [header];
    }
    const unit = meaning.unit ? `, ${meaning.unit}` : '';
    const full = meaning.name.startsWith(header) ? meaningText(meaning) : `${header}: ${meaningText(meaning)}`;
    return [full, meaningText(meaning), `${header}${unit}`];
}

// ---- Choosing columns and settings ----

function tickBox(container, name, label, description) {
    const box = document.createElement('label');
    box.className = 'cast-choice';
    box.title = description;
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.dataset.property = name;
    input.checked = state.chosen.includes(name);
    input.addEventListener('change', () => {
        state.chosen = state.chosen.filter((chosen) => chosen !== name);
        if (input.checked) {
            state.chosen.push(name);
        }
        saveState();
    });
    // The meaning in words, read with the name by screen readers and shown on a wide screen.
    const meaning = Object.assign(document.createElement('span'), { className: 'cast-choice-meaning', textContent: description });
    box.append(input, ' ', Object.assign(document.createElement('span'), { textContent: label }), meaning);
    container.append(box);
}

function settingSelect(container, name, label, words, defaultText) {
    const field = document.createElement('label');
    field.className = 'cast-setting';
    const select = document.createElement('select');
    select.dataset.option = name;
    select.append(new Option(defaultText, ''));
    for (const word of words) {
        select.append(new Option(word, word));
    }
    select.value = state.settings.get(name) ?? '';
    select.addEventListener('change', () => {
        setSetting(name, select.value);
    });
    field.append(label, ' ', select);
    container.append(field);
}

function settingField(container, name, label, attributes) {
    const field = document.createElement('label');
    field.className = 'cast-setting';
    const input = document.createElement('input');
    input.type = 'text';
    input.inputMode = 'decimal';
    input.autocomplete = 'off';
    input.size = 8;
    Object.assign(input.dataset, attributes);
    input.value = state.settings.get(name) ?? '';
    input.addEventListener('change', () => {
        setSetting(name, input.value.trim());
    });
    field.append(label, ' ', input);
    container.append(field);
    return field;
}

// A step of a raw cast's processing that is on or off (nerlo-calc's --downcast, --loop-edit): ticked, its
// setting is "1".
function settingCheckbox(container, name, label) {
    const field = document.createElement('label');
    field.className = 'cast-setting';
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.dataset.role = name;
    box.checked = state.settings.get(name) === '1';
    box.addEventListener('change', () => {
        setSetting(name, box.checked ? '1' : '');
    });
    field.append(box, ' ', label);
    container.append(field);
    return field;
}

// The column that tells the casts apart: a new cast wherever its value changes. The plots draw each cast
// in a colour of its own; nerlo-calc takes it as --cast for the profile columns.
function castSelect(container) {
    const field = document.createElement('label');
    field.className = 'cast-setting';
    const select = document.createElement('select');
    select.dataset.option = 'cast';
    field.append('casts by column', ' ', select);
    container.append(field);
    fillCastSelect([]);
    select.addEventListener('change', () => {
        setSetting('cast', select.value);
        splitCasts();
        drawPlots();
    });
}

function fillCastSelect(header) {
    const select = $('select[data-option="cast"]');
    const wanted = state.settings.get('cast') ?? '';
    const names = header.includes(wanted) || wanted === '' ? header : [wanted, ...header];
    select.replaceChildren(new Option('one cast', ''), ...names.map((name) => new Option(name, name)));
    select.value = wanted;
}

function setSetting(name, value) {
    if (value === '') {
        state.settings.delete(name);
    } else {
        state.settings.set(name, value);
    }
    saveState();
}

function buildChoices() {
    const { properties, columns, methods, options } = state.catalogue;
    const castBox = $('[data-role="cast-columns"]');
    for (const column of columns) {
        tickBox(castBox, column.name, column.label, `${column.englishName}${column.siUnit && column.siUnit !== '1' ? `, ${unitText(column.siUnit)}` : ''}`);
    }
    castBox.hidden = columns.length === 0;
    const propertyBox = $('[data-role="property-columns"]');
    for (const property of properties) {
        tickBox(propertyBox, property.name, property.name, `${property.englishName}${property.siUnit !== '1' ? `, ${unitText(property.siUnit)}` : ''}`);
    }
    const settings = $('[data-role="settings"]');
    for (const method of methods) {
        settingSelect(settings, method.name, method.name, method.words, 'default');
    }
    castSelect(settings);
    for (const option of options.filter(({ name }) => name !== 'cast')) {
        if (option.words) {
            settingSelect(settings, option.name, option.label, option.words, option.defaultText ?? 'default');
        } else if (option.flag) {
            settingCheckbox(settings, option.name, option.label);
        } else {
            const role = option.name === 'latitude' ? 'latitude' : option.role;
            const attributes = role ? { role } : { option: option.name };
            const field = settingField(settings, option.name, option.label, attributes);
            field.dataset.setting = option.name;
        }
    }
}

// ---- The address keeps the choice ----

const plotChoices = ['profile-x', 'profile-y', 'ts-x', 'ts-y'];

function saveState() {
    const parameters = new URLSearchParams();
    if (state.chosen.length > 0) {
        parameters.set('columns', state.chosen.join(','));
    }
    for (const [name, value] of state.settings) {
        parameters.set(name, value);
    }
    for (const role of plotChoices) {
        const value = $(`[data-role="${role}"]`).dataset.wanted;
        if (value) {
            parameters.set(role, value);
        }
    }
    const fragment = parameters.toString();
    history.replaceState(null, '', fragment ? `#${fragment}` : location.pathname + location.search);
}

function loadState() {
    const parameters = new URLSearchParams(location.hash.slice(1));
    const known = new Set([...state.catalogue.properties, ...state.catalogue.columns].map((entry) => entry.name));
    state.chosen = (parameters.get('columns') ?? '').split(',').filter((name) => known.has(name));
    const settingNames = new Set(['cast', ...state.catalogue.methods, ...state.catalogue.options].map((entry) => entry.name ?? entry));
    for (const [name, value] of parameters) {
        if (settingNames.has(name)) {
            state.settings.set(name, value);
        }
    }
    for (const role of plotChoices) {
        const value = parameters.get(role);
        if (value) {
            $(`[data-role="${role}"]`).dataset.wanted = value;
        }
    }
}

// ---- Opening files ----

async function headText(blob) {
    return new TextDecoder().decode(await blob.slice(0, 65536).arrayBuffer());
}

// The header's cells of a CSV file, or the variable codes of a .cnv's "# name" lines.
function headerCells(head) {
    const codes = [...head.matchAll(/^#\s*name\s+\d+\s*=\s*([^:\s]+)/gm)].map((match) => match[1]);
    if (codes.length > 0) {
        return codes;
    }
    return parseTable(head.split(/\r?\n/, 1)[0] + '\n', delimiterCharacter()).header.map((cell) => cell.trim());
}

async function openFiles(files) {
    $('[data-command="compute"]').disabled = true;
    $('[data-command="download-csv"]').disabled = true;
    state.files = files.map((file) => ({ name: file.name, blob: file }));
    state.results = [];
    const names = state.files.map(({ name, blob }) => `${name} (${blob.size.toLocaleString('en')} bytes)`);
    $('[data-role="file-name"]').textContent = names.join(', ');
    const heads = await Promise.all(state.files.map(({ blob }) => headText(blob)));
    const latitude = $('[data-role="latitude"]');
    if (latitude) {
        // A .cnv's NMEA latitude or a lat column gives the latitude; the field is for files without one.
        const fileHasLatitude = (head) => /^\*\s*NMEA Latitude/im.test(head) || /^#\s*lat(itude)?\s*=/im.test(head) ||
            /(^|[,;\t])\s*"?lat(itude)?"?\s*([,;\t]|$)/im.test(head.split(/\r?\n/, 1)[0]);
        latitude.closest('label').hidden = heads.every(fileHasLatitude);
    }
    fillCastSelect(headerCells(heads[0] ?? ''));
    state.files.forEach((file, i) => {
        file.header = castHeader(heads[i]);
    });
    showStations();
    $('[data-command="compute"]').disabled = false;
    enableSvpDownloads(true);
    setStatus(`${state.files.length === 1 ? `${state.files[0].name} opened` : `${state.files.length} files opened`}: choose the columns and press Compute.`);
}

// The casts opened, each with what its header says of it: a row each in the list of casts.
function showStations() {
    const section = $('[data-role="stations"]');
    const body = $('tbody', section);
    const known = state.files.some(({ header }) => Object.values(header).some(Boolean));
    section.hidden = state.files.length === 0 || (!known && state.files.length < 2);
    body.replaceChildren(...state.files.map(({ name, header }, i) => {
        const row = document.createElement('tr');
        const result = state.results[i];
        const cells = [name, header.station, header.position, header.time, header.instrument,
            result ? result.store.rows.toLocaleString('en') : ''];
        cells.forEach((text, column) => {
            const cell = document.createElement(column === 0 ? 'th' : 'td');
            if (column === 0) {
                cell.scope = 'row';
                const swatch = Object.assign(document.createElement('span'), { className: 'cast-swatch' });
                swatch.style.background = state.results.length > 1 && !state.settings.get('cast') ? castColour(i) : 'transparent';
                cell.append(swatch);
            }
            cell.append(text || '—');
            row.append(cell);
        });
        return row;
    }));
}

// ---- Sound-velocity profiles ----

// A button per format of nerlo-calc svp; each writes the opened files' profiles (their 1 dbar loop-edited
// downcasts, with the page's settings: Chen and Millero's sound speed unless another is chosen).
function fillSvpDownloads() {
    const group = $('[data-role="svp-downloads"]');
    for (const { name, extension, description } of state.catalogue.svpFormats) {
        const button = Object.assign(document.createElement('button'), {
            type: 'button', className: 'cast-button', textContent: extension, title: description, disabled: true,
        });
        button.dataset.command = 'download-svp';
        button.dataset.format = name;
        button.addEventListener('click', () => downloadSvp(name, extension));
        group.append(button);
    }
}

function enableSvpDownloads(on) {
    for (const button of document.querySelectorAll('[data-command="download-svp"]')) {
        button.disabled = !on;
    }
}

async function downloadSvp(format, extension) {
    const settings = runSettings();
    if (!state.settings.has('sound-speed')) {
        settings.push(['sound-speed', 'chen-millero']);
    }
    for (const { name, blob } of state.files) {
        setStatus(`Writing the ${extension} profile of ${name}…`);
        const bytes = await blob.arrayBuffer();
        const run = await engine.svp({ bytes, name, settings, format })
            .catch((error) => ({ type: 'error', messages: String(error.message ?? error), files: [] }));
        const base = name.replace(/\.[^.]*$/, '');
        for (const file of run.files) {
            saveBytes(file.bytes, `${base}${file.suffix}${extension}`, 'application/octet-stream');
        }
        const messages = run.messages.split('\n').filter((line) => line !== '').map(inPageTerms);
        setStatus(run.files.length > 0
            ? `${name}: the ${extension} profile is downloaded${messages.length ? ` (${messages.join(' ')})` : '.'}`
            : `${name}: no ${extension} profile: ${messages.join(' ') || 'nerlo-calc svp wrote none'}`);
    }
    document.body.dataset.svpDownloads = String(Number(document.body.dataset.svpDownloads ?? 0) + 1);
}

// ---- Computing ----

function showProgress(fraction, text) {
    const bar = $('[data-role="progress"]');
    bar.hidden = fraction === null;
    if (fraction !== null) {
        const percent = Math.round(100 * fraction);
        bar.setAttribute('aria-valuenow', String(percent));
        bar.setAttribute('aria-valuetext', text);
        $('[data-role="progress-fill"]', bar).style.width = `${percent}%`;
    }
}

function running(on) {
    state.running = on;
    $('[data-command="cancel"]').hidden = !on;
    $('[data-command="compute"]').disabled = on || state.files.length === 0;
    if (!on) {
        showProgress(null);
    }
}

// The rows of a file of size bytes whose first bytes are head, at their mean line length.
function estimatedRows(size, head) {
    const lines = head.split('\n').length - 1;
    return lines > 1 ? Math.round((size * lines) / head.length) : 0;
}

// 10,000,000 rather than 9,874,211: two figures.
function roundedRows(rows) {
    const step = 10 ** Math.max(0, Math.floor(Math.log10(rows)) - 1);
    return (Math.round(rows / step) * step).toLocaleString('en');
}

// Tells the page's watchers (its tests, the benchmark) that a run has ended, its plots drawn.
function finished() {
    document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
}

async function compute() {
    if (state.files.length === 0 || state.running) {
        return;
    }
    await computeFiles();
    finished();
}

// The settings nerlo-calc takes, as the page holds them.
function runSettings() {
    const taken = new Set([...state.catalogue.methods, ...state.catalogue.options].map((entry) => entry.name));
    return [...state.settings].filter(([name]) => {
        // The latitude field is hidden where the file gives its own.
        return taken.has(name) && (name !== 'latitude' || !$('[data-role="latitude"]')?.closest('label').hidden);
    });
}

async function computeFiles() {
    const started = performance.now();
    const settings = runSettings();
    const columns = [...state.chosen];
    running(true);
    // The last run's table and plots go before the next is read: two big tables need not fit at once.
    state.results = [];
    tableView.show(null);
    await drawPlots();
    const results = [];
    const allBytes = state.files.reduce((sum, { blob }) => sum + blob.size, 0);
    let bytesBefore = 0;
    for (const { name, blob } of state.files) {
        // A file far longer than the limit is said at once, from the length of its first lines.
        const estimate = estimatedRows(blob.size, await headText(blob));
        if (estimate > 1.5 * rowLimit) {
            running(false);
            setStatus(`${name} has about ${roundedRows(estimate)} rows, more than ${rowLimit.toLocaleString('en')}, the most this page ` +
                'computes (the table must fit in the memory of one browser tab): nerlo-calc table computes it whole.');
            return;
        }
        setStatus(`Computing ${name}…`);
        showProgress(bytesBefore / Math.max(1, allBytes), `${name}: starting`);
        const bytes = await blob.arrayBuffer();
        const run = await engine.run({ bytes, name, columns, settings, delimiter: delimiterCharacter(), rowLimit },
            ({ bytesDone, rows }) => {
                const fraction = (bytesBefore + bytesDone) / Math.max(1, allBytes);
                const rowText = rows === null ? 'reading the table' : `${rows.toLocaleString('en')} rows`;
                showProgress(fraction, `${name}: ${rowText}`);
                setStatus(`Computing ${name}: ${rowText}…`);
            }).catch((error) => ({ type: 'error', message: String(error.message ?? error) }));
        bytesBefore += blob.size;
        if (run.type === 'cancelled') {
            running(false);
            setStatus('Stopped: nothing was computed. Press Compute to start again.');
            return;
        }
        if (run.type === 'limit') {
            running(false);
            setStatus(`${name} has more than ${rowLimit.toLocaleString('en')} rows, the most this page computes ` +
                '(the table must fit in the memory of one browser tab): nerlo-calc table computes it whole.');
            return;
        }
        if (run.type === 'error') {
            running(false);
            setStatus(`${name} could not be computed: ${run.message}`);
            return;
        }
        document.body.dataset.runMs = (performance.now() - started).toFixed(1);
        document.body.dataset.tableMs = run.tableMs.toFixed(1);
        document.body.dataset.indexMs = run.indexMs.toFixed(1);
        await nextTask();
        const store = new TableStore(run);
        const computed = store.columns.slice(store.header.length - columns.length);
        const result = {
            name, status: run.status, messages: run.messages.split('\n').filter((line) => line !== '').map(inPageTerms), store,
            meanings: run.meanings, chosen: columns, mask: run.rows > 0 ? computedRows(store.rows, computed) : new Uint8Array(0),
        };
        // A raw cast's profile is drawn over its raw scans, faint: the same columns without the processing.
        if (settings.some(([setting]) => processingSettings.includes(setting))) {
            const rawSettings = settings.filter(([setting]) => !processingSettings.includes(setting));
            // (The bytes went to the worker with the first run.)
            const raw = await engine.run({ bytes: await blob.arrayBuffer(), name, columns, settings: rawSettings,
                delimiter: delimiterCharacter(), rowLimit }, () => {}).catch(() => null);
            if (raw?.type === 'done') {
                const rawStore = new TableStore(raw);
                const rawComputed = rawStore.columns.slice(rawStore.header.length - columns.length);
                result.raw = { store: rawStore, mask: raw.rows > 0 ? computedRows(rawStore.rows, rawComputed) : new Uint8Array(0) };
            }
        }
        results.push(result);
    }
    running(false);
    state.results = results;
    state.shown = 0;
    await showResults();
    document.body.dataset.computeMs = (performance.now() - started).toFixed(1);
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve));

async function showResults() {
    const results = state.results;
    const messages = results.flatMap((result) => result.messages);
    const several = results.length > 1;
    const summary = (result) => {
        const rows = result.store.rows;
        const rowText = `${rows.toLocaleString('en')} ${rows === 1 ? 'row' : 'rows'}`;
        const own = result.messages;
        if (own.length === 0) {
            return rowText;
        }
        if (result.store.bytes.length === 0) {
            return own.join(' ');
        }
        const more = own.length > 1 ? ` (and ${own.length - 1} more message${own.length > 2 ? 's' : ''})` : '';
        return `${rowText}; ${own[0]}${more}`;
    };
    setStatus(several ? results.map((result) => `${result.name}: ${summary(result)}`).join('. ') : summary(results[0]));
    const box = $('[data-role="messages-box"]');
    box.hidden = messages.length === 0;
    $('[data-role="messages-summary"]').textContent = `Messages (${messages.length})`;
    $('[data-role="messages"]').textContent = messages.join('\n');
    fillTableChoice();
    showTable();
    showStations();
    splitCasts();
    fillPlotChoices();
    // A task each, so that the page answers between them.
    await nextTask();
    drawProfilePlot();
    await nextTask();
    await drawTsPlot();
}

function fillTableChoice() {
    const field = $('[data-role="table-choice"]');
    const select = $('select', field);
    field.hidden = state.results.length < 2;
    select.replaceChildren(...state.results.map((result, i) => new Option(result.name, String(i))));
    select.value = String(state.shown);
}

function showTable() {
    const result = state.results[state.shown];
    $('[data-command="download-csv"]').disabled = !result || result.store.bytes.length === 0;
    tableView.describeColumn = (column) => meaningText(columnMeaning(result, column));
    tableView.show(result && result.store.rows >= 0 && result.store.header.length > 0 ? result.store : null);
    const go = $('[data-role="go-to-row"]');
    go.max = String(Math.max(1, result?.store.rows ?? 1));
    $('[data-role="row-count"]').textContent = result ? `of ${result.store.rows.toLocaleString('en')}` : '';
}

// The table's first page for print: its header and first rows, a plain table (the view draws only the
// rows in sight).
const printedRows = 45;

function preparePrint() {
    const section = $('.cast-table');
    section.querySelector('.cast-print-table')?.remove();
    const result = state.results[state.shown];
    if (!result || result.store.header.length === 0) {
        return;
    }
    const { store } = result;
    const table = Object.assign(document.createElement('table'), { className: 'cast-print-table' });
    const head = table.createTHead().insertRow();
    store.header.forEach((name, column) => {
        const cell = document.createElement('th');
        const meaning = meaningText(columnMeaning(result, column));
        cell.append(name);
        if (meaning) {
            cell.append(document.createElement('br'), meaning);
        }
        head.append(cell);
    });
    const body = table.createTBody();
    const shown = Math.min(printedRows, store.rows);
    for (let row = 0; row < shown; ++row) {
        const line = body.insertRow();
        for (const text of store.cells(row)) {
            line.insertCell().textContent = text;
        }
    }
    table.createCaption().textContent = `${result.name}: rows 1 to ${shown} of ${store.rows.toLocaleString('en')}` +
        (shown < store.rows ? '; the whole table is the page\'s CSV download.' : '.');
    section.append(table);
}

// ---- Plots ----

// Each result's casts: where the cast column's value changes (as nerlo-calc's --cast), one a file else.
function splitCasts() {
    const castColumn = state.settings.get('cast');
    for (const result of state.results) {
        const column = castColumn ? result.store.header.indexOf(castColumn) : -1;
        const rows = result.store.rows;
        result.casts = [];
        if (column < 0) {
            result.casts.push({ start: 0, end: rows, name: result.name });
            continue;
        }
        const values = result.store.columns[column];
        const casts = new Float64Array(rows);
        let names = [];
        if (values) {
            casts.set(values);
            for (const [start, end] of castRanges(casts)) {
                names.push([start, end, result.store.cell(start, column)]);
            }
        } else {
            // A column of words: a new cast where the word changes.
            let cast = 0;
            let previous = null;
            for (let row = 0; row < rows; ++row) {
                const word = result.store.cell(row, column);
                if (previous !== null && word !== previous) {
                    ++cast;
                }
                previous = word;
                casts[row] = cast;
            }
            names = castRanges(casts).map(([start, end]) => [start, end, result.store.cell(start, column)]);
        }
        for (const [start, end, name] of names) {
            result.casts.push({ start, end, name: state.results.length > 1 ? `${result.name}: ${name}` : name });
        }
    }
}

// The columns of the first result that every plot can take: numbers, by header name.
function numericNames() {
    const store = state.results[0]?.store;
    return store ? store.header.filter((_, i) => store.columns[i] !== null) : [];
}

function roleOf(result, name) {
    const meaning = result.meanings[result.store.header.indexOf(name)];
    return meaning ? inputNames[meaning.input] : null;
}

// The column of each input the table command used: of a .cnv the primary sensor's (the lowest sensor
// number), of a table the first; a computed salinity, pressure or depth where the file has none.
function inputColumn(result, input) {
    let best = -1;
    result.meanings.forEach((meaning, column) => {
        if (meaning && inputNames[meaning.input] === input && column < result.store.header.length - result.chosen.length &&
            (best < 0 || meaning.sensor < result.meanings[best].sensor)) {
            best = column;
        }
    });
    if (best < 0) {
        best = result.store.header.indexOf(input);
    }
    return best >= 0 && result.store.columns[best] ? result.store.header[best] : null;
}

function fillPlotChoices() {
    const result = state.results[0];
    interactions.profile.reset();
    interactions.ts.reset();
    const numeric = numericNames();
    const fill = (role, names, preferred) => {
        const select = $(`[data-role="${role}"]`);
        const wanted = select.dataset.wanted;
        select.replaceChildren(...names.map((name) => new Option(name, name)));
        select.value = names.includes(wanted) ? wanted : preferred ?? names[0] ?? '';
    };
    if (!result) {
        plotChoices.forEach((role) => fill(role, []));
        return;
    }
    const vertical = numeric.filter((name) => ['pressure', 'depth'].includes(roleOf(result, name)) || ['pressure', 'depth'].includes(name));
    fill('profile-y', vertical, inputColumn(result, 'pressure') ?? vertical[0]);
    const across = numeric.filter((name) => !vertical.includes(name));
    fill('profile-x', across, state.chosen.find((name) => across.includes(name)));
    const potential = numeric.includes('potential-temperature') ? 'potential-temperature' : null;
    fill('ts-x', numeric, inputColumn(result, 'salinity') ?? (numeric.includes('salinity') ? 'salinity' : undefined));
    fill('ts-y', numeric, potential ?? inputColumn(result, 'temperature'));
}

// The column of a result that a plot draws for a column of the first result: the one of the same name,
// else the file's column of the same input (prDM in one file, P in another).
function columnFor(result, name) {
    const column = result.store.header.indexOf(name);
    if (column >= 0 || result === state.results[0]) {
        return column;
    }
    const role = roleOf(state.results[0], name);
    const own = role ? inputColumn(result, role) : null;
    return own ? result.store.header.indexOf(own) : -1;
}

// The settings of a raw cast's processing (nerlo-calc's --downcast, --loop-edit, --bin).
const processingSettings = ['downcast', 'loop-edit', 'bin'];

// The raw scans under each processed result's profile: one faint line of each file's whole cast.
function rawSeries(xName, yName) {
    const series = [];
    for (const result of state.results) {
        if (!result.raw) {
            continue;
        }
        const { store, mask } = result.raw;
        const x = store.columns[store.header.indexOf(xName)];
        const y = store.columns[store.header.indexOf(yName)];
        if (x && y) {
            series.push({ x, y, mask, start: 0, end: store.rows, store });
        }
    }
    return series;
}

// The lines of a plot: each cast of each result, with the values of the two columns named.
function plotSeries(xName, yName) {
    const series = [];
    const names = [];
    for (const result of state.results) {
        const { store } = result;
        const x = store.columns[columnFor(result, xName)];
        const y = store.columns[columnFor(result, yName)];
        if (!x || !y) {
            continue;
        }
        for (const cast of result.casts) {
            series.push({ x, y, mask: result.mask, start: cast.start, end: cast.end, store });
            names.push(cast.name);
        }
    }
    return { series, names };
}

// What each plot draws: its series, their names and the two columns, for the readout.
const plotted = { profile: null, ts: null };
let drawing = 0;

function note(container, text) {
    container.replaceChildren(Object.assign(document.createElement('p'), { textContent: text }));
}

function drawProfilePlot() {
    const profile = $('[data-plot="profile"]');
    const result = state.results[0];
    const xName = $('[data-role="profile-x"]').value;
    const yName = $('[data-role="profile-y"]').value;
    plotted.profile = null;
    if (!xName || !yName) {
        note(profile, 'The table needs a pressure or depth column and a computed column to plot.');
        interactions.profile.drawn(null);
        return;
    }
    const { series, names } = plotSeries(xName, yName);
    const x = result.store.header.indexOf(xName);
    const y = result.store.header.indexOf(yName);
    plotted.profile = { series, names, xName, yName };
    interactions.profile.drawn(drawProfile(profile, {
        series, names, xLabel: axisLabel(result, x), yLabel: axisLabel(result, y), zoom: interactions.profile.zoom ?? {},
        faint: rawSeries(xName, yName),
    }));
}

async function drawTsPlot() {
    const ts = $('[data-plot="ts"]');
    const result = state.results[0];
    const token = ++drawing;
    const sName = $('[data-role="ts-x"]').value;
    const tName = $('[data-role="ts-y"]').value;
    plotted.ts = null;
    if (!sName || !tName) {
        note(ts, 'The T–S diagram needs temperature and salinity columns.');
        interactions.ts.drawn(null);
        return;
    }
    const { series, names } = plotSeries(sName, tName);
    const s = result.store.header.indexOf(sName);
    const t = result.store.header.indexOf(tName);
    const data = { series, names, sLabel: axisLabel(result, s), tLabel: axisLabel(result, t), zoom: interactions.ts.zoom ?? {} };
    // σθ isopycnals where the axes are a salinity and a temperature, from the worker's grid.
    const isSalinity = roleOf(result, sName) === 'salinity' || sName === 'salinity';
    const isTemperature = roleOf(result, tName) === 'temperature' || tName === 'potential-temperature';
    let grid = null;
    if (isSalinity && isTemperature) {
        const { sDomain, tDomain } = tsDomains(ts, data);
        const { sRange, tRange } = isopycnalGridRanges(sDomain, tDomain, isopycnalCells);
        const scale = state.settings.get('temperature-scale');
        const answer = await engine.grid({ sRange, tRange, size: isopycnalCells, scale }).catch(() => null);
        if (token !== drawing) {
            return;
        }
        grid = answer && { sRange, tRange, sigma: answer.sigma, freezing: answer.freezing };
    }
    plotted.ts = { series, names, xName: sName, yName: tName };
    interactions.ts.drawn(drawTsDiagram(ts, { ...data, grid }));
}

async function drawPlots() {
    const result = state.results[0];
    if (!result || result.store.rows === 0) {
        ++drawing;
        for (const plot of ['profile', 'ts']) {
            $(`[data-plot="${plot}"]`).replaceChildren();
            interactions[plot].drawn(null);
            plotted[plot] = null;
        }
        return;
    }
    drawProfilePlot();
    await drawTsPlot();
}

// The readout of a drawn point: its cast, its row and the two values with their units.
function readoutText(plot, cast, row) {
    const { series, names, xName, yName } = plotted[plot];
    const { store } = series[cast];
    const cells = store.cells(row);
    const result = state.results.find((candidate) => candidate.store === store);
    const value = (wanted) => {
        const column = columnFor(result, wanted);
        const name = store.header[column];
        const unit = columnMeaning(result, column)?.unit;
        return `${name} ${cells[column]}${unit ? ` ${unit}` : ''}`;
    };
    const castName = names.length > 1 ? `${names[cast]}, ` : '';
    return `${castName}row ${(row + 1).toLocaleString('en')}: ${value(yName)}, ${value(xName)}`;
}

// ---- Start ----

const tableView = new TableView($('[data-role="table"]'));
const interactions = {
    profile: new PlotInteraction($('[data-plot="profile"]'), {
        describe: (cast, row) => readoutText('profile', cast, row), redraw: () => drawProfilePlot(),
    }),
    ts: new PlotInteraction($('[data-plot="ts"]'), {
        describe: (cast, row) => readoutText('ts', cast, row), redraw: () => drawTsPlot(),
    }),
};

function baseName() {
    return (state.results[state.shown]?.name ?? state.files[0]?.name ?? 'cast').replace(/\.[^.]*$/, '');
}

function wire() {
    $('#cast-file').addEventListener('change', (event) => {
        const files = [...event.target.files];
        if (files.length > 0) {
            openFiles(files);
        }
    });
    const drop = document.body;
    drop.addEventListener('dragover', (event) => {
        event.preventDefault();
        document.body.classList.add('cast-dragging');
    });
    drop.addEventListener('dragleave', (event) => {
        if (event.relatedTarget === null) {
            document.body.classList.remove('cast-dragging');
        }
    });
    drop.addEventListener('drop', (event) => {
        event.preventDefault();
        document.body.classList.remove('cast-dragging');
        const files = [...event.dataTransfer.files];
        if (files.length > 0) {
            openFiles(files).then(compute);
        }
    });
    $('[data-command="use-pasted"]').addEventListener('click', () => {
        const text = $('#cast-pasted').value.replace(/\r?\n?$/, '\n');
        openFiles([new File([text], 'pasted.csv', { type: 'text/csv' })]).then(compute);
    });
    $('[data-command="compute"]').addEventListener('click', compute);
    $('[data-command="cancel"]').addEventListener('click', () => engine.cancel());
    fillSvpDownloads();
    $('[data-command="download-csv"]').addEventListener('click', () => {
        const result = state.results[state.shown];
        if (result) {
            saveBytes(result.store.bytes, `${baseName()}-nerlo.csv`, 'text/csv');
        }
    });
    $('[data-role="table-choice"] select').addEventListener('change', (event) => {
        state.shown = Number(event.target.value);
        showTable();
    });
    const go = $('[data-role="go-to-row"]');
    go.addEventListener('change', () => {
        const row = Math.round(Number(go.value));
        if (Number.isFinite(row) && row >= 1) {
            tableView.goTo(row - 1);
        }
    });
    for (const role of plotChoices) {
        $(`[data-role="${role}"]`).addEventListener('change', (event) => {
            event.target.dataset.wanted = event.target.value;
            saveState();
            interactions[role.startsWith('ts') ? 'ts' : 'profile'].reset();
            drawPlots();
        });
    }
    for (const plot of ['profile', 'ts']) {
        $(`[data-command="download-${plot}-png"]`).addEventListener('click', () => {
            savePng($(`[data-plot="${plot}"] svg`), `${baseName()}-${plot}.png`);
        });
        $(`[data-command="download-${plot}-svg"]`).addEventListener('click', () => {
            saveSvg($(`[data-plot="${plot}"] svg`), `${baseName()}-${plot}.svg`);
        });
    }
    matchMedia('(prefers-color-scheme: dark)').addEventListener('change', drawPlots);
    addEventListener('beforeprint', preparePrint);
    let width = innerWidth;
    addEventListener('resize', () => {
        if (innerWidth !== width) {
            width = innerWidth;
            drawPlots();
        }
    });
}

engine.ready.then((catalogue) => {
    state.catalogue = catalogue;
    loadState();
    buildChoices();
    wire();
    document.body.dataset.ready = 'true';
});
