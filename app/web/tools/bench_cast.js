// Speed of the cast page in headless Chromium, served from 127.0.0.1: the time from navigation to a
// page that takes a file (median of fresh loads), its weight (uncompressed), and, with the browser on
// one core, a CTD table of 10^5 rows dropped on it, from the drop to the table and both plots drawn;
// and the page's table command alone (its worker's run, from the bytes to the table's), on that cast
// table and on a plain table (density of 10^6 P, T, S rows), each set against nerlo-calc's one-job time
// on the same file.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { launchBrowser, servePage } = require('../tests/harness');

const loads = Number(process.env.NERLO_BENCH_LOADS ?? 11);
const rows = Number(process.env.NERLO_BENCH_CAST_ROWS ?? 100000);
const plainRows = Number(process.env.NERLO_BENCH_PLAIN_ROWS ?? 1000000);
const runs = 5;
const nerloCalc = process.env.NERLO_CALC ?? path.join(__dirname, '../../../build/cli/nerlo-calc');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function ctdTable() {
    const lines = ['station,P,T,S'];
    for (let row = 0; row < rows; ++row) {
        const cast = Math.floor(row / 5000);
        const p = (row % 5000) * 1.2;
        const t = 2 + 18 * Math.exp(-p / 600) + 0.01 * Math.sin(row);
        const s = 34.6 + 0.5 * Math.exp(-p / 400) + 0.002 * Math.cos(row);
        lines.push(`${cast},${p.toFixed(1)},${t.toFixed(3)},${s.toFixed(3)}`);
    }
    return lines.join('\n') + '\n';
}

// Uniform random states in a CTD export's form, as scripts/bench.sh makes them.
function ptsTable() {
    const lines = ['P,T,S'];
    let seed = 20240601;
    const random = () => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
    };
    for (let row = 0; row < plainRows; ++row) {
        lines.push(`${(random() * 11000).toFixed(1)},${(-2 + random() * 40).toFixed(3)},${(30 + random() * 10).toFixed(3)}`);
    }
    return lines.join('\n') + '\n';
}

// The table command's time in a worker of the page's own (the worker script the page starts), runs
// times on the same text: what the worker reports as the run's tableMs, the table sent to a port.
async function workerRuns(page, columns, settings, text) {
    return page.evaluate(async ({ columns, settings, text, runs }) => {
        const url = URL.createObjectURL(new Blob([globalThis.nerloCastWorkerSource], { type: 'text/javascript' }));
        const worker = new Worker(url);
        const next = () => new Promise((resolve) => { worker.onmessage = (event) => resolve(event.data); });
        await next(); // ready
        const bytes = new TextEncoder().encode(text);
        const times = [];
        for (let i = 0; i < runs; ++i) {
            const copy = bytes.slice().buffer;
            // The table's pieces come to a port, which takes them and keeps nothing.
            const { port1, port2 } = new MessageChannel();
            port2.onmessage = () => {};
            worker.postMessage({ type: 'run', id: i + 1, bytes: copy, name: 'table.csv', columns, settings, delimiter: ',',
                rowLimit: 1e9, port: port1 }, [copy, port1]);
            let message;
            do {
                message = await next();
            } while (message.type === 'progress');
            if (message.type !== 'done' || message.status !== 0) {
                throw new Error(`the worker's run ended with ${message.type} ${message.status ?? ''} ${message.message ?? ''}`);
            }
            times.push(message.tableMs);
        }
        worker.terminate();
        URL.revokeObjectURL(url);
        return times;
    }, { columns, settings, text, runs });
}

function nativeRuns(argv) {
    const times = [];
    for (let i = 0; i < runs; ++i) {
        const start = process.hrtime.bigint();
        execFileSync('taskset', ['-c', '0', nerloCalc, 'table', ...argv, '--jobs', '1'], { stdio: ['ignore', 'ignore', 'ignore'] });
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return times;
}

(async () => {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'nerlo-bench-cast-'));
    // The browser and all its processes on one core.
    const wrapper = path.join(scratch, 'chromium-one-core');
    fs.writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c 0 ${process.env.CHROMIUM ?? '/usr/bin/chromium'} "$@"\n`, { mode: 0o755 });
    const server = await servePage();
    const loadingBrowser = await launchBrowser();
    const browser = await chromium.launch({ executablePath: wrapper, args: process.getuid?.() === 0 ? ['--no-sandbox'] : [] });
    try {
        const readyTimes = [];
        const files = new Map();
        for (let i = 0; i < loads; ++i) {
            const context = await loadingBrowser.newContext();
            const page = await context.newPage();
            if (i === 0) {
                page.on('response', async (response) => {
                    if (response.url().startsWith('blob:')) {
                        return; // the worker started from the page's own nerlo_cast.js: nothing fetched
                    }
                    const body = await response.body().catch(() => Buffer.alloc(0));
                    files.set(new URL(response.url()).pathname, body.length);
                });
            }
            await page.goto(`${server.url}cast.html`);
            await page.waitForSelector('body[data-ready="true"]');
            readyTimes.push(await page.evaluate(() => performance.now()));
            await context.close();
        }
        const weight = [...files.values()].reduce((sum, size) => sum + size, 0);

        const table = ctdTable();
        const file = path.join(scratch, 'ctd.csv');
        fs.writeFileSync(file, table);
        const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
        const page = await context.newPage();
        const columns = ['density', 'sound-speed', 'potential-density', 'n2'];
        const known = [];
        // The stations are casts of their own, as nerlo-calc's --cast takes them, at 45° N.
        await page.goto(`${server.url}cast.html#cast=station&latitude=45`);
        await page.waitForSelector('body[data-ready="true"]');
        for (const name of columns) {
            if (await page.locator(`[data-property="${name}"]`).count()) {
                await page.check(`[data-property="${name}"]`);
                known.push(name);
            }
        }
        const dropTimes = [];
        const runTimes = [];
        for (let i = 0; i < runs; ++i) {
            const timing = await page.evaluate((text) => new Promise((resolve) => {
                const transfer = new DataTransfer();
                transfer.items.add(new File([text], 'ctd.csv', { type: 'text/csv' }));
                const start = performance.now();
                new MutationObserver((_, observer) => {
                    if (document.body.dataset.computeMs && document.querySelector('[data-plot="ts"] > *')) {
                        observer.disconnect();
                        // The frame after the plots are in the page: they are drawn.
                        requestAnimationFrame(() => setTimeout(() => resolve({
                            total: performance.now() - start, run: Number(document.body.dataset.runMs),
                        })));
                    }
                }).observe(document.body, { attributes: true, subtree: true, childList: true });
                delete document.body.dataset.computeMs;
                document.querySelector('[data-plot="ts"]').replaceChildren();
                document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
            }), table);
            const status = await page.textContent('[data-role="status"]');
            if (status !== `${rows.toLocaleString("en")} rows`) {
                throw new Error(`the cast page says: ${status.slice(0, 300)}`);
            }
            dropTimes.push(timing.total);
            runTimes.push(timing.run);
        }
        const castCommand = await workerRuns(page, known, [['cast', 'station'], ['latitude', '45']], table);
        const plainFile = path.join(scratch, 'pts.csv');
        const plainTable = ptsTable();
        fs.writeFileSync(plainFile, plainTable);
        const plainCommand = await workerRuns(page, ['density'], [], plainTable);
        await context.close();

        const castNative = nativeRuns([...known, '--cast', 'station', '--latitude', '45', file]);
        const plainNative = nativeRuns(['density', plainFile]);
        const goal = (met, text) => `${text} ${met ? '(goal met)' : '(OVER THE GOAL)'}`;
        const castRatio = median(castNative) / median(castCommand);
        const plainRatio = median(plainNative) / median(plainCommand);
        console.log(`Cast page, headless Chromium, served from 127.0.0.1 (${loads} loads; ${runs} drops of ${rows} rows on one core: ${known.join(', ')})`);
        console.log(goal(median(readyTimes) <= 300, `  navigation to page ready: median ${median(readyTimes).toFixed(1)} ms, goal 300 ms`));
        console.log(goal(weight <= 800 * 1024, `  page weight, uncompressed: ${(weight / 1024).toFixed(1)} KiB (` +
            [...files].map(([name, size]) => `${name.slice(1)} ${(size / 1024).toFixed(1)}`).join(', ') + '), goal 800 KiB'));
        console.log(goal(median(dropTimes) <= 1500, `  drop to table and plots drawn: median ${median(dropTimes).toFixed(0)} ms, goal 1500 ms`));
        console.log(`  the drop's run in the worker: median ${median(runTimes).toFixed(0)} ms`);
        console.log(goal(castRatio >= 0.7, `  cast table command in the worker: median ${median(castCommand).toFixed(0)} ms against ` +
            `nerlo-calc --jobs 1 ${median(castNative).toFixed(0)} ms (process included): ${castRatio.toFixed(2)} of its speed, goal 0.7`));
        console.log(goal(plainRatio >= 0.6, `  plain table command (density, ${plainRows} rows) in the worker: median ` +
            `${median(plainCommand).toFixed(0)} ms against nerlo-calc --jobs 1 ${median(plainNative).toFixed(0)} ms: ` +
            `${plainRatio.toFixed(2)} of its speed, goal 0.6`));
    } finally {
        await loadingBrowser.close();
        await browser.close();
        await server.stop();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
