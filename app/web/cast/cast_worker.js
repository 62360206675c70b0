// The cast page's workers. The table worker runs nerlo-calc's table command (nerlo_cast.js, put before
// this script in the workers' source) on an opened file off the page's thread, so that the page stays
// live, shows the table command's own progress and can stop it (by ending the worker); the file is read,
// and the table written, through devices of the module's file system that hand the bytes straight over.
// The index worker (the same script, named "index") reads the table as it is written, on a core of its
// own, and hands the page the table's rows and columns when it ends.
import { TableIndexer, indexTable } from './table_store.js';

const inputDevice = 64 * 256; // the major and minor numbers of the two devices
const outputDevice = 64 * 256 + 1;

const chunkBytes = 1 << 20; // of the table handed to the index worker at once

let module;
let input = new Uint8Array(0);
let output = null; // { send(bytes), first: the table's first bytes, for its header }

class RowLimitPassed extends Error {}

// The table command's module: nerloCastWasm (its WebAssembly, gzip-compressed, in base64) inflated and
// compiled as it is inflated, for createNerloCast; both are nerlo_cast.js's, defined before this script.
function loadModule() {
    // eslint-disable-next-line no-undef
    const text = atob(nerloCastWasm);
    const packed = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
        packed[i] = text.charCodeAt(i);
    }
    const inflated = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    const wasm = new Response(inflated, { headers: { 'Content-Type': 'application/wasm' } });
    // eslint-disable-next-line no-undef
    return createNerloCast({
        instantiateWasm(imports, receive) {
            WebAssembly.instantiateStreaming(wasm, imports).then(({ instance }) => receive(instance));
            return {}; // the exports come to receive
        },
    });
}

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
            output.write(buffer.subarray(offset, offset + length));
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

// Where the table goes: to a port, a piece of chunkBytes at a time, or (without one) into memory. Each
// write is copied once, out of the module's memory into the piece being filled, which then goes whole
// (transferred, not copied). Keeps the table's first bytes, for the header.
function tableSink(port) {
    const pieces = [];
    let piece = null;
    let filled = 0;
    const sink = {
        first: new Uint8Array(0),
        write(bytes) {
            if (sink.first.length < 65536) {
                const first = new Uint8Array(Math.min(65536, sink.first.length + bytes.length));
                first.set(sink.first);
                first.set(bytes.subarray(0, first.length - sink.first.length), sink.first.length);
                sink.first = first;
            }
            for (let at = 0; at < bytes.length;) {
                piece ??= new Uint8Array(chunkBytes);
                const count = Math.min(bytes.length - at, chunkBytes - filled);
                piece.set(bytes.subarray(at, at + count), filled);
                filled += count;
                at += count;
                if (filled === chunkBytes) {
                    sink.flush();
                }
            }
        },
        flush() {
            if (filled === 0) {
                return;
            }
            const chunk = piece.subarray(0, filled);
            piece = null;
            filled = 0;
            if (port) {
                port.postMessage({ chunk }, [chunk.buffer]);
            } else {
                pieces.push(chunk);
            }
        },
        // The whole table, where no port took it.
        bytes() {
            sink.flush();
            const whole = new Uint8Array(pieces.reduce((sum, chunk) => sum + chunk.length, 0));
            let at = 0;
            for (const chunk of pieces) {
                whole.set(chunk, at);
                at += chunk.length;
            }
            return whole;
        },
    };
    return sink;
}

// Runs the table command on bytes, its table written to a port (or kept, for the result's bytes);
// posts its progress at most every 50 ms. Throws RowLimitPassed when the table grows past rowLimit rows.
function runTable(bytes, fileName, columns, settings, { rowLimit = Infinity, onProgress = () => {}, port = null } = {}) {
    const fs = module.FS;
    // In a folder of its own: a file may be named as the run's output files are.
    const inputPath = '/work/input/' + (fileName.replace(/[^A-Za-z0-9._-]/g, '_') || 'input');
    input = bytes;
    output = tableSink(port);
    const sink = output;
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
        sink.flush();
        return { status, bytes: port ? null : sink.bytes(), first: sink.first, messages };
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
    run({ id, bytes, name, columns, settings, delimiter, rowLimit, port }) {
        const data = new Uint8Array(bytes);
        const started = performance.now();
        let run;
        try {
            run = runTable(data, name, columns, settings, {
                rowLimit,
                port,
                onProgress: (bytesDone, rows) => postMessage({ type: 'progress', id, bytesDone, total: data.length, rows }),
            });
        } catch (error) {
            if (error instanceof RowLimitPassed) {
                // The module was left in the middle of its run: the page starts new workers.
                postMessage({ type: 'limit', id, rowLimit });
                return;
            }
            throw error;
        } finally {
            port?.postMessage({ end: true });
            port?.close();
        }
        const tableMs = performance.now() - started;
        // Without a port to the index worker, the table is indexed here and comes with the run.
        const table = port ? null : indexTable(run.bytes, delimiter);
        const header = table?.header ?? indexTable(run.first.subarray(0, Math.max(0, run.first.indexOf(0x0a) + 1)), delimiter).header;
        const cnv = /\.cnv$/i.test(name);
        const transfer = table ? [table.bytes.buffer, table.starts.buffer, ...table.columns.filter(Boolean).map((c) => c.buffer)] : [];
        postMessage({
            type: 'done', id, status: run.status, messages: run.messages, meanings: meanings(header, cnv), tableMs,
            ...table, delimiter,
        }, transfer);
    },

    // nerlo-calc svp on a file's bytes with the page's settings: the profile files it writes ({ name,
    // bytes } each, named as nerlo-calc names them beside OUT), its messages and its exit status.
    svp({ id, bytes, name, settings, format }) {
        const fs = module.FS;
        const inputPath = '/work/input/' + (name.replace(/[^A-Za-z0-9._-]/g, '_') || 'input');
        const folder = '/work/svp';
        fs.writeFile(inputPath, new Uint8Array(bytes));
        fs.mkdir(folder);
        try {
            call('castReset', [], []);
            for (const [option, value] of settings) {
                if (!call('castSetOption', ['string', 'string'], [option, value])) {
                    throw new Error(`the ${option} setting does not take "${value}"`);
                }
            }
            const status = call('castSvp', ['string', 'string', 'string', 'string'],
                [inputPath, format, `${folder}/profile`, '/work/svp-messages']);
            const messages = new TextDecoder().decode(fs.readFile('/work/svp-messages'));
            const files = fs.readdir(folder).filter((entry) => entry !== '.' && entry !== '..').sort().map((entry) => {
                const data = fs.readFile(`${folder}/${entry}`);
                fs.unlink(`${folder}/${entry}`);
                return { suffix: entry.slice('profile'.length), bytes: data };
            });
            postMessage({ type: 'svp', id, status, messages, files }, files.map((file) => file.bytes.buffer));
        } finally {
            fs.unlink(inputPath);
            for (const entry of fs.readdir(folder).filter((e) => e !== '.' && e !== '..')) {
                fs.unlink(`${folder}/${entry}`);
            }
            fs.rmdir(folder);
        }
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

// The index worker: a table read from its port as the table worker writes it, handed to the page whole.
function index({ id, delimiter, expectedBytes, port }) {
    const indexer = new TableIndexer(delimiter, Float32Array, expectedBytes);
    const started = performance.now();
    let busy = 0;
    port.onmessage = ({ data }) => {
        if (data.chunk) {
            const start = performance.now();
            indexer.push(data.chunk);
            busy += performance.now() - start;
            return;
        }
        const table = indexer.finish();
        const transfer = [table.bytes.buffer, table.starts.buffer, ...table.columns.filter(Boolean).map((c) => c.buffer)];
        postMessage({ type: 'table', id, ...table, delimiter, indexMs: busy, elapsedMs: performance.now() - started }, transfer);
        port.close();
    };
}

onmessage = (event) => {
    const message = event.data;
    try {
        (message.type === 'index' ? index : handlers[message.type])(message);
    } catch (error) {
        postMessage({ type: 'error', id: message.id, message: String(error?.message ?? error) });
    }
};

if (self.name === 'index') {
    postMessage({ type: 'ready' });
} else {
    loadModule().then((loaded) => {
        module = loaded;
        module.FS.mkdir('/work');
        module.FS.mkdir('/work/input');
        registerDevices(module.FS);
        postMessage({ type: 'ready', catalogue: json('castCatalogue', [], []) });
    });
}
