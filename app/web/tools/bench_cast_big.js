// The cast page with big files, in headless Chromium on four cores, served from 127.0.0.1: a CTD table
// of 10^6 rows (NERLO_BENCH_BIG_ROWS) dropped on it, from the drop to the table and both plots drawn, with
// the renderer's peak memory (the resident size of the page's process, sampled) and the page's longest task
// meanwhile; then one of 10^7 rows (NERLO_BENCH_HUGE_ROWS; 0 skips it), which the page refuses with a
// message naming its limit, and the time that takes.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { servePage } = require('../tests/harness');

const bigRows = Number(process.env.NERLO_BENCH_BIG_ROWS ?? 1e6);
const hugeRows = Number(process.env.NERLO_BENCH_HUGE_ROWS ?? 1e7);
const runs = Number(process.env.NERLO_BENCH_BIG_RUNS ?? 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Written in pieces: a table of 10^7 rows is 240 MB.
function writeCtdTable(file, rows) {
    const handle = fs.openSync(file, 'w');
    fs.writeSync(handle, 'station,P,T,S\n');
    const chunk = 100000;
    for (let start = 0; start < rows; start += chunk) {
        const lines = [];
        for (let row = start; row < Math.min(rows, start + chunk); ++row) {
            const cast = Math.floor(row / 5000);
            const p = (row % 5000) * 1.2;
            const t = 2 + 18 * Math.exp(-p / 600) + 0.01 * Math.sin(row);
            const s = 34.6 + 0.5 * Math.exp(-p / 400) + 0.002 * Math.cos(row);
            lines.push(`${cast},${p.toFixed(1)},${t.toFixed(3)},${s.toFixed(3)}`);
        }
        fs.writeSync(handle, lines.join('\n') + '\n');
    }
    fs.closeSync(handle);
}

// The resident memory of the browser's renderer processes (the page and its worker), in MiB.
function rendererMiB(rootPid) {
    let largest = 0;
    const children = (pid) => {
        try {
            return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
        } catch {
            return [];
        }
    };
    const visit = (pid) => {
        try {
            const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
            if (command.includes('--type=renderer')) {
                const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
                largest = Math.max(largest, rss ? Number(rss[1]) / 1024 : 0);
            }
        } catch {
            return;
        }
        children(pid).forEach(visit);
    };
    visit(rootPid);
    return largest;
}

async function drop(page, file, name) {
    return page.evaluate(async ({ url, name }) => {
        const blob = await (await fetch(url)).blob();
        const transfer = new DataTransfer();
        transfer.items.add(new File([blob], name, { type: 'text/csv' }));
        window.longest = 0;
        const observer = new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
                window.longest = Math.max(window.longest, entry.duration);
            }
        });
        observer.observe({ type: 'longtask' });
        const runs = Number(document.body.dataset.runs ?? 0);
        const start = performance.now();
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        await new Promise((resolve) => {
            const check = () => (Number(document.body.dataset.runs ?? 0) > runs ? resolve() : setTimeout(check, 5));
            check();
        });
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
        observer.disconnect();
        return {
            total: performance.now() - start, longest: window.longest,
            status: document.querySelector('[data-role="status"]').textContent,
            table: Number(document.body.dataset.tableMs), index: Number(document.body.dataset.indexMs),
        };
    }, { url: file, name });
}

(async () => {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'nerlo-bench-big-'));
    const wrapper = path.join(scratch, 'chromium-four-cores');
    fs.writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c 0-3 ${process.env.CHROMIUM ?? '/usr/bin/chromium'} "$@"\n`, { mode: 0o755 });
    const pageDir = process.env.NERLO_PAGE_DIR;
    const server = await servePage();
    const browser = await chromium.launch({ executablePath: wrapper, args: process.getuid?.() === 0 ? ['--no-sandbox'] : [] });
    try {
        const results = [];
        for (const [rows, name] of [[bigRows, 'big.csv'], [hugeRows, 'huge.csv']]) {
            if (rows <= 0) {
                continue;
            }
            writeCtdTable(path.join(pageDir, name), rows);
            const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
            const page = await context.newPage();
            await page.goto(`${server.url}cast.html#columns=density,sound-speed,potential-density&cast=station`);
            await page.waitForSelector('body[data-ready="true"]');
            const times = [];
            const idle = rendererMiB(process.pid);
            let peak = 0;
            let last;
            for (let i = 0; i < (rows === bigRows ? runs : 1); ++i) {
                const sampler = setInterval(() => { peak = Math.max(peak, rendererMiB(process.pid)); }, 50);
                last = await drop(page, `${server.url}${name}`, name);
                clearInterval(sampler);
                times.push(last.total);
            }
            results.push({ rows, times, peak, idle, last });
            await context.close();
            fs.rmSync(path.join(pageDir, name));
        }
        console.log('Cast page with big files, headless Chromium on four cores, served from 127.0.0.1');
        for (const { rows, times, peak, idle, last } of results) {
            console.log(`  ${rows.toLocaleString('en')} rows: drop to table and plots ${median(times).toFixed(0)} ms (median of ${times.length}; ` +
                `table command ${last.table.toFixed(0)} ms, indexing beside it ${last.index.toFixed(0)} ms), renderer peak ${peak.toFixed(0)} MiB ` +
                `(${idle.toFixed(0)} MiB before the drop), ` +
                `longest task ${last.longest.toFixed(0)} ms; says: ${last.status.slice(0, 160)}`);
        }
    } finally {
        await browser.close();
        await server.stop();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
