// Screenshots of the cast page for the docs, in headless Chromium: two stations of a made-up CTD
// profile computed and plotted, at 1280x800 light and dark, and on a 360x740 phone.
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
        ['web-cast-phone', { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }],
    ];
    for (const [name, options] of shots) {
        const context = await browser.newContext({ deviceScaleFactor: 1, ...options });
        const page = await context.newPage();
        await page.goto(`${server.url}cast.html#columns=potential-density,sound-speed,potential-temperature&cast=station`);
        await page.waitForSelector('body[data-ready="true"]');
        await page.setInputFiles('input[type="file"]', file);
        await page.click('[data-command="compute"]');
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.screenshot({ path: path.join(outputDir, `${name}.png`) });
        console.log(`${name}.png`);
        await context.close();
    }
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
});
