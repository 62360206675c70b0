// The page's side of its worker (cast_worker.js): runs of the table command sent to it, their progress
// and results handed back, and Cancel, which ends the worker at once (a run in WebAssembly cannot be
// interrupted otherwise) and starts a fresh one for the next run.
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

    start() {
        const url = URL.createObjectURL(new Blob([globalThis.nerloCastWorkerSource], { type: 'text/javascript' }));
        this.worker = new Worker(url);
        return new Promise((resolve, reject) => {
            this.worker.onmessage = (event) => {
                const message = event.data;
                if (message.type === 'ready') {
                    URL.revokeObjectURL(url);
                    this.catalogue = message.catalogue;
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
            this.worker.onerror = (event) => {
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
        this.worker.terminate();
        this.ready = this.start();
    }

    async send(message, transfer = [], onProgress = null) {
        await this.ready;
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, onProgress });
            this.worker.postMessage({ ...message, id }, transfer);
        });
    }

    // The table command on a file's bytes (an ArrayBuffer, handed over to the worker): resolves to
    // { type: 'done', status, messages, bytes, header, rows, starts, columns, meanings } or
    // { type: 'limit', rowLimit }, or to { type: 'cancelled' } after cancel().
    run(job, onProgress) {
        return this.send({ type: 'run', ...job }, [job.bytes], onProgress);
    }

    grid(request) {
        return this.send({ type: 'grid', ...request });
    }

    // Ends what the worker is doing: every pending run resolves as cancelled.
    cancel() {
        for (const job of this.pending.values()) {
            job.resolve({ type: 'cancelled' });
        }
        this.pending.clear();
        this.restart();
    }
}
