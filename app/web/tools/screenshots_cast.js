// Screenshots of the cast page for the docs, in headless Chromium: two stations of a made-up CTD
// profile computed and plotted, at 1280x800 light and dark, and on a 360x740 phone light and dark (there
// at the plots), and a point read on the T–S diagram.
// Usage: node screenshots_cast.js OUTPUT_DIR
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { runWithPage } = require('../tests/harness');

const outputDir = path.resolve(process.argv[2] ?? '.');

// Two stations, a warm mixed layer over a thermocline and cold, fresher deep water.
function exampleCast() {
    const lines = ['station,P,T,S'];
    for (const [station, warm, salty] of [[1, 0, 0], [2, 1.2, 0.08]]) {
        for (let p = 0; p <= 2000; p += 5) {
            const t = 3 + (15 + warm) / (1 + Math.exp((p - 120) / 40)) + 2.5 * Math.exp(-p / 900);
            const s = 34.7 + (0.7 + salty) / (1 + Math.exp((p - 150) / 60)) - 0.25 * Math.exp(-((p - 900) ** 2) / 2e5);
            lines.push(`${station},${p},${t.toFixed(3)},${s.toFixed(3)}`);
        }
    }
    return lines.join('\n') + '\n';
}

runWithPage(async (server, browser) => {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'nerlo-cast-shots-')), 'stations.csv');
    fs.writeFileSync(file, exampleCast());
    const shots = [
        ['web-cast', { viewport: { width: 1280, height: 800 }, colorScheme: 'light' }],
        ['web-cast-dark', { viewport: { width: 1280, height: 800 }, colorScheme: 'dark' }],
        ['web-cast-phone', { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2, colorScheme: 'light' }],
        ['web-cast-phone-dark', { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2, colorScheme: 'dark' }],
        ['web-cast-readout', { viewport: { width: 1280, height: 800 }, colorScheme: 'light' }],
    ];
    for (const [name, options] of shots) {
        const context = await browser.newContext({ deviceScaleFactor: 1, ...options });
        const page = await context.newPage();
        await page.goto(`${server.url}cast.html#columns=potential-density,sound-speed,potential-temperature&cast=station`);
        await page.waitForSelector('body[data-ready="true"]');
        await page.setInputFiles('input[type="file"]', file);
        const runs = await page.evaluate(() => Number(document.body.dataset.runs ?? 0));
        await page.click('[data-command="compute"]');
        await page.waitForFunction((before) => Number(document.body.dataset.runs ?? 0) > before, runs);
        if (name.startsWith('web-cast-phone')) {
            await page.evaluate(() => document.querySelector('.cast-plots').scrollIntoView());
        } else {
            await page.evaluate(() => window.scrollTo(0, 0));
        }
        if (name === 'web-cast-readout') {
            // Zoomed in twice on the T–S diagram, a point read by the keys.
            const figure = page.locator('[data-plot="ts"]');
            await figure.focus();
            await page.keyboard.press('+');
            await page.keyboard.press('+');
            await page.keyboard.press('Home');
            for (let i = 0; i < 40; ++i) {
                await page.keyboard.press('ArrowRight');
            }
            await page.locator('.cast-plot-panel:has([data-plot="ts"])').screenshot({ path: path.join(outputDir, `${name}.png`) });
        } else {
            await page.screenshot({ path: path.join(outputDir, `${name}.png`) });
        }
        console.log(`${name}.png`);
        await context.close();
    }
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
});
