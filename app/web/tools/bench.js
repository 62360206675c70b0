// Speed of the web page in headless Chromium, served from 127.0.0.1: the time from navigation to a
// main window that takes input (median of fresh loads), the weight of everything the page loads
// (uncompressed), and one Execute in the properties dialog, from the click to the result in its field.
'use strict';

const { runWithPage } = require('../tests/harness');

const loads = Number(process.env.NERLO_BENCH_LOADS ?? 21);
const executes = Number(process.env.NERLO_BENCH_EXECUTES ?? 200);

const percentile = (values, p) =>
    [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const median = (values) => percentile(values, 0.5);

runWithPage(async (server, browser) => {
    // Fresh contexts, so every load fetches and compiles everything again.
    const readyTimes = [];
    let weight = 0;
    const files = new Map();
    for (let i = 0; i < loads; ++i) {
        const context = await browser.newContext();
        const page = await context.newPage();
        if (i === 0) {
            page.on('response', async (response) => {
                const body = await response.body().catch(() => Buffer.alloc(0));
                files.set(new URL(response.url()).pathname, body.length);
            });
        }
        await page.goto(server.url);
        await page.waitForSelector('body[data-state="ready"]');
        readyTimes.push(await page.evaluate(() => performance.getEntriesByName('nerlo-ready')[0].startTime));
        await context.close();
    }
    weight = [...files.values()].reduce((sum, size) => sum + size, 0);

    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForSelector('body[data-state="ready"]');
    await page.locator('[data-command="412"]').evaluate((item) => item.click());
    await page.locator('[data-dialog="PHWATER"] [role="option"]').nth(13).click();
    await page.locator('[data-id="108"]').fill('1000');
    await page.locator('[data-id="109"]').fill('10');
    await page.locator('[data-id="110"]').fill('35');
    const executeTimes = await page.evaluate(async (count) => {
        const button = document.querySelector('[data-id="114"]');
        const result = document.querySelector('[data-id="119"]');
        const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
        let shown = null;
        // The moment the logic puts the result text into the field.
        Object.defineProperty(result, 'value', {
            get() {
                return value.get.call(this);
            },
            set(text) {
                value.set.call(this, text);
                shown?.(performance.now());
            },
        });
        const times = [];
        for (let i = 0; i < count; ++i) {
            const done = new Promise((resolve) => (shown = resolve));
            const start = performance.now();
            button.click();
            times.push((await done) - start);
        }
        if (result.value !== '1506.292') {
            throw new Error(`unexpected result ${result.value}`);
        }
        return times;
    }, executes);
    await context.close();

    // The goals: ready within 300 ms, at most 600 KiB in all, an Execute within 5 ms.
    const goal = (met, text) => `${text} ${met ? '(goal met)' : '(OVER THE GOAL)'}`;
    const fileSizes = [...files].map(([name, size]) => `${name.slice(1) || 'index.html'} ${(size / 1024).toFixed(1)}`);
    console.log(`Web page, headless Chromium, served from 127.0.0.1 (${loads} loads, ${executes} Executes)`);
    console.log(goal(median(readyTimes) <= 300, `  navigation to main window ready: median ${median(readyTimes).toFixed(1)} ms` +
        ` (min ${Math.min(...readyTimes).toFixed(1)}, max ${Math.max(...readyTimes).toFixed(1)}), goal 300 ms`));
    console.log(goal(weight <= 600 * 1024, `  page weight, uncompressed: ${(weight / 1024).toFixed(1)} KiB` +
        ` (${fileSizes.join(', ')}), goal 600 KiB`));
    console.log(goal(median(executeTimes) <= 5, `  Execute, click to result in the field: median ` +
        `${median(executeTimes).toFixed(3)} ms, 95th percentile ${percentile(executeTimes, 0.95).toFixed(3)} ms, goal 5 ms`));
});
