// The web page for keyboard, screen reader, phone and high-contrast users, in Debian's Chromium: axe-core
// (pinned in package-lock.json) finds no critical or serious violation in any dialog, light, dark or in
// forced colours; the keyboard reaches and runs everything and sees where its focus is; results are
// announced with their unit; a phone gets readable text and targets a finger hits. Every test also fails
// on an error or a warning in the browser's console.
'use strict';

const { describe, it, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { servePage, launchBrowser } = require('./harness');

const axePath = require.resolve('axe-core/axe.min.js');
const soundSpeed = 13;

let server;
let browser;
let context;
let consoleProblems;

before(async () => {
    server = await servePage();
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
    await server?.stop();
});

afterEach(async () => {
    await context?.close();
    context = undefined;
    assert.deepEqual(consoleProblems, [], 'errors or warnings in the console');
});

async function openPage(options = {}) {
    context = await browser.newContext({ viewport: { width: 1000, height: 700 }, ...options });
    const page = await context.newPage();
    consoleProblems = [];
    page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warning') {
            consoleProblems.push(`${message.type()}: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => consoleProblems.push(error.message));
    await page.goto(server.url);
    await page.waitForSelector('body[data-state="ready"]');
    return page;
}

const control = (scope, id) => scope.locator(`[data-id="${id}"]`);
const dialog = (page, name) => page.locator(`[data-dialog="${name}"]`);
const focused = (page) => page.evaluate(() => document.activeElement.dataset.id ?? document.activeElement.textContent);
const focusShown = (page) => page.evaluate(() => document.activeElement.matches(':focus-visible'));

// From the keyboard alone: Tab into the menu bar, then Вода > Физика > Свойства.
async function openPropertiesByKeyboard(page) {
    await page.keyboard.press('Tab');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowRight', 'ArrowDown', 'Enter']) {
        await page.keyboard.press(key);
    }
    const properties = dialog(page, 'PHWATER');
    await properties.waitFor();
    return properties;
}

async function openPropertiesByMouse(page) {
    await page.getByRole('menuitem', { name: 'Вода', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Физика', exact: true }).click();
    await page.locator('[data-command="412"]').click();
    const properties = dialog(page, 'PHWATER');
    await properties.waitFor();
    return properties;
}

async function execute(properties, pressure, temperature, salinity) {
    await control(properties, 108).fill(pressure);
    await control(properties, 109).fill(temperature);
    await control(properties, 110).fill(salinity);
    await control(properties, 114).click();
}

// The critical and serious violations axe-core finds on the page as it is.
async function seriousViolations(page) {
    if (!(await page.evaluate(() => 'axe' in window))) {
        await page.addScriptTag({ path: axePath });
    }
    const results = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    return results.violations
        .filter((violation) => violation.impact === 'critical' || violation.impact === 'serious')
        .map((violation) => `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

describe('axe-core', () => {
    for (const [scheme, options] of [
        ['light', { colorScheme: 'light' }],
        ['dark', { colorScheme: 'dark' }],
        ['forced colours', { forcedColors: 'active' }],
    ]) {
        it(`finds no critical or serious violation in any window, ${scheme}`, async () => {
            const page = await openPage(options);
            const check = async (where) => assert.deepEqual(await seriousViolations(page), [], where);
            await check('the main window');
            await page.getByRole('menuitem', { name: 'Вода', exact: true }).click();
            await page.getByRole('menuitem', { name: 'Физика', exact: true }).click();
            await check('the open menu');
            await page.locator('[data-command="412"]').click();
            const properties = dialog(page, 'PHWATER');
            await properties.waitFor();
            await check('the properties dialog, fresh');
            await control(properties, 103).locator('[role="option"]').nth(soundSpeed).click();
            await execute(properties, '1000', '10', '35');
            await check('the properties dialog with a result');
            await control(properties, 103).locator('[role="option"]').nth(soundSpeed + 1).click();
            await control(properties, 108).click(); // the list without the focus, its selection still shown
            await check('the properties dialog, the list unfocused');
            await control(properties, 108).fill('12000');
            await control(properties, 114).click();
            await page.getByRole('alertdialog').waitFor();
            await check('the error box');
            await page.keyboard.press('Escape');
            await control(properties, 116).click();
            await dialog(page, 'PHCONFIG').waitFor();
            await check('the settings');
            await page.keyboard.press('Escape');
            await control(properties, 117).click();
            await dialog(page, 'PHHELP').waitFor();
            await check('the help');
            await page.keyboard.press('Escape');
            await page.keyboard.press('Escape');
            await page.getByRole('menuitem', { name: 'Справка', exact: true }).click();
            await page.locator('[data-command="403"]').click();
            await dialog(page, 'ABOUTNERLO').waitFor();
            await check('About');
        });
    }
});

describe('keyboard', () => {
    it('reaches the menu bar by Tab, as one tab stop that keeps its place, after a hint saying so', async () => {
        const page = await openPage();
        assert.match(await page.locator('[data-role="hint"]').textContent(), /Tab/);
        const menuBar = page.getByRole('menubar');
        assert.equal(await menuBar.locator('[tabindex="0"]').count(), 1);
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), 'Файл');
        assert.ok(await focusShown(page));
        await page.keyboard.press('ArrowRight');
        assert.equal(await focused(page), 'Геофизика');
        assert.equal(await menuBar.locator('[tabindex="0"]').textContent(), 'Геофизика');
        await page.keyboard.press('Escape');
        assert.notEqual(await page.evaluate(() => document.activeElement.getAttribute('role')), 'menuitem');
    });

    it('opens each dialog with its focus shown on its first input or the list, not on a button before it', async () => {
        const page = await openPage();
        const properties = await openPropertiesByKeyboard(page);
        assert.equal(await focused(page), '103');
        assert.ok(await focusShown(page));
        await page.keyboard.press('Enter'); // nothing selected: Выполнить is disabled, the dialog stays
        assert.equal(await page.locator('dialog[open]').count(), 1);
        await page.keyboard.press('ArrowDown');
        for (const [id, first] of [
            [116, '156'], // the settings: the equation of state, the first combo box
            [117, '145'], // the help: the unit field at its top
        ]) {
            await control(properties, id).focus();
            await page.keyboard.press('Enter');
            await page.locator('dialog[open]').nth(1).waitFor();
            assert.equal(await focused(page), first, `the dialog of button ${id}`);
            assert.ok(await focusShown(page));
            await page.keyboard.press('Escape');
            await page.locator('dialog[open]').nth(1).waitFor({ state: 'detached' });
        }
        // By the mouse the same control takes the focus, without the ring.
        await page.keyboard.press('Escape');
        await openPropertiesByMouse(page);
        assert.equal(await focused(page), '103');
        assert.equal(await focusShown(page), false);
    });

    it('selects the next property starting with the letters typed', async () => {
        const page = await openPage();
        const properties = await openPropertiesByKeyboard(page);
        const selected = () => properties.locator('[role="option"][aria-selected="true"]').textContent();
        // Letters as a Russian keyboard gives them (Playwright types letters off its layout as text).
        const type = (letters) =>
            page.evaluate((text) => {
                for (const key of text) {
                    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
                }
            }, letters);
        await type('Скор');
        assert.equal(await selected(), 'Скорость звука');
        assert.equal(await control(properties, 118).locator('.nerlo-legend').textContent(), 'Скорость звука');
        await page.waitForTimeout(800); // a pause starts a new search, from the next item on
        await type('т');
        assert.equal(await selected(), 'Температура замерзания');
        await page.waitForTimeout(800);
        await type('т');
        assert.equal(await selected(), 'Тем-ра наиб. плотности');
    });

    for (const key of ['Enter', 'Escape']) {
        it(`dismisses the error box by ${key} wherever the focus went`, async () => {
            const page = await openPage();
            const properties = await openPropertiesByMouse(page);
            await control(properties, 103).locator('[role="option"]').nth(soundSpeed).click();
            await execute(properties, '12000', '10', '35');
            const box = page.getByRole('alertdialog');
            await box.waitFor();
            await page.keyboard.press('Tab');
            await page.keyboard.press('Shift+Tab');
            assert.equal(await page.locator('dialog[open]').count(), 2);
            await page.evaluate(() => document.activeElement.blur());
            await page.keyboard.press(key);
            await box.waitFor({ state: 'detached' });
            assert.equal(await page.locator('dialog[open]').count(), 1); // the properties dialog stays
        });
    }
});

describe('screen readers', () => {
    it('announces name, value and unit after Execute, politely, and names the result field', async () => {
        const page = await openPage();
        const properties = await openPropertiesByMouse(page);
        const result = control(properties, 119);
        assert.notEqual(await result.evaluate((field) => field.computedName ?? field.getAttribute('aria-labelledby')), '');
        assert.equal(await page.getByRole('textbox', { name: 'Физические свойства морской воды' }).count(), 1);
        const region = properties.locator('[aria-live="polite"]');
        await control(properties, 103).locator('[role="option"]').nth(soundSpeed).click();
        assert.equal(await page.getByRole('textbox', { name: 'Скорость звука' }).count(), 1);
        await execute(properties, '1000', '10', '35');
        await page.waitForFunction(() => document.querySelector('[aria-live="polite"]').textContent !== '');
        assert.equal(await region.textContent(), 'Скорость звука: 1506.292 м/с');
        // A property without a unit is announced without one; a unit with a degree sign as it is written.
        for (const [index, text] of [
            [15, 'Температура замерзания: -2.675301 °С'],
            [10, 'Плотность: 1031.431 кг/м^3'],
        ]) {
            await control(properties, 103).locator('[role="option"]').nth(index).click();
            await control(properties, 114).click();
            await page.waitForFunction((expected) => document.querySelector('[aria-live="polite"]').textContent === expected, text);
        }
    });

    it('lists each method once in its combo box', async () => {
        const page = await openPage();
        const properties = await openPropertiesByMouse(page);
        await control(properties, 116).click();
        const settings = dialog(page, 'PHCONFIG');
        await settings.waitFor();
        const combo = page.getByRole('combobox', { name: 'Скорость звука' });
        const options = await combo.evaluate((select) => [...select.options].map((option) => option.textContent));
        assert.deepEqual(options, ['Вильсон', 'УС-80', 'Чен-Миллеро', 'Чен-Миллеро-Ли']);
        assert.equal(await combo.inputValue(), 'УС-80');
    });

    it('has a manifest, an SVG icon, a description, a heading and a main landmark', async () => {
        const page = await openPage();
        assert.equal(await page.locator('head link[rel="manifest"]').getAttribute('href'), 'nerlo.webmanifest');
        assert.equal(await page.locator('head link[rel="icon"][type="image/svg+xml"]').getAttribute('href'), 'nerlo.svg');
        assert.ok((await page.locator('head meta[name="description"]').getAttribute('content')).length > 40);
        assert.equal(await page.locator('noscript').count(), 1);
        const manifest = await (await page.request.get(new URL('nerlo.webmanifest', server.url).href)).json();
        assert.equal(manifest.name, 'Nerlo');
        assert.equal(await page.getByRole('heading', { level: 1, name: 'Nerlo' }).count(), 1);
        assert.equal(await page.getByRole('main').count(), 1);
    });

    it('leaves a "start again" text after Exit, without a warning', async () => {
        const page = await openPage();
        await page.getByRole('menuitem', { name: 'Файл', exact: true }).click();
        await page.locator('[data-command="401"]').click();
        await page.waitForSelector('body[data-state="ended"]');
        const restart = page.getByRole('button', { name: /Начать снова/ });
        assert.ok(await restart.isVisible());
        assert.ok(await restart.evaluate((button) => button === document.activeElement));
    });
});

describe('screens', () => {
    it('keeps text of 12 px and targets of 24 px on a phone, dialogs within the screen either way up', async () => {
        const page = await openPage({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
        await page.getByRole('menuitem', { name: 'Вода', exact: true }).tap();
        await page.getByRole('menuitem', { name: 'Физика', exact: true }).tap();
        await page.locator('[data-command="412"]').tap();
        const properties = dialog(page, 'PHWATER');
        await properties.waitFor();
        for (const id of [108, 109, 110]) {
            assert.equal(await control(properties, id).getAttribute('inputmode'), 'decimal');
        }
        for (const [width, height] of [
            [360, 740],
            [740, 360],
        ]) {
            await page.setViewportSize({ width, height });
            await page.waitForTimeout(100);
            const box = await properties.boundingBox();
            assert.ok(box.y >= 0 && box.y + box.height <= height, `${width}×${height}: dialog ${box.y}..${box.y + box.height}`);
            const sizes = await properties.evaluate((element) => {
                const texts = element.querySelectorAll('.nerlo-static, .nerlo-button, .nerlo-edit, .nerlo-option, .nerlo-legend');
                const targets = element.querySelectorAll('button, input, [role="option"]');
                return {
                    smallestText: Math.min(...[...texts].map((text) => parseFloat(getComputedStyle(text).fontSize))),
                    smallestTarget: Math.min(
                        ...[...targets].map((target) => Math.min(target.getBoundingClientRect().width, target.getBoundingClientRect().height)),
                    ),
                };
            });
            assert.ok(sizes.smallestText >= 12, `${width}×${height}: text of ${sizes.smallestText} px`);
            assert.ok(sizes.smallestTarget >= 24, `${width}×${height}: a target of ${sizes.smallestTarget} px`);
        }
    });

    it('opens a submenu beside or below its item, never over it, at 400 % zoom', async () => {
        // 1280×800 at 400 %: 320×200 CSS pixels.
        const page = await openPage({ viewport: { width: 320, height: 200 }, deviceScaleFactor: 4 });
        await page.getByRole('menuitem', { name: 'Вода', exact: true }).click();
        for (const submenu of ['Физика', 'Динамика']) {
            const item = page.getByRole('menuitem', { name: submenu, exact: true });
            await item.click();
            const itemBox = await item.boundingBox();
            const popupBox = await item.locator('xpath=following-sibling::*[@role="menu"]').boundingBox();
            const overlaps =
                popupBox.x < itemBox.x + itemBox.width &&
                itemBox.x < popupBox.x + popupBox.width &&
                popupBox.y < itemBox.y + itemBox.height &&
                itemBox.y < popupBox.y + popupBox.height;
            assert.ok(!overlaps, `${submenu}: ${JSON.stringify(popupBox)} over ${JSON.stringify(itemBox)}`);
            assert.ok(popupBox.x >= 0 && popupBox.x + popupBox.width <= 320.5, `${submenu}: within the screen`);
        }
    });

    it('marks the menu and the list selection in forced colours, and keeps the crosses', async () => {
        const page = await openPage({ forcedColors: 'active' });
        const properties = await openPropertiesByMouse(page);
        await control(properties, 103).locator('[role="option"]').nth(soundSpeed).click();
        await control(properties, 108).focus();
        const shown = await properties.evaluate((element) => {
            const selected = element.querySelector('[aria-selected="true"]');
            const list = selected.parentElement;
            const cross = getComputedStyle(element.querySelector('.nerlo-close-box'), '::before');
            return {
                selection: getComputedStyle(selected).backgroundColor,
                list: getComputedStyle(list).backgroundColor,
                cross: parseFloat(cross.borderTopWidth) > 0 || cross.backgroundColor !== 'rgba(0, 0, 0, 0)',
            };
        });
        assert.notEqual(shown.selection, shown.list, 'the unfocused selection is marked');
        assert.ok(shown.cross, 'the close box keeps its cross');
    });
});
