// The cast page in Debian's Chromium, driven as a user drives it: a file opened or dropped or pasted,
// columns ticked, Compute, the table downloaded. The download must be byte for byte what nerlo-calc
// writes for the same file, columns and options, and the messages nerlo-calc's. Every test also fails
// on an error in the browser's console.
'use strict';

const { describe, it, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { pageDir, servePage, launchBrowser } = require('./harness');

const nerloCalc = process.env.NERLO_CALC ?? path.join(__dirname, '../../../build/cli/nerlo-calc');
const castFileUrl = pathToFileURL(path.join(pageDir, 'cast.html')).href;

let server;
let browser;
let context;
let consoleErrors;
let scratch;

before(async () => {
    assert.ok(fs.existsSync(nerloCalc), `nerlo-calc to compare with: ${nerloCalc}`);
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'nerlo-cast-'));
    server = await servePage();
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
    await server?.stop();
    fs.rmSync(scratch, { recursive: true, force: true });
});

afterEach(async () => {
    await context?.close();
    context = undefined;
    assert.deepEqual(consoleErrors, [], 'errors in the console');
});

async function openCastPage(url = `${server.url}cast.html`, options = {}) {
    context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true, ...options });
    const page = await context.newPage();
    consoleErrors = [];
    page.on('console', (message) => {
        if (message.type() === 'error') {
            consoleErrors.push(message.text());
        }
    });
    page.on('pageerror', (error) => consoleErrors.push(error.message));
    await page.goto(url);
    await page.waitForSelector('body[data-ready="true"]');
    return page;
}

// A CTD-like table: casts one after another, pressure increasing in each, with a few bad cells.
function castTable(rows, { casts = 2, badCells = true } = {}) {
    const lines = ['station,P,T,S,flag'];
    const perCast = Math.ceil(rows / casts);
    for (let row = 0; row < rows; ++row) {
        const cast = Math.floor(row / perCast);
        const p = (row % perCast) * 2.5;
        const t = 2 + 18 * Math.exp(-p / 600) + cast * 0.3 + Math.sin(row) * 0.01;
        const s = 34.6 + 0.5 * Math.exp(-p / 400) + cast * 0.02;
        let cells = [`st${cast + 1}`, p.toFixed(1), t.toFixed(4), s.toFixed(4), '"a, quoted ""note"""'];
        if (badCells && row === 7) {
            cells[2] = 'fill';
        }
        if (badCells && row === 11) {
            cells[3] = '';
        }
        lines.push(cells.join(','));
    }
    return lines.join('\n') + '\n';
}

function writeScratch(name, text) {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, text);
    return file;
}

function runNerloCalc(args, cwd) {
    const run = spawnSync(nerloCalc, args, { cwd, maxBuffer: 1 << 30 });
    return { stdout: run.stdout, stderr: run.stderr.toString(), status: run.status };
}

async function tick(page, names) {
    for (const name of names) {
        await page.check(`input[type="checkbox"][data-property="${name}"]`);
    }
}

// Presses Compute (or runs what starts a run) and waits until the run has ended and its plots are drawn.
async function computed(page, start = () => page.click('[data-command="compute"]')) {
    const runs = await page.evaluate(() => Number(document.body.dataset.runs ?? 0));
    await start();
    await page.waitForFunction((before) => Number(document.body.dataset.runs ?? 0) > before, runs);
}

const headerNames = (page) => page.$$eval('[data-role="table"] [role="columnheader"] .cast-head-name', (cells) => cells.map((cell) => cell.textContent));

async function downloadTable(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('[data-command="download-csv"]')]);
    return fs.readFileSync(await download.path());
}

describe('the cast page computes as nerlo-calc does', () => {
    const cases = [
        { title: 'properties of a 10^4-row table', rows: 10000, columns: ['density', 'sound-speed', 'potential-temperature'], options: [] },
        { title: 'the methods chosen', rows: 500, columns: ['sound-speed', 'adiabatic-lapse-rate', 'max-density-temperature'],
          options: [['sound-speed', 'chen-millero'], ['lapse-rate', 'bryden'], ['max-density', 'caldwell']] },
        { title: 'every property', rows: 50, columns: null, options: [] },
    ];
    for (const { title, rows, columns, options } of cases) {
        it(title, async () => {
            const file = writeScratch('profile.csv', castTable(rows));
            const page = await openCastPage();
            const names = columns ?? (await page.$$eval('[data-role="property-columns"] input', (boxes) => boxes.map((box) => box.dataset.property)));
            await page.setInputFiles('input[type="file"]', file);
            await tick(page, names);
            for (const [option, word] of options) {
                await page.selectOption(`select[data-option="${option}"]`, word);
            }
            await computed(page);
            const expected = runNerloCalc(['table', ...names, ...options.flatMap(([o, w]) => [`--${o}`, w]), 'profile.csv'], scratch);
            assert.equal(expected.status, 1, 'the bad cells make nerlo-calc report');
            assert.ok(Buffer.from(expected.stdout).equals(await downloadTable(page)), 'the downloaded table is nerlo-calc\'s');
            const status = await page.textContent('[data-role="status"]');
            assert.match(status, new RegExp(`^${rows.toLocaleString("en")} rows; `));
            assert.equal(status.split('; ')[1].split(' (and')[0], expected.stderr.split('\n')[0]);
            assert.equal(await page.textContent('[data-role="messages"]'), expected.stderr.trimEnd());
            assert.deepEqual(await headerNames(page), ['station', 'P', 'T', 'S', 'flag', ...names]);
            for (const plot of ['profile', 'ts']) {
                assert.equal(await page.locator(`[data-plot="${plot}"] svg path`).count() > 0, true, `the ${plot} plot`);
            }
        });
    }

    it('a Sea-Bird .cnv cast with bad flags, and the cast options', async () => {
        const cnv = fs.readFileSync(path.join(__dirname, '../../../cli/tests/cnv/its90_with_bad_flags.cnv'));
        fs.writeFileSync(path.join(scratch, 'st12.cnv'), cnv);
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', path.join(scratch, 'st12.cnv'));
        // The name shows at once, the settings once the header is read (Compute enabled again).
        await page.waitForFunction(() => document.querySelector('[data-role="file-name"]').textContent.startsWith('st12.cnv') &&
            !document.querySelector('[data-command="compute"]').disabled);
        // The file gives its latitude: the page asks for none.
        assert.equal(await page.locator('[data-role="latitude"]').isVisible(), false);
        const columns = ['salinity', 'density', 'potential-density'];
        await tick(page, columns);
        await page.fill('input[data-option="reference-pressure"]', '1000');
        await page.locator('input[data-option="reference-pressure"]').dispatchEvent('change');
        await computed(page);
        const expected = runNerloCalc(['table', ...columns, '--reference-pressure', '1000', 'st12.cnv'], scratch);
        assert.ok(expected.stdout.equals(await downloadTable(page)), 'the downloaded table is nerlo-calc\'s');
        assert.equal(await page.textContent('[data-role="messages"]'), expected.stderr.trimEnd());
        assert.match(await page.textContent('[data-role="status"]'), /^4 rows; /);

        const plain = writeScratch('its90.csv', castTable(40, { badCells: false }));
        await page.setInputFiles('input[type="file"]', plain);
        await page.selectOption('select[data-option="temperature-scale"]', 'its90');
        await computed(page);
        const its90 = runNerloCalc(['table', ...columns, '--reference-pressure', '1000', '--temperature-scale', 'its90', 'its90.csv'], scratch);
        assert.ok(its90.stdout.equals(await downloadTable(page)));
    });

    it('a raw .cnv cast to a binned downcast: the downcast, loop edit and bin size controls', async () => {
        const cnv = fs.readFileSync(path.join(__dirname, '../../../cli/tests/cnv/raw_cast_interval.cnv'));
        fs.writeFileSync(path.join(scratch, 'raw.cnv'), cnv);
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', path.join(scratch, 'raw.cnv'));
        const columns = ['salinity', 'potential-density', 'n2', 'sound-speed'];
        await tick(page, columns);
        await page.check('input[type="checkbox"][data-role="downcast"]');
        await page.check('input[type="checkbox"][data-role="loop-edit"]');
        await page.fill('[data-role="bin-size"]', '1');
        await page.locator('[data-role="bin-size"]').dispatchEvent('change');
        await computed(page);
        const expected = runNerloCalc(['table', ...columns, '--downcast', '--loop-edit', '--bin', '1', 'raw.cnv'], scratch);
        assert.ok(expected.stdout.equals(await downloadTable(page)), 'the downloaded table is nerlo-calc\'s');
        assert.match(await page.textContent('[data-role="status"]'), /^4 rows; /);
        assert.deepEqual((await headerNames(page)).slice(4, 6), ['scans', 'salinity']);
        // The choice stays in the address; the bins are drawn over the raw scans, faint.
        assert.match(new URL(page.url()).hash, /downcast=1&loop-edit=1&bin=1/);
        assert.equal(await page.locator('[data-plot="profile"] [data-role="raw-scans"] path').count(), 1);
        assert.equal(await page.locator('[data-plot="profile"] [data-role="lines"] path').count(), 1);
    });

    it('downloads the sound-velocity profile in each format as nerlo-calc svp writes it', async () => {
        const cnv = fs.readFileSync(path.join(__dirname, '../../../cli/tests/cnv/raw_cast_interval.cnv'));
        fs.writeFileSync(path.join(scratch, 'svp.cnv'), cnv);
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', path.join(scratch, 'svp.cnv'));
        await page.fill('input[data-option="frequency"]', '38');
        await page.locator('input[data-option="frequency"]').dispatchEvent('change');
        const formats = await page.$$eval('[data-command="download-svp"]', (buttons) => buttons.map((b) => b.dataset.format));
        assert.deepEqual(formats, ['asvp', 'abs', 'caris', 'hypack', 'sonardyne', 'elac', 'csv']);
        for (const format of formats) {
            const [download] = await Promise.all([page.waitForEvent('download'),
                page.click(`[data-command="download-svp"][data-format="${format}"]`)]);
            const extension = format === 'caris' ? '.svp' : format === 'hypack' ? '.vel' : format === 'sonardyne' ? '.pro'
                : format === 'elac' ? '.sva' : `.${format}`;
            assert.equal(download.suggestedFilename(), `svp${extension}`);
            const options = format === 'abs' ? ['--frequency', '38'] : [];
            const expected = format === 'caris'
                ? (fs.rmSync(path.join(scratch, 'profile'), { force: true }),
                runNerloCalc(['svp', '--format', format, 'svp.cnv', '-o', 'profile'], scratch),
                fs.readFileSync(path.join(scratch, 'profile')))
                : runNerloCalc(['svp', '--format', format, ...options, 'svp.cnv'], scratch).stdout;
            assert.ok(expected.equals(fs.readFileSync(await download.path())), `the ${format} profile is nerlo-calc's`);
        }
    });

    it('the profile columns along casts told apart by a column, at the latitude given', async () => {
        const file = writeScratch('casts.csv', castTable(3000, { casts: 3 }));
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', file);
        const columns = ['depth', 'n2', 'geopotential-anomaly', 'mean-sound-speed', 'potential-density'];
        await tick(page, columns);
        await page.fill('[data-role="latitude"]', '45');
        await page.locator('[data-role="latitude"]').dispatchEvent('change');
        await page.selectOption('select[data-option="cast"]', 'station');
        await computed(page);
        const expected = runNerloCalc(['table', ...columns, '--latitude', '45', '--cast', 'station', 'casts.csv'], scratch);
        assert.ok(expected.stdout.equals(await downloadTable(page)), 'the downloaded table is nerlo-calc\'s');
        assert.equal(await page.textContent('[data-role="messages"]'), expected.stderr.trimEnd());
        // One line a cast in each plot.
        assert.equal(await page.locator('[data-plot="profile"] svg g[clip-path] path').count(), 3);
    });

    it('a table that nerlo-calc cannot read gets its message and no download', async () => {
        const file = writeScratch('wrong.csv', 'depth;temp;sal\n1;2;3\n');
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', file);
        await tick(page, ['density']);
        await computed(page);
        const expected = runNerloCalc(['table', 'density', 'wrong.csv'], scratch);
        assert.equal(expected.status, 2);
        // nerlo-calc's message, its advice in the page's terms.
        assert.equal(await page.textContent('[data-role="status"]'),
            expected.stderr.trim().split('\n').join(' ').replace("use --delimiter ';'", 'choose ; as the delimiter in the settings'));
        assert.equal(await page.isDisabled('[data-command="download-csv"]'), true);
    });

    it('a file named as the page\'s own output files is read as any other', async () => {
        for (const name of ['output', 'messages']) {
            const file = writeScratch(name, castTable(30));
            const page = await openCastPage();
            await page.setInputFiles('input[type="file"]', file);
            await tick(page, ['density']);
            await computed(page);
            const expected = runNerloCalc(['table', 'density', name], scratch);
            assert.ok(expected.stdout.equals(await downloadTable(page)), `the table of the file named ${name}`);
            assert.equal(await page.textContent('[data-role="messages"]'), expected.stderr.trimEnd());
        }
    });

    it('says what is wrong with a file in the page\'s terms', async () => {
        const utf16 = Buffer.from('\ufeffP,T,S\r\n0,10,35\r\n', 'utf16le');
        const noEnd = fs.readFileSync(path.join(__dirname, '../../../cli/tests/cnv/its90_with_bad_flags.cnv'), 'latin1').replace('*END*\n', '');
        const cases = [
            { file: 'depth.csv', text: 'z,T,S\n10,12,35\n', columns: ['density'],
              says: 'no pressure column: the pressure from the depth needs the latitude: enter it in the latitude field (in the settings) or give the table a lat column' },
            { file: 'semicolons.csv', text: 'P;T;S\n0;10;35\n', columns: ['density', 'n2'], latitude: '30',
              says: 'the file seems to be separated by \';\': choose ; as the delimiter in the settings' },
            { file: 'utf16.csv', text: utf16, columns: ['n2'], latitude: '30', says: 'the file seems to be UTF-16' },
            { file: 'image.csv', text: Buffer.from([0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x0a]), columns: ['density'], says: 'the file seems to be binary' },
            { file: 'no-end.cnv', text: noEnd, columns: ['density'], says: 'no-end.cnv:18: the header has no *END* line' },
        ];
        const page = await openCastPage();
        for (const { file, text, columns, latitude, says } of cases) {
            await page.setInputFiles('input[type="file"]', writeScratch(file, text));
            for (const box of await page.$$('input[type="checkbox"]:checked')) {
                await box.uncheck();
            }
            await tick(page, columns);
            if (latitude) {
                await page.fill('[data-role="latitude"]', latitude);
                await page.locator('[data-role="latitude"]').dispatchEvent('change');
            }
            await computed(page);
            const messages = await page.textContent('[data-role="messages"]');
            assert.ok(messages.includes(says), `${file}: ${messages}`);
            assert.doesNotMatch(messages, /--(latitude|delimiter)/);
        }
    });

    it('a pasted table and a dropped file', async () => {
        const page = await openCastPage();
        await tick(page, ['density']);
        await page.click('.cast-paste summary');
        await page.fill('#cast-pasted', 'P,T,S\n10,5,35\n1000,2,34.7');
        await computed(page, () => page.click('[data-command="use-pasted"]'));
        assert.equal(await page.textContent('[data-role="status"]'), '2 rows');
        const pasted = writeScratch('pasted.csv', 'P,T,S\n10,5,35\n1000,2,34.7\n');
        assert.ok(runNerloCalc(['table', 'density', pasted]).stdout.equals(await downloadTable(page)));

        const dropped = castTable(20, { badCells: false });
        await page.evaluate((text) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([text], 'dropped.csv', { type: 'text/csv' }));
            document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, dropped);
        await page.waitForFunction(() => document.querySelector('[data-role="status"]').textContent === '20 rows');
        assert.ok(runNerloCalc(['table', 'density', writeScratch('dropped.csv', dropped)]).stdout.equals(await downloadTable(page)));
    });
});

// The violations axe-core finds on the page that are critical or serious.
async function seriousViolations(page) {
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    const { violations } = await page.evaluate(() => window.axe.run(document));
    return violations
        .filter((violation) => ['critical', 'serious'].includes(violation.impact))
        .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

describe('the cast page as a document', () => {
    for (const [title, options] of [
        ['light', { colorScheme: 'light' }],
        ['dark', { colorScheme: 'dark' }],
        ['forced colours', { forcedColors: 'active' }],
        ['a phone', { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true }],
    ]) {
        it(`has no serious accessibility fault, ${title}`, async () => {
            const page = await openCastPage(undefined, options);
            assert.deepEqual(await seriousViolations(page), [], 'before a file');
            await page.setInputFiles('input[type="file"]', writeScratch('axe.csv', castTable(300)));
            await tick(page, ['density', 'potential-temperature']);
            await computed(page);
            await page.click('[data-role="messages-box"] summary');
            assert.deepEqual(await seriousViolations(page), [], 'with the table, plots and messages');
            // Nothing wider than the screen.
            assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
        });
    }

    it('keeps the chosen columns and methods in its address, and works from its file', async () => {
        const page = await openCastPage(castFileUrl);
        await tick(page, ['sound-speed', 'density']);
        await page.selectOption('select[data-option="sound-speed"]', 'wilson');
        const address = page.url();
        assert.match(address, /#columns=sound-speed%2Cdensity&sound-speed=wilson$/);
        const again = await context.newPage();
        await again.goto(address);
        await again.waitForSelector('body[data-ready="true"]');
        assert.equal(await again.isChecked('[data-property="sound-speed"]'), true);
        assert.equal(await again.isChecked('[data-property="density"]'), true);
        assert.equal(await again.isChecked('[data-property="bulk-modulus"]'), false);
        assert.equal(await again.inputValue('select[data-option="sound-speed"]'), 'wilson');
        // The columns come in the order they were ticked, as nerlo-calc's arguments.
        await again.setInputFiles('input[type="file"]', writeScratch('order.csv', castTable(30, { badCells: false })));
        await again.click('[data-command="compute"]');
        const [download] = await Promise.all([again.waitForEvent('download'), again.click('[data-command="download-csv"]')]);
        const expected = runNerloCalc(['table', 'sound-speed', 'density', '--sound-speed', 'wilson', 'order.csv'], scratch);
        assert.ok(expected.stdout.equals(fs.readFileSync(await download.path())));
    });

    it('names each column in English, with its unit', async () => {
        const page = await openCastPage();
        const title = (name) => page.locator(`label:has([data-property="${name}"])`).getAttribute('title');
        assert.equal(await title('sound-speed'), 'speed of sound in sea water, m s⁻¹');
        assert.equal(await title('n2'), 'square of the Brunt-Vaisala frequency, s⁻²');
    });

    it('is reached from the calculator page', async () => {
        const page = await openCastPage();
        await page.goto(server.url);
        await page.waitForSelector('body[data-state="ready"]');
        await page.click('a[href="cast.html"]');
        await page.waitForSelector('body[data-ready="true"]');
        assert.equal(new URL(page.url()).pathname, '/cast.html');
    });

    it('downloads its plots as PNG and SVG', async () => {
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', writeScratch('plots.csv', castTable(200, { badCells: false })));
        await tick(page, ['density', 'potential-temperature']);
        await computed(page);
        for (const plot of ['profile', 'ts']) {
            const [png] = await Promise.all([page.waitForEvent('download'), page.click(`[data-command="download-${plot}-png"]`)]);
            assert.equal(png.suggestedFilename(), `plots-${plot}.png`);
            assert.deepEqual([...fs.readFileSync(await png.path()).subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
            const [svg] = await Promise.all([page.waitForEvent('download'), page.click(`[data-command="download-${plot}-svg"]`)]);
            const text = fs.readFileSync(await svg.path(), 'utf8');
            assert.match(text, /^<\?xml[^>]*>\n<svg [^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
        }
        // The T–S diagram's isopycnals are labelled with σθ values.
        const labels = await page.$$eval('[data-plot="ts"] svg text', (texts) => texts.map((text) => text.textContent));
        assert.ok(labels.some((label) => /^2[4-8]\.\d$/.test(label)), labels.join(' '));
    });
});

// A table of the given rows, quickly: pressure down a smooth profile.
function bigTable(rows) {
    const lines = new Array(rows + 1);
    lines[0] = 'P,T,S';
    for (let row = 0; row < rows; ++row) {
        const p = (row % 50000) * 0.2;
        lines[row + 1] = `${p.toFixed(1)},${(2 + 18 * Math.exp(-p / 600)).toFixed(3)},${(34.6 + 0.5 * Math.exp(-p / 400)).toFixed(3)}`;
    }
    return lines.join('\n') + '\n';
}

// The boxes of the elements a selector finds, in page pixels.
const boxes = (page, selector) => page.$$eval(selector, (elements) => elements.map((element) => {
    const { left, right, top, bottom } = element.getBoundingClientRect();
    return { left, right, top, bottom, text: element.textContent };
}));
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe('the cast page with real casts and big files', () => {
    it('computes in its worker, shows the table command\'s progress, and Cancel stops it at once', async () => {
        const page = await openCastPage();
        await page.evaluate(() => {
            window.longTasks = [];
            new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((entry) => entry.duration)))
                .observe({ type: 'longtask' });
        });
        await page.setInputFiles('input[type="file"]', writeScratch('long.csv', bigTable(600000)));
        await tick(page, ['density', 'sound-speed', 'potential-temperature']);
        await page.click('[data-command="compute"]');
        const bar = page.locator('[role="progressbar"]');
        await page.waitForFunction(() => Number(document.querySelector('[role="progressbar"]').getAttribute('aria-valuenow')) > 0);
        assert.match(await bar.getAttribute('aria-valuetext'), /^long\.csv: [\d,]+ rows$/);
        assert.match(await page.textContent('[data-role="status"]'), /^Computing long\.csv/);
        const stopped = await page.evaluate(() => new Promise((resolve) => {
            const start = performance.now();
            new MutationObserver((_, observer) => {
                if (document.querySelector('[data-role="status"]').textContent.startsWith('Stopped')) {
                    observer.disconnect();
                    resolve(performance.now() - start);
                }
            }).observe(document.body, { subtree: true, childList: true, characterData: true });
            document.querySelector('[data-command="cancel"]').click();
        }));
        assert.ok(stopped < 200, `stopped after ${stopped} ms`);
        assert.equal(await bar.isVisible(), false);
        assert.equal(await page.isVisible('[data-command="cancel"]'), false);
        // The next run starts a new worker and completes, the page never blocked for 200 ms meanwhile.
        await computed(page);
        assert.equal(await page.textContent('[data-role="status"]'), '600,000 rows');
        assert.deepEqual(await page.evaluate(() => window.longTasks.filter((duration) => duration > 200)), []);
    });

    it('plots only the rows the table computed, over their range, with units on every axis and header', async () => {
        // Scans taken out of the water at the end: out of range, left empty by the table command.
        const lines = ['P,T,S'];
        for (let p = 0; p <= 200; p += 2) {
            lines.push(`${p},${(15 - p / 40).toFixed(3)},${(35 + p / 2000).toFixed(4)}`);
        }
        lines.push('3,-14.7,68.6', '2,41,0.5');
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', writeScratch('out-of-water.csv', lines.join('\n') + '\n'));
        await tick(page, ['density', 'potential-temperature']);
        await computed(page);
        const ticks = async (plot, axis) => (await page.$$eval(`[data-plot="${plot}"] svg g.tick text`, (texts) => texts.map((t) => t.textContent)))
            .map(Number);
        const tsTicks = await ticks('ts');
        assert.ok(Math.max(...tsTicks) < 36 && Math.min(...tsTicks) > 9, `T–S ticks: ${tsTicks}`);
        const titles = await page.$$eval('[data-plot] svg > text', (texts) => texts.map((text) => text.textContent));
        // Shortened where the plot is narrow, never without the unit.
        for (const expected of [/^(density: )?sea water density, kg m⁻³$/, /^P: pressure, dbar$/, /^S: salinity$/,
            /^(potential-temperature: )?sea water potential temperature, °C$/]) {
            assert.ok(titles.some((title) => expected.test(title)), `${expected}: ${titles.join(' | ')}`);
        }
        const meanings = await page.$$eval('.cast-head-meaning', (cells) => cells.map((cell) => cell.textContent));
        assert.deepEqual(meanings, ['pressure, dbar', 'temperature, °C', 'salinity', 'sea water density, kg m⁻³', 'sea water potential temperature, °C']);
    });

    it('draws the T–S diagram of the primary sensor, the table command\'s inputs', async () => {
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', path.join(__dirname, '../../../cli/tests/cnv/ipts68_two_sensors.cnv'));
        await tick(page, ['density']);
        await computed(page);
        assert.equal(await page.inputValue('[data-role="ts-y"]'), 't068C');
        assert.equal(await page.inputValue('[data-role="ts-x"]'), 'sal00');
        assert.equal(await page.inputValue('[data-role="profile-y"]'), 'prSM');
        // Both axes can be chosen; the secondary sensor is named as such.
        await page.selectOption('[data-role="ts-y"]', 't168C');
        await page.waitForFunction(() => [...document.querySelectorAll('[data-plot="ts"] svg > text')].some((text) => text.textContent.includes('secondary sensor')));
    });

    it('reduces a long cast to the plot\'s pixels and keeps its SVG a vector drawing', async () => {
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', writeScratch('reduced.csv', bigTable(100000)));
        await tick(page, ['density']);
        await computed(page);
        for (const plot of ['profile', 'ts']) {
            const points = await page.$eval(`[data-plot="${plot}"] [data-role="lines"] path`, (path) => path.getAttribute('d').split(/[ML]/).length);
            assert.ok(points > 100 && points < 4 * 800, `${plot}: ${points} points`);
        }
        const [svg] = await Promise.all([page.waitForEvent('download'), page.click('[data-command="download-ts-svg"]')]);
        assert.ok(fs.statSync(await svg.path()).size < 200000);
    });

    it('draws a noisy cast as the pixels it passes through, and counts the casts its legend has no room for', async () => {
        const lines = ['station,P,T,S'];
        for (let row = 0; row < 120000; ++row) {
            const p = (row % 2000) * 0.5;
            lines.push(`${Math.floor(row / 2000)},${p},${(4 + 10 * Math.exp(-p / 300) + 0.3 * Math.sin(row * 7)).toFixed(3)},${(34.8 + 0.2 * Math.cos(row * 3)).toFixed(3)}`);
        }
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', writeScratch('noisy.csv', lines.join('\n') + '\n'));
        await tick(page, ['density']);
        await page.selectOption('select[data-option="cast"]', 'station');
        await computed(page);
        const drawn = await page.$$eval('[data-plot="ts"] [data-role="lines"] path', (paths) => paths.map((path) => [path.dataset.drawn, path.getAttribute('d').length]));
        assert.equal(drawn.length, 60);
        assert.ok(drawn.every(([kind]) => kind === 'dots'));
        assert.ok(drawn.reduce((sum, [, length]) => sum + length, 0) < 3e6);
        const legend = await boxes(page, '[data-plot="ts"] [data-role="legend"] text');
        assert.match(legend.at(-1).text, /^and \d+ more$/);
        assert.equal(legend.length - 1 + Number(/\d+/.exec(legend.at(-1).text)[0]), 60);
        legend.forEach((item, i) => assert.ok(legend.slice(i + 1).every((other) => !overlap(item, other)), item.text));
    });

    it('scrolls its table to every row, by scroll bar, keys and row number, and shows each cell whole', async () => {
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', writeScratch('tall.csv', bigTable(300000)));
        await tick(page, ['sound-speed']);
        await computed(page);
        const grid = page.locator('[data-role="table"]');
        const lastRow = () => page.$$eval('[data-role="table"] [role="row"]', (rows) => Math.max(...rows.map((row) => Number(row.getAttribute('aria-rowindex')))));
        await grid.focus();
        await page.keyboard.press('End');
        assert.equal(await lastRow(), 300001);
        await page.keyboard.press('Home');
        await page.keyboard.press('PageDown');
        assert.ok((await lastRow()) < 100);
        await grid.evaluate((element) => { element.scrollTop = element.scrollHeight; });
        await page.waitForFunction(() => [...document.querySelectorAll('[data-role="table"] [role="row"]')].some((row) => row.getAttribute('aria-rowindex') === '300001'));
        await page.fill('[data-role="go-to-row"]', '123456');
        await page.press('[data-role="go-to-row"]', 'Enter');
        const firstShown = await page.$eval('[data-role="table"] .cast-body [role="row"]', (row) => row.getAttribute('aria-rowindex'));
        assert.equal(firstShown, '123457');
        const cut = await page.$$eval('[data-role="table"] [role="cell"]', (cells) => cells.filter((cell) => cell.scrollWidth > cell.clientWidth).length);
        assert.equal(cut, 0);
    });

    it('says which limit a table too long for the page passes', async () => {
        const page = await openCastPage(`${server.url}cast.html?row-limit=1000`);
        // Far longer than the limit: said at once; a little longer: said when the run gets there.
        await page.setInputFiles('input[type="file"]', writeScratch('long.csv', bigTable(5000)));
        await tick(page, ['density']);
        await computed(page);
        assert.equal(await page.textContent('[data-role="status"]'), 'long.csv has about 5,000 rows, more than 1,000, the most this page ' +
            'computes (the table must fit in the memory of one browser tab): nerlo-calc table computes it whole.');
        await page.setInputFiles('input[type="file"]', writeScratch('limit.csv', bigTable(1400)));
        await computed(page);
        assert.equal(await page.textContent('[data-role="status"]'), 'limit.csv has more than 1,000 rows, the most this page computes ' +
            '(the table must fit in the memory of one browser tab): nerlo-calc table computes it whole.');
        // The worker was started again: a shorter file computes.
        await page.setInputFiles('input[type="file"]', writeScratch('short.csv', bigTable(500)));
        await computed(page);
        assert.equal(await page.textContent('[data-role="status"]'), '500 rows');
    });

    it('takes several files as several casts: overlaid, named in the legend, each table downloaded', async () => {
        const page = await openCastPage(undefined, { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
        const first = writeScratch('station-1.csv', castTable(300, { casts: 1, badCells: false }));
        const second = writeScratch('station-2.csv', castTable(200, { casts: 1, badCells: false }).replace(/,3(\d)\.(\d)/g, ',3$1.$2'));
        await page.setInputFiles('input[type="file"]', [first, second]);
        await tick(page, ['density']);
        await computed(page);
        assert.equal(await page.textContent('[data-role="status"]'), 'station-1.csv: 300 rows. station-2.csv: 200 rows');
        for (const plot of ['profile', 'ts']) {
            const legend = await boxes(page, `[data-plot="${plot}"] [data-role="legend"] text`);
            assert.deepEqual(legend.map((item) => item.text), ['station-1.csv', 'station-2.csv']);
            assert.equal(await page.locator(`[data-plot="${plot}"] [data-role="lines"] path`).count(), 2);
            // On the phone's width nothing in the legend covers an axis's title or ticks.
            const others = await boxes(page, `[data-plot="${plot}"] svg > text, [data-plot="${plot}"] g.tick text`);
            for (const item of legend) {
                assert.deepEqual(others.filter((other) => overlap(item, other)).map((other) => other.text), [], `${plot}: ${item.text}`);
            }
        }
        await page.selectOption('[data-role="table-choice"] select', '1');
        assert.ok(runNerloCalc(['table', 'density', 'station-2.csv'], scratch).stdout.equals(await downloadTable(page)));
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
    });
});

describe('the cast page as a CTD viewer', () => {
    it('lists each cast with what its header says, and reads and zooms its plots by mouse, touch and keys', async () => {
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', [path.join(__dirname, '../../../cli/tests/cnv/its90_with_bad_flags.cnv'),
            writeScratch('plain.csv', castTable(400, { casts: 1, badCells: false }))]);
        await tick(page, ['density']);
        await computed(page);
        const stations = await page.$$eval('[data-role="stations"] tbody tr', (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
        assert.deepEqual(stations, [
            ['its90_with_bad_flags.cnv', '12', '44 39.36 N, 063 34.89 W', '—', 'SBE 9', '4'],
            ['plain.csv', '—', '—', '—', '—', '400'],
        ]);
        // The pointer over a drawn point: its values.
        const figure = page.locator('[data-plot="profile"]');
        await figure.scrollIntoViewIfNeeded();
        const point = await page.$eval('[data-plot="profile"] [data-role="lines"] path:nth-of-type(2)', (path) => {
            const svg = path.ownerSVGElement;
            const [x, y] = path.getAttribute('d').slice(1).split(/[ML]/)[5].split(',').map(Number);
            const box = svg.getBoundingClientRect();
            const scale = box.width / Number(svg.getAttribute('width'));
            return { x: box.left + x * scale, y: box.top + y * scale };
        });
        await page.mouse.move(point.x, point.y);
        const readout = page.locator('[data-plot="profile"] + [data-role="readout"]');
        assert.match(await readout.textContent(), /^plain\.csv, row \d+: P [\d.]+ dbar, density [\d.]+ kg m⁻³$/);
        // The keys: from the first point on, zoom in and back.
        await figure.focus();
        await page.keyboard.press('Home');
        await page.keyboard.press('ArrowRight');
        assert.equal(await readout.textContent(), 'its90_with_bad_flags.cnv, row 2: prDM 2.000 dbar, density 1026.1971 kg m⁻³');
        await page.keyboard.press('ArrowLeft');
        assert.equal(await readout.textContent(), 'its90_with_bad_flags.cnv, row 1: prDM 1.000 dbar, density 1026.1915 kg m⁻³');
        const yTicks = () => page.$$eval('[data-plot="profile"] svg g.tick text', (texts) => texts.map((text) => Number(text.textContent)));
        const whole = await yTicks();
        await page.keyboard.press('+');
        await page.keyboard.press('+');
        assert.equal(await figure.getAttribute('data-zoomed'), 'true');
        assert.notDeepEqual(await yTicks(), whole);
        await page.keyboard.press('0');
        assert.deepEqual(await yTicks(), whole);
        // The wheel zooms about the pointer; a pinch of two fingers too.
        await page.mouse.move(point.x, point.y);
        await page.mouse.wheel(0, -300);
        await page.waitForFunction(() => document.querySelector('[data-plot="profile"]').dataset.zoomed === 'true');
        await page.keyboard.press('0');
        const spread = await page.evaluate(({ x, y }) => {
            const target = document.querySelector('[data-plot="profile"]');
            const send = (type, id, dx) => target.dispatchEvent(new PointerEvent(type, {
                pointerId: id, pointerType: 'touch', clientX: x + dx, clientY: y, bubbles: true, isPrimary: id === 1,
            }));
            send('pointerdown', 1, -20);
            send('pointerdown', 2, 20);
            send('pointermove', 2, 60);
            send('pointermove', 2, 100);
            send('pointerup', 1, -20);
            send('pointerup', 2, 100);
            return target.dataset.zoomed;
        }, point);
        assert.equal(spread, 'true');
    });

    it('prints its plots and its table\'s first page without the controls', async () => {
        const page = await openCastPage();
        await page.setInputFiles('input[type="file"]', writeScratch('printed.csv', castTable(300, { casts: 1, badCells: false })));
        await tick(page, ['density']);
        await computed(page);
        await page.emulateMedia({ media: 'print' });
        await page.evaluate(() => dispatchEvent(new Event('beforeprint')));
        for (const hidden of ['[data-command="compute"]', '.cast-options', '[data-role="table"]', '.cast-plot-controls']) {
            assert.equal(await page.isVisible(hidden), false, hidden);
        }
        assert.equal(await page.isVisible('[data-plot="profile"] svg'), true);
        assert.equal(await page.isVisible('[data-plot="ts"] svg'), true);
        assert.equal(await page.locator('.cast-print-table tbody tr').count(), 45);
        assert.equal(await page.textContent('.cast-print-table caption'), 'printed.csv: rows 1 to 45 of 300; the whole table is the page\'s CSV download.');
        const pdf = await page.pdf({ format: 'A4' });
        assert.ok(pdf.length > 1000);
    });

    for (const [title, options] of [
        ['at 400 % zoom', { viewport: { width: 320, height: 200 } }],
        ['on a phone', { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true }],
    ]) {
        it(`keeps to the screen's width with targets of 24 px or more, ${title}`, async () => {
            const page = await openCastPage(undefined, options);
            await page.setInputFiles('input[type="file"]', writeScratch('narrow.csv', castTable(300, { casts: 3 })));
            await tick(page, ['density', 'potential-temperature']);
            await page.selectOption('select[data-option="cast"]', 'station');
            await computed(page);
            await page.click('[data-role="messages-box"] summary');
            assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), true);
            const small = await page.$$eval('a, button, summary, select, input:not([type="checkbox"]):not([type="file"]), label.cast-choice',
                (targets) => targets.filter((target) => target.offsetParent !== null && target.getBoundingClientRect().height < 24)
                    .map((target) => `${target.tagName} ${target.textContent.trim().slice(0, 20)} ${target.getBoundingClientRect().height}`));
            assert.deepEqual(small, []);
        });
    }
});

describe('the cast page\'s T–S diagram', () => {
    // A narrow water mass (S 34.568 to 34.569) and one that reaches past the equation of state's ranges.
    const narrow = ['P,T,S', ...Array.from({ length: 60 }, (_, i) => `${i * 10},${(3.2 - i * 0.002).toFixed(4)},${(34.568 + i / 60000).toFixed(6)}`)];
    const wide = ['P,T,S', ...Array.from({ length: 60 }, (_, i) => `${i * 10},${(39.5 - i * 0.7).toFixed(3)},${(41.9 - i * 0.6).toFixed(3)}`)];
    for (const [title, lines] of [['a narrow range', narrow], ['a range past the equation of state\'s', wide]]) {
        it(`labels each isopycnal once, inside the diagram, with ticks that do not touch, over ${title}`, async () => {
            const page = await openCastPage();
            await page.setInputFiles('input[type="file"]', writeScratch('ts.csv', lines.join('\n') + '\n'));
            await tick(page, ['density']);
            await computed(page);
            const isopycnals = await page.$$eval('[data-plot="ts"] [data-role="isopycnals"] path', (paths) => paths.map((path) => path.getAttribute('d')));
            assert.ok(isopycnals.length >= 3, `${isopycnals.length} isopycnals`);
            const labels = await boxes(page, '[data-plot="ts"] [data-role="isopycnal-labels"] text');
            assert.ok(labels.length >= 3);
            assert.equal(new Set(labels.map((label) => label.text)).size, labels.length, labels.map((label) => label.text).join(' '));
            const frame = await page.$eval('[data-plot="ts"] clipPath rect', (rect) => {
                const box = rect.ownerSVGElement.getBoundingClientRect();
                const scale = box.width / Number(rect.ownerSVGElement.getAttribute('width'));
                const [x, y, width, height] = ['x', 'y', 'width', 'height'].map((name) => Number(rect.getAttribute(name)) * scale);
                return { left: box.left + x, top: box.top + y, right: box.left + x + width, bottom: box.top + y + height };
            });
            for (const [i, label] of labels.entries()) {
                assert.ok(label.left >= frame.left && label.right <= frame.right + 1 && label.top >= frame.top - 12, label.text);
                assert.ok(labels.slice(i + 1).every((other) => !overlap(label, other)), `${label.text} covers another`);
            }
            for (const axis of await page.$$('[data-plot="ts"] svg > g:has(g.tick)')) {
                const ticks = await axis.$$eval('g.tick text', (texts) => texts.map((text) => text.getBoundingClientRect().toJSON()));
                assert.ok(ticks.length >= 2);
                ticks.forEach((box, i) => assert.ok(ticks.slice(i + 1).every((other) => !overlap(box, other)), 'ticks touch'));
            }
        });
    }
});
