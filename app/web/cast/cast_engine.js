// The page's side of its workers (cast_worker.js): runs of the table command sent to the table worker,
// its table read as it is written by the index worker, their progress and results handed back, and
// Cancel, which ends both at once (a run in WebAssembly cannot be interrupted otherwise) and starts fresh
// ones for the next run.
//
// The worker's script is nerlo_cast.js followed by the worker's bundle, carried by cast_worker_source.js
// as a string (nerloCastWorkerSource) and started from a blob: a page opened from its file may not start
// a worker from another file.

export class CastEngine {
    constructor() {
        this.catalogue = null;
        this.nextId = 1;
        this.pending = new Map(); // id -> { resolve, reject, onProgress }
        this.ready = this.start();
    }

    // The table worker, with the module, and the index worker, which reads its tables as they are written.
    start() {
        const url = URL.createObjectURL(new Blob([globalThis.nerloCastWorkerSource], { type: 'text/javascript' }));
        const started = [this.startWorker(url, 'table'), this.startWorker(url, 'index')];
        return Promise.all(started).then(([catalogue]) => {
            URL.revokeObjectURL(url);
            this.catalogue = catalogue;
            return catalogue;
        });
    }

    startWorker(url, name) {
        const worker = new Worker(url, { name });
        this[name] = worker;
        return new Promise((resolve, reject) => {
            worker.onmessage = (event) => {
                const message = event.data;
                if (message.type === 'ready') {
                    resolve(message.catalogue);
                    return;
                }
                const job = this.pending.get(message.id);
                if (!job) {
                    return;
                }
                if (message.type === 'progress') {
                    job.onProgress?.(message);
                    return;
                }
                this.pending.delete(message.id);
                if (message.type === 'error') {
                    job.reject(new Error(message.message));
                } else {
                    job.resolve(message);
                }
                if (message.type === 'limit') {
                    this.restart();
                }
            };
            worker.onerror = (event) => {
                event.preventDefault();
                const error = new Error(event.message || 'the page\'s worker stopped');
                reject(error);
                for (const job of this.pending.values()) {
                    job.reject(error);
                }
                this.pending.clear();
                this.restart();
            };
        });
    }

    restart() {
        this.table.terminate();
        this.index.terminate();
        this.ready = this.start();
    }

    post(worker, message, transfer = [], onProgress = null) {
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, onProgress });
            worker.postMessage({ ...message, id }, transfer);
        });
    }

    // The table command on a file's bytes (an ArrayBuffer, handed over to the worker): resolves to
    // { type: 'done', status, messages, meanings, bytes, header, rows, starts, columns } or
    // { type: 'limit', rowLimit }, or to { type: 'cancelled' } after cancel().
    async run(job, onProgress) {
        await this.ready;
        const { port1, port2 } = new MessageChannel();
        const table = this.post(this.index, { type: 'index', delimiter: job.delimiter, expectedBytes: 2 * job.bytes.byteLength, port: port2 }, [port2]);
        const run = await this.post(this.table, { type: 'run', ...job, port: port1 }, [job.bytes, port1], onProgress);
        if (run.type !== 'done') {
            return run;
        }
        const indexed = await table;
        return indexed.type === 'table' ? { ...indexed, ...run } : indexed;
    }

    // nerlo-calc svp on a file's bytes: resolves to { type: 'svp', status, messages, files: [{ suffix,
    // bytes }] }.
    async svp(job) {
        await this.ready;
        return this.post(this.table, { type: 'svp', ...job }, [job.bytes]);
    }

    async grid(request) {
        await this.ready;
        return this.post(this.table, { type: 'grid', ...request });
    }

    // Ends what the workers are doing: every pending run resolves as cancelled.
    cancel() {
        for (const job of this.pending.values()) {
            job.resolve({ type: 'cancelled' });
        }
        this.pending.clear();
        this.restart();
    }
}
