// The cast page: a CSV or Sea-Bird .cnv profile opened (or dropped, or pasted), nerlo-calc's table command
// run on it inside the page (nerlo_cast.js, the same code as the command line, so the same bytes), the
// result shown as a table, a profile plot and a T–S diagram, and downloaded as CSV, PNG and SVG. Nothing
// leaves the machine; the chosen columns and settings are kept in the address's fragment.
import { parseTable, numericColumn } from './table_text.js';
import { drawProfile, drawTsDiagram } from './plots.js';
import { TableView } from './table_view.js';
import { savePng, saveSvg, saveBytes } from './downloads.js';

const $ = (selector, root = document) => root.querySelector(selector);

// The page's state: what is opened, what is chosen, what the last run gave.
const state = {
    module: null,
    catalogue: null,
    file: null, // { name, bytes }
    chosen: [], // column names in the order they were ticked
    settings: new Map(), // option name -> value, as nerlo-calc's --name value
    result: null, // { bytes, table, messages, status }
};

// Names a CSV header (or a .cnv's variable codes) gives the inputs, for the plots; as nerlo-calc reads them.
const inputAliases = {
    pressure: /^(p|pressure|pr[ds]m)$/i,
    depth: /^(depth|z|dep[sf]m)$/i,
    temperature: /^(t|temperature|t[01][69][08]c)$/i,
    salinity: /^(s|sp|salinity|sal0[01])$/i,
};

function columnRole(name) {
    const bare = name.replace(/\s*[[(].*$/, '').trim();
    for (const [role, pattern] of Object.entries(inputAliases)) {
        if (pattern.test(bare)) {
            return role;
        }
    }
    return null;
}

function setStatus(text) {
    $('[data-role="status"]').textContent = text;
}

// ---- The module ----

function callModule(name, types, args) {
    return state.module.ccall(name, 'number', types, args);
}

function runTable(inputBytes, fileName, columns, settings) {
    const fs = state.module.FS;
    const inputPath = '/work/' + (fileName.replace(/[^A-Za-z0-9._-]/g, '_') || 'input');
    fs.writeFile(inputPath, inputBytes);
    callModule('castReset', [], []);
    for (const column of columns) {
        if (!callModule('castAddColumn', ['string'], [column])) {
            throw new Error(`nerlo-calc has no column ${column}`);
        }
    }
    for (const [name, value] of settings) {
        if (!callModule('castSetOption', ['string', 'string'], [name, value])) {
            throw new Error(`nerlo-calc does not take --${name} ${value}`);
        }
    }
    const status = callModule('castRun', ['string', 'string', 'string', 'string'],
        [inputPath, fileName, '/work/output', '/work/messages']);
    const bytes = fs.readFile('/work/output');
    const messages = new TextDecoder().decode(fs.readFile('/work/messages'));
    fs.unlink(inputPath);
    return { status, bytes, messages };
}

// ---- Choosing columns and settings ----

function tickBox(container, name, label, title) {
    const box = document.createElement('label');
    box.className = 'cast-choice';
    if (title) {
        box.title = title;
    }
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
    box.append(input, ' ', label);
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
        tickBox(castBox, column.name, column.label, column.description);
    }
    castBox.hidden = columns.length === 0;
    const propertyBox = $('[data-role="property-columns"]');
    for (const property of properties) {
        tickBox(propertyBox, property.name, property.name, `${property.englishName}, ${property.siUnit}`);
    }
    const settings = $('[data-role="settings"]');
    for (const method of methods) {
        settingSelect(settings, method.name, method.name, method.words, 'default');
    }
    castSelect(settings);
    for (const option of options.filter(({ name }) => name !== 'cast')) {
        if (option.words) {
            settingSelect(settings, option.name, option.label, option.words, option.defaultText ?? 'default');
        } else {
            const attributes = option.name === 'latitude' ? { role: 'latitude' } : { option: option.name };
            const field = settingField(settings, option.name, option.label, attributes);
            field.dataset.setting = option.name;
        }
    }
}

// ---- The address keeps the choice ----

function saveState() {
    const parameters = new URLSearchParams();
    if (state.chosen.length > 0) {
        parameters.set('columns', state.chosen.join(','));
    }
    for (const [name, value] of state.settings) {
        parameters.set(name, value);
    }
    for (const role of ['profile-x', 'profile-y']) {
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
    for (const role of ['profile-x', 'profile-y']) {
        const value = parameters.get(role);
        if (value) {
            $(`[data-role="${role}"]`).dataset.wanted = value;
        }
    }
}

// ---- Opening a file ----

function openBytes(name, bytes) {
    state.file = { name, bytes };
    state.result = null;
    $('[data-role="file-name"]').textContent = `${name} (${bytes.length.toLocaleString('en')} bytes)`;
    $('[data-command="compute"]').disabled = false;
    $('[data-command="download-csv"]').disabled = true;
    const latitude = $('[data-role="latitude"]');
    if (latitude) {
        // A .cnv's NMEA latitude or a lat column gives the latitude; the field is for files without one.
        const head = new TextDecoder().decode(bytes.subarray(0, 65536));
        const fileHasLatitude = /^\*\s*NMEA Latitude/im.test(head) || /^#\s*lat(itude)?\s*=/im.test(head) ||
            /(^|[,;\t])\s*"?lat(itude)?"?\s*([,;\t]|$)/im.test(head.split(/\r?\n/, 1)[0]);
        latitude.closest('label').hidden = fileHasLatitude;
    }
    fillCastSelect(headerCells(bytes));
    setStatus(`${name} opened: choose the columns and press Compute.`);
}

// The header's cells of a CSV file, or the variable codes of a .cnv's "# name" lines.
function headerCells(bytes) {
    const head = new TextDecoder().decode(bytes.subarray(0, 65536));
    const codes = [...head.matchAll(/^#\s*name\s+\d+\s*=\s*([^:\s]+)/gm)].map((match) => match[1]);
    if (codes.length > 0) {
        return codes;
    }
    const delimiter = { ';': ';', tab: '\t' }[state.settings.get('delimiter')] ?? ',';
    return parseTable(head.split(/\r?\n/, 1)[0] + '\n', delimiter).header.map((cell) => cell.trim());
}

async function openFile(file) {
    // Nothing to compute or download until the new file is read.
    $('[data-command="compute"]').disabled = true;
    $('[data-command="download-csv"]').disabled = true;
    setStatus(`Reading ${file.name}…`);
    openBytes(file.name, new Uint8Array(await file.arrayBuffer()));
}

// ---- Computing ----

function compute() {
    if (!state.file) {
        return;
    }
    const started = performance.now();
    const taken = new Set([...state.catalogue.methods, ...state.catalogue.options].map((entry) => entry.name));
    const settings = [...state.settings].filter(([name]) => {
        // The latitude field is hidden where the file gives its own.
        return taken.has(name) && (name !== 'latitude' || !$('[data-role="latitude"]')?.closest('label').hidden);
    });
    let run;
    try {
        run = runTable(state.file.bytes, state.file.name, state.chosen, settings);
        document.body.dataset.runMs = (performance.now() - started).toFixed(1);
    } catch (error) {
        setStatus(String(error.message ?? error));
        return;
    }
    const delimiter = { ';': ';', tab: '\t' }[state.settings.get('delimiter')] ?? ',';
    const table = parseTable(new TextDecoder().decode(run.bytes), delimiter);
    state.result = { ...run, table };
    const messages = run.messages.split('\n').filter((line) => line !== '');
    const rows = table.rows.length;
    const rowText = `${rows} ${rows === 1 ? 'row' : 'rows'}`;
    if (messages.length === 0) {
        setStatus(rowText);
    } else if (run.bytes.length === 0) {
        setStatus(messages.join(' '));
    } else {
        const more = messages.length > 1 ? ` (and ${messages.length - 1} more message${messages.length > 2 ? 's' : ''})` : '';
        setStatus(`${rowText}; ${messages[0]}${more}`);
    }
    const box = $('[data-role="messages-box"]');
    box.hidden = messages.length === 0;
    $('[data-role="messages-summary"]').textContent = `Messages (${messages.length})`;
    $('[data-role="messages"]').textContent = messages.join('\n');
    $('[data-command="download-csv"]').disabled = run.bytes.length === 0;
    tableView.show(table);
    fillPlotChoices(table);
    drawPlots();
    document.body.dataset.computeMs = (performance.now() - started).toFixed(1);
}

// ---- Plots ----

function fillPlotChoices(table) {
    const xSelect = $('[data-role="profile-x"]');
    const ySelect = $('[data-role="profile-y"]');
    const numeric = table.header.filter((_, i) => numericColumn(table, i) !== null);
    const vertical = numeric.filter((name) => ['pressure', 'depth'].includes(columnRole(name)));
    const fill = (select, names, preferred) => {
        const wanted = select.dataset.wanted;
        select.replaceChildren(...names.map((name) => new Option(name, name)));
        select.value = names.includes(wanted) ? wanted : preferred ?? names[0] ?? '';
    };
    fill(ySelect, vertical, vertical[0]);
    const across = numeric.filter((name) => !vertical.includes(name));
    fill(xSelect, across, state.chosen.find((name) => across.includes(name)));
}

function columnByRole(table, role) {
    // A computed salinity or pressure is preferred to none at all; the input's own first.
    const index = table.header.findIndex((name) => columnRole(name) === role);
    return index < 0 ? null : numericColumn(table, index);
}

// Rows split into casts where the cast column's value changes, and each cast's name: that value.
function castIndex(table) {
    const castColumn = state.settings.get('cast');
    const index = castColumn ? table.header.indexOf(castColumn) : -1;
    const casts = new Int32Array(table.rows.length);
    const names = [index >= 0 && table.rows.length > 0 ? table.rows[0][index] : ''];
    if (index >= 0) {
        let cast = 0;
        for (let row = 1; row < table.rows.length; ++row) {
            if (table.rows[row][index] !== table.rows[row - 1][index]) {
                ++cast;
                names.push(table.rows[row][index]);
            }
            casts[row] = cast;
        }
    }
    return { casts, names };
}

// σθ and the freezing temperature over the diagram's salinity and temperature range, from the same
// module: a grid of states at the surface run through the table command.
function isopycnalGrid(sRange, tRange, size) {
    const lines = ['P,T,S'];
    for (let j = 0; j < size; ++j) {
        const t = tRange[0] + ((tRange[1] - tRange[0]) * j) / (size - 1);
        for (let i = 0; i < size; ++i) {
            const s = sRange[0] + ((sRange[1] - sRange[0]) * i) / (size - 1);
            lines.push(`0,${t.toPrecision(7)},${s.toPrecision(7)}`);
        }
    }
    const scale = state.settings.get('temperature-scale');
    const settings = scale ? [['temperature-scale', scale]] : [];
    const run = runTable(new TextEncoder().encode(lines.join('\n') + '\n'), 'grid.csv',
        ['density', 'freezing-temperature'], settings);
    const grid = parseTable(new TextDecoder().decode(run.bytes), ',');
    const density = numericColumn(grid, 3);
    const freezing = numericColumn(grid, 4);
    return {
        sigma: Float64Array.from(density, (rho) => rho - 1000),
        freezing: Array.from({ length: size }, (_, i) => freezing[i]),
    };
}

function drawPlots() {
    const table = state.result?.table;
    const profile = $('[data-plot="profile"]');
    const ts = $('[data-plot="ts"]');
    if (!table || table.rows.length === 0) {
        profile.replaceChildren();
        ts.replaceChildren();
        return;
    }
    const { casts, names: castNames } = castIndex(table);
    const xName = $('[data-role="profile-x"]').value;
    const yName = $('[data-role="profile-y"]').value;
    if (xName && yName) {
        drawProfile(profile, {
            x: numericColumn(table, table.header.indexOf(xName)),
            y: numericColumn(table, table.header.indexOf(yName)),
            xLabel: xName,
            yLabel: yName,
            casts,
            castNames,
        });
    } else {
        profile.replaceChildren(Object.assign(document.createElement('p'), {
            textContent: 'The table needs a pressure or depth column and a computed column to plot.',
        }));
    }
    const salinity = columnByRole(table, 'salinity');
    const thetaIndex = table.header.indexOf('potential-temperature');
    const temperature = thetaIndex >= 0 ? numericColumn(table, thetaIndex) : columnByRole(table, 'temperature');
    if (salinity && temperature) {
        drawTsDiagram(ts, {
            salinity,
            temperature,
            temperatureLabel: thetaIndex >= 0 ? 'potential temperature θ, °C' : `${table.header.find((name) => columnRole(name) === 'temperature')}, °C`,
            casts,
            castNames,
            grid: isopycnalGrid,
        });
    } else {
        ts.replaceChildren(Object.assign(document.createElement('p'), {
            textContent: 'The T–S diagram needs temperature and salinity columns.',
        }));
    }
}

// ---- Start ----

const tableView = new TableView($('[data-role="table"]'));

function baseName() {
    return (state.file?.name ?? 'cast').replace(/\.[^.]*$/, '');
}

function wire() {
    $('#cast-file').addEventListener('change', (event) => {
        const [file] = event.target.files;
        if (file) {
            openFile(file);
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
        const [file] = event.dataTransfer.files;
        if (file) {
            openFile(file).then(compute);
        }
    });
    $('[data-command="use-pasted"]').addEventListener('click', () => {
        openBytes('pasted.csv', new TextEncoder().encode($('#cast-pasted').value.replace(/\r?\n?$/, '\n')));
        compute();
    });
    $('[data-command="compute"]').addEventListener('click', compute);
    $('[data-command="download-csv"]').addEventListener('click', () => {
        if (state.result) {
            saveBytes(state.result.bytes, `${baseName()}-nerlo.csv`, 'text/csv');
        }
    });
    for (const role of ['profile-x', 'profile-y']) {
        $(`[data-role="${role}"]`).addEventListener('change', (event) => {
            event.target.dataset.wanted = event.target.value;
            saveState();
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
}

createNerloCast().then((module) => {
    state.module = module;
    module.FS.mkdir('/work');
    state.catalogue = JSON.parse(module.UTF8ToString(module.ccall('castCatalogue', 'number', [], [])));
    loadState();
    buildChoices();
    wire();
    document.body.dataset.ready = 'true';
});
