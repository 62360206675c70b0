// The cast page's worker: nerlo-calc's table command (nerlo_cast.js, put before this script in the
// worker's source) run on an opened file off the page's thread, so that the page stays live, shows the
// table command's own progress and can stop it (by ending the worker). The file is read, and the table
// written, through devices of the module's file system that hand the bytes straight over.
import { indexTable } from './table_store.js';

const inputDevice = 64 * 256; // the major and minor numbers of the two devices
const outputDevice = 64 * 256 + 1;

let module;
let input = new Uint8Array(0);
let output = null; // { bytes, length }

class RowLimitPassed extends Error {}

function registerDevices(fs) {
    fs.registerDevice(inputDevice, {
        read(stream, buffer, offset, length, position) {
            const count = Math.max(0, Math.min(length, input.length - position));
            buffer.set(input.subarray(position, position + count), offset);
            return count;
        },
    });
    fs.registerDevice(outputDevice, {
        write(stream, buffer, offset, length) {
            if (output.length + length > output.bytes.length) {
                const grown = new Uint8Array(Math.max(2 * output.bytes.length, output.length + length));
                grown.set(output.bytes.subarray(0, output.length));
                output.bytes = grown;
            }
            output.bytes.set(buffer.subarray(offset, offset + length), output.length);
            output.length += length;
            return length;
        },
    });
}

function call(name, types, args) {
    return module.ccall(name, 'number', types, args);
}

function json(name, types, args) {
    return JSON.parse(module.UTF8ToString(call(name, types, args)));
}

// Runs the table command on bytes; posts its progress at most every 50 ms. Throws RowLimitPassed when
// the table grows past rowLimit rows.
function runTable(bytes, fileName, columns, settings, { rowLimit = Infinity, onProgress = () => {} } = {}) {
    const fs = module.FS;
    // In a folder of its own: a file may be named as the run's output files are.
    const inputPath = '/work/input/' + (fileName.replace(/[^A-Za-z0-9._-]/g, '_') || 'input');
    input = bytes;
    output = { bytes: new Uint8Array(Math.max(1 << 16, Math.min(bytes.length * 2, 1 << 28))), length: 0 };
    fs.mkdev(inputPath, 0o444, inputDevice);
    fs.mkdev('/work/output', 0o666, outputDevice);
    let shown = 0;
    module.onCastProgress = (bytesDone, rows) => {
        if (rows > rowLimit) {
            throw new RowLimitPassed();
        }
        const now = performance.now();
        if (now - shown >= 50) {
            shown = now;
            onProgress(bytesDone, rows);
        }
    };
    try {
        call('castReset', [], []);
        for (const column of columns) {
            if (!call('castAddColumn', ['string'], [column])) {
                throw new Error(`nerlo-calc has no column ${column}`);
            }
        }
        for (const [name, value] of settings) {
            if (!call('castSetOption', ['string', 'string'], [name, value])) {
                // Named as the page names the setting, not as nerlo-calc's option.
                const { options, methods } = json('castCatalogue', [], []);
                const label = [...options, ...methods].find((option) => option.name === name)?.label ?? name;
                throw new Error(`the ${label.split(',')[0]} setting does not take "${value}"`);
            }
        }
        const status = call('castRun', ['string', 'string', 'string', 'string'],
            [inputPath, fileName, '/work/output', '/work/messages']);
        const messages = new TextDecoder().decode(fs.readFile('/work/messages'));
        return { status, bytes: output.bytes.slice(0, output.length), messages };
    } finally {
        module.onCastProgress = null;
        fs.unlink(inputPath);
        fs.unlink('/work/output');
        input = new Uint8Array(0);
        output = null;
    }
}

// What each header cell of the table holds as the table command reads it (an input, its sensor and
// scale), or null.
function meanings(header, cnv) {
    return header.map((name) => json('castColumnMeaning', ['string', 'number'], [name, cnv ? 1 : 0]));
}

const handlers = {
    run({ id, bytes, name, columns, settings, delimiter, rowLimit }) {
        const data = new Uint8Array(bytes);
        const started = performance.now();
        let run;
        try {
            run = runTable(data, name, columns, settings, {
                rowLimit,
                onProgress: (bytesDone, rows) => postMessage({ type: 'progress', id, bytesDone, total: data.length, rows }),
            });
        } catch (error) {
            if (error instanceof RowLimitPassed) {
                // The module was left in the middle of its run: the page starts a new worker.
                postMessage({ type: 'limit', id, rowLimit });
                return;
            }
            throw error;
        }
        postMessage({ type: 'progress', id, bytesDone: data.length, total: data.length, rows: null });
        const tableMs = performance.now() - started;
        const table = indexTable(run.bytes, delimiter);
        const indexMs = performance.now() - started - tableMs;
        const cnv = /\.cnv$/i.test(name);
        const transfer = [run.bytes.buffer, table.starts.buffer, ...table.columns.filter(Boolean).map((c) => c.buffer)];
        postMessage({
            type: 'done', id, status: run.status, messages: run.messages, bytes: run.bytes, delimiter,
            ...table, meanings: meanings(table.header, cnv), tableMs, indexMs,
        }, transfer);
    },

    // σθ and the surface freezing temperature on a size × size grid over the salinity and temperature
    // ranges, from the same table command (density and freezing-temperature of states at the surface).
    grid({ id, sRange, tRange, size, scale }) {
        const lines = ['P,T,S'];
        for (let j = 0; j < size; ++j) {
            const t = tRange[0] + ((tRange[1] - tRange[0]) * j) / (size - 1);
            for (let i = 0; i < size; ++i) {
                const s = sRange[0] + ((sRange[1] - sRange[0]) * i) / (size - 1);
                lines.push(`0,${t.toPrecision(7)},${s.toPrecision(7)}`);
            }
        }
        const settings = scale ? [['temperature-scale', scale]] : [];
        const run = runTable(new TextEncoder().encode(lines.join('\n') + '\n'), 'grid.csv',
            ['density', 'freezing-temperature'], settings);
        const { columns } = indexTable(run.bytes, ',', Float64Array);
        const sigma = Float64Array.from(columns[3] ?? [], (rho) => rho - 1000);
        const freezing = Float64Array.from({ length: size }, (_, i) => columns[4]?.[i] ?? NaN);
        postMessage({ type: 'grid', id, sigma, freezing }, [sigma.buffer, freezing.buffer]);
    },
};

onmessage = (event) => {
    const message = event.data;
    try {
        handlers[message.type](message);
    } catch (error) {
        postMessage({ type: 'error', id: message.id, message: String(error?.message ?? error) });
    }
};

// createNerloCast is nerlo_cast.js's, defined before this script.
// eslint-disable-next-line no-undef
createNerloCast().then((loaded) => {
    module = loaded;
    module.FS.mkdir('/work');
    module.FS.mkdir('/work/input');
    registerDevices(module.FS);
    postMessage({ type: 'ready', catalogue: json('castCatalogue', [], []) });
});
