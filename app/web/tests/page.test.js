// The web page in Debian's Chromium, driven as a user drives it: the menu, the properties dialog and
// its settings and help, the error box, About, Exit, the keyboard, a phone's screen, dark mode, and a
// page opened from its file. Every test also fails on an error in the browser's console.
'use strict';

const { describe, it, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { pageDir, pageFileUrl, servePage, launchBrowser } = require('./harness');

// The catalogue's properties, one row each in its table.
const propertyCount = fs.readFileSync(path.join(__dirname, '../../../catalogue/properties.def'), 'utf8')
    .match(/^NERLO_PROPERTY\(/gm).length;

const errorText = 'Ошибка ввода или превышение пределов';
// The version the page was built with (the web build's nerlo_version.h, from cmake/NerloVersion.cmake),
// which its texts come from; without that header, what the tree says now.
const root = path.join(__dirname, '..', '..', '..');
function builtVersion() {
    const header = path.join(pageDir, '..', '..', 'resources', 'version', 'nerlo_version.h');
    if (fs.existsSync(header)) {
        const defined = /#define NERLO_VERSION "([^"]*)"/.exec(fs.readFileSync(header, 'utf8'));
        if (defined) {
            return defined[1];
        }
    }
    return execFileSync('cmake', [`-DNERLO_SOURCE_DIR=${root}`, '-P', path.join(root, 'cmake', 'NerloVersion.cmake')], {
        encoding: 'utf8',
    }).trim();
}
const version = builtVersion();
const soundSpeed = 13;
const density = 10;

let server;
let browser;
let context;
let consoleErrors;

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
    assert.deepEqual(consoleErrors, [], 'errors in the console');
});

// A fresh browser context and the page loaded until its main window takes input.
async function openPage(options = {}, url = server.url) {
    context = await browser.newContext({ viewport: { width: 1000, height: 700 }, ...options });
    const page = await context.newPage();
    consoleErrors = [];
    page.on('console', (message) => {
        if (message.type() === 'error') {
            consoleErrors.push(message.text());
        }
    });
    page.on('pageerror', (error) => consoleErrors.push(error.message));
    await page.goto(url);
    await page.waitForSelector('body[data-state="ready"]');
    return page;
}

const menuItem = (page, name) => page.getByRole('menuitem', { name, exact: true });
const control = (scope, id) => scope.locator(`[data-id="${id}"]`);
const dialog = (page, name) => page.locator(`[data-dialog="${name}"]`);

async function openProperties(page) {
    await menuItem(page, 'Вода').click();
    await menuItem(page, 'Физика').click();
    await page.locator('[data-command="412"]').click();
    const properties = dialog(page, 'PHWATER');
    await properties.waitFor();
    return properties;
}

async function selectProperty(properties, id) {
    await control(properties, 103).locator('[role="option"]').nth(id).click();
}

async function execute(properties, pressure, temperature, salinity) {
    await control(properties, 108).fill(pressure);
    await control(properties, 109).fill(temperature);
    await control(properties, 110).fill(salinity);
    await control(properties, 114).click();
}

const resultOf = (properties) => control(properties, 119).inputValue();

describe('main window', () => {
    it('shows the title, the menu of ui.def and the status bar', async () => {
        const page = await openPage();
        assert.equal(await page.title(), 'Nerlo');
        const bar = page.getByRole('menubar');
        // Each item stands in an entry of its menu (role none), beside its popup.
        const barItems = bar.locator(':scope > [role="none"] > [role="menuitem"] > .nerlo-menu-text');
        assert.deepEqual(await barItems.allTextContents(), ['Файл', 'Геофизика', 'Вода', 'Статистика', 'Справка']);
        assert.equal(await page.getByRole('status').textContent(), `Калькулятор. Версия ${version}`);

        await menuItem(page, 'Вода').click();
        const water = bar.locator(':scope > [role="none"]').nth(2).locator(':scope > [role="menu"]');
        assert.deepEqual(await water.locator(':scope > [role="none"] > [role="menuitem"] > .nerlo-menu-text').allTextContents(), [
            'Динамика',
            'Станция',
            'Физика',
        ]);
        await menuItem(page, 'Физика').hover();
        assert.deepEqual(
            await page.locator('[data-command]').evaluateAll((items) => items.map((item) => Number(item.dataset.command))),
            [401, 414, 409, 411, 410, 416, 413, 412, 415, 420, 418, 421, 419, 403],
        );

        // The title is centred in the whole client area, over the status bar's strip.
        const title = await page.getByText('Nerlo', { exact: true }).boundingBox();
        const client = await page.locator('.nerlo-title-area').boundingBox();
        const status = await page.getByRole('status').boundingBox();
        assert.equal(status.y + status.height, client.y + client.height);
        assert.ok(Math.abs(title.x + title.width / 2 - (client.x + client.width / 2)) <= 1);
        assert.ok(Math.abs(title.y + title.height / 2 - (client.y + client.height / 2)) <= 1);
    });

    it('changes nothing on the commands of the other sections', async () => {
        const page = await openPage();
        const window = page.locator('.nerlo-title-area');
        const before = await window.innerHTML();
        for (const command of [414, 409, 411, 410, 416, 413, 415, 420, 418, 421, 419]) {
            await page.locator(`[data-command="${command}"]`).evaluate((item) => item.click());
        }
        await page.waitForTimeout(50);
        assert.equal(await page.locator('dialog').count(), 0);
        assert.equal(await window.innerHTML(), before);
    });

    it('shows About and closes it with its button and with Escape', async () => {
        const page = await openPage();
        for (const close of ['button', 'Escape']) {
            await menuItem(page, 'Справка').click();
            await page.locator('[data-command="403"]').click();
            const about = dialog(page, 'ABOUTNERLO');
            await about.waitFor();
            assert.equal(await about.locator('.nerlo-caption').textContent(), 'О программе...');
            assert.equal(await control(about, 146).textContent(), 'Nerlo');
            assert.equal(await control(about, 147).textContent(), `Версия ${version}`);
            assert.ok(await control(about, 1).evaluate((button) => button === document.activeElement));
            if (close === 'button') {
                await control(about, 1).click();
            } else {
                await page.keyboard.press('Escape');
            }
            await about.waitFor({ state: 'detached' });
        }
        assert.equal(await page.locator('.nerlo-main-window').count(), 1);
    });

    it('ends the program on Exit', async () => {
        const page = await openPage();
        await menuItem(page, 'Файл').click();
        await page.locator('[data-command="401"]').click();
        await page.waitForSelector('body[data-state="ended"]');
        assert.equal(await page.locator('.nerlo-main-window').count(), 0);
        // The icon left behind starts the program again.
        await page.getByRole('button', { name: 'Nerlo' }).click();
        await page.waitForSelector('body[data-state="ready"]');
        assert.equal(await page.locator('.nerlo-main-window').count(), 1);
    });
});

describe('properties dialog', () => {
    it('computes the sound speed at 1000 dbar, 10 °C and salinity 35: 1506.292', async () => {
        const page = await openPage();
        const properties = await openProperties(page);
        assert.equal(await properties.locator('.nerlo-caption').textContent(), 'Физические свойства морской воды');
        // Before a selection only Settings, the list and Exit take input.
        for (const id of [114, 117, 108, 109, 110]) {
            assert.ok(await control(properties, id).isDisabled(), `control ${id} is disabled`);
        }
        assert.ok(await control(properties, 116).isEnabled());
        assert.equal(await control(properties, 103).locator('[role="option"]').count(), propertyCount);

        await selectProperty(properties, soundSpeed);
        assert.equal(await control(properties, 118).locator('.nerlo-legend').textContent(), 'Скорость звука');
        await execute(properties, '1000', '10', '35');
        assert.equal(await resultOf(properties), '1506.292');
        assert.equal(await control(properties, 119).getAttribute('readonly'), '');
    });

    it("gives the desktop program's texts for properties of every kind", async () => {
        const page = await openPage();
        const properties = await openProperties(page);
        await selectProperty(properties, density);
        await control(properties, 108).fill('1000');
        await control(properties, 109).fill('10');
        await control(properties, 110).fill('35');
        // Texts of nerlo-calc at 1000 dbar, 10 °C, salinity 35 (the same dispatch and result text).
        for (const [property, text] of [
            [0, '1.2784598E-04'],
            [2, '1.3028135E-06'],
            [5, '23032.72'],
            [10, '1031.431'],
            [12, '9.878790'],
            [15, '-2.675301'],
            [16, '-6.054114'],
            [18, '3959.910'],
            [24, '9.6952723E-04'],
            [25, '69.52724'],
        ]) {
            await selectProperty(properties, property);
            await control(properties, 114).click();
            assert.equal(await resultOf(properties), text, `property ${property}`);
        }
    });

    it('shows the error box captioned with the field, and keeps the result', async () => {
        const page = await openPage();
        const properties = await openProperties(page);
        await selectProperty(properties, density);
        for (const [values, caption] of [
            [['12000', '10', '35'], 'Давление'],
            [['1000', '41', '35'], 'Температура'],
            [['1000', '10', 'x'], 'Соленость'],
        ]) {
            await execute(properties, ...values);
            const box = page.getByRole('alertdialog');
            await box.waitFor();
            assert.equal(await box.getAttribute('data-dialog'), 'message-box');
            assert.equal(await box.locator('[data-role="caption"]').textContent(), caption);
            assert.equal(await box.locator('[data-role="text"]').textContent(), errorText);
            assert.ok(await control(box, 1).evaluate((button) => button === document.activeElement));
            await control(box, 1).click();
            await box.waitFor({ state: 'detached' });
            assert.equal(await resultOf(properties), ' ');
            // Focus is back where it was: the Execute button.
            assert.ok(await control(properties, 114).evaluate((button) => button === document.activeElement));
        }
    });

    it('shows a tolerated error first, then the result (surface tension needs no pressure)', async () => {
        const page = await openPage();
        const properties = await openProperties(page);
        await selectProperty(properties, 11);
        assert.ok(await control(properties, 108).isDisabled());
        await control(properties, 109).fill('10');
        await control(properties, 110).fill('35');
        await control(properties, 114).click();
        const box = page.getByRole('alertdialog');
        assert.equal(await box.locator('[data-role="caption"]').textContent(), 'Давление');
        await page.keyboard.press('Enter');
        await box.waitFor({ state: 'detached' });
        assert.notEqual((await resultOf(properties)).trim(), '');
    });

    it('takes a changed sound-speed method at the next Execute', async () => {
        const page = await openPage();
        const properties = await openProperties(page);
        await selectProperty(properties, soundSpeed);
        await execute(properties, '1000', '10', '35');
        assert.equal(await resultOf(properties), '1506.292');

        await control(properties, 116).click();
        const settings = dialog(page, 'PHCONFIG');
        await settings.waitFor();
        for (const id of [156, 157, 158, 159]) {
            assert.equal(await control(settings, id).locator('option:checked').textContent(), 'УС-80');
        }
        assert.deepEqual(await control(settings, 158).locator('option:not([hidden])').allTextContents(), [
            'Вильсон',
            'УС-80',
            'Чен-Миллеро',
            'Чен-Миллеро-Ли',
        ]);
        await control(settings, 158).selectOption({ label: 'Чен-Миллеро' });
        await page.keyboard.press('Escape'); // Escape keeps the choice made
        await settings.waitFor({ state: 'detached' });
        assert.ok(await control(properties, 116).evaluate((button) => button === document.activeElement));

        assert.equal(await resultOf(properties), '1506.292', 'the result on display is not recomputed');
        await control(properties, 114).click();
        assert.equal(await resultOf(properties), '1506.338');

        await control(properties, 116).click();
        await settings.waitFor();
        assert.equal(await control(settings, 158).locator('option:checked').textContent(), 'Чен-Миллеро');
        await control(settings, 1).click();
        await settings.waitFor({ state: 'detached' });
    });

    it('shows the unit and the definition of the selected property in the help dialog', async () => {
        const page = await openPage();
        const properties = await openProperties(page);
        await selectProperty(properties, density);
        await control(properties, 117).click();
        const help = dialog(page, 'PHHELP');
        await help.waitFor();
        assert.equal(await help.locator('.nerlo-caption').textContent(), 'Плотность');
        assert.equal(await control(help, 145).inputValue(), 'кг/м^3');
        assert.ok((await control(help, 141).inputValue()).length > 20);
        assert.equal(await control(help, 141).evaluate((edit) => edit.tagName), 'TEXTAREA');
        assert.equal(await control(help, 133).inputValue(), '');
        // The dialog moves with its title bar.
        const before = await help.boundingBox();
        const caption = await help.locator('.nerlo-caption').boundingBox();
        await page.mouse.move(caption.x + 10, caption.y + 5);
        await page.mouse.down();
        await page.mouse.move(caption.x + 110, caption.y + 45, { steps: 4 });
        await page.mouse.up();
        const after = await help.boundingBox();
        assert.deepEqual([Math.round(after.x - before.x), Math.round(after.y - before.y)], [100, 40]);
        await control(help, 1).click();
        await help.waitFor({ state: 'detached' });
    });
});

describe('keyboard', () => {
    it('reaches Свойства by F10 and the arrow keys, and runs the dialog without the mouse', async () => {
        const page = await openPage();
        await page.keyboard.press('F10');
        assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Файл');
        await page.keyboard.press('ArrowRight'); // Геофизика
        await page.keyboard.press('ArrowRight'); // Вода
        await page.keyboard.press('ArrowDown'); // Динамика
        await page.keyboard.press('ArrowDown'); // Станция
        await page.keyboard.press('ArrowDown'); // Физика
        await page.keyboard.press('ArrowRight'); // Переводы
        await page.keyboard.press('ArrowDown'); // Свойства
        await page.keyboard.press('Enter');
        const properties = dialog(page, 'PHWATER');
        await properties.waitFor();

        // The list has the focus, and shows it (not Выход, the template's first tab stop, which Enter would
        // press); Tab follows the template's order.
        const focusedId = () => page.evaluate(() => document.activeElement.dataset.id);
        assert.equal(await focusedId(), '103');
        assert.ok(await control(properties, 103).evaluate((list) => list.matches(':focus-visible')));
        await page.keyboard.press('F1'); // nothing selected yet: Help is disabled and nothing opens
        assert.equal(await page.locator('dialog').count(), 1);
        await page.keyboard.press('Shift+Tab');
        assert.equal(await focusedId(), '151');
        await page.keyboard.press('Tab');
        assert.equal(await focusedId(), '103');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('End');
        await page.keyboard.press('ArrowUp');
        await page.keyboard.press('Home');
        for (let i = 0; i < soundSpeed; ++i) {
            await page.keyboard.press('ArrowDown');
        }
        assert.equal(await control(properties, 118).locator('.nerlo-legend').textContent(), 'Скорость звука');
        for (const [id, value] of [
            ['108', '1000'],
            ['109', '10'],
            ['110', '35'],
        ]) {
            await page.keyboard.press('Tab');
            assert.equal(await focusedId(), id);
            await page.keyboard.type(value);
        }
        await page.keyboard.press('Enter'); // presses Выполнить
        assert.equal(await resultOf(properties), '1506.292');
        await page.keyboard.press('F1'); // presses Справка
        await dialog(page, 'PHHELP').waitFor();
        await page.keyboard.press('Escape');
        await dialog(page, 'PHHELP').waitFor({ state: 'detached' });
        assert.equal(await focusedId(), '110');
        await page.keyboard.press('Tab');
        assert.equal(await focusedId(), '114');
        await page.keyboard.press('Tab');
        assert.equal(await focusedId(), '116');

        await page.keyboard.press('Escape'); // closes the dialog as its Cancel
        await properties.waitFor({ state: 'detached' });
        assert.equal(await page.locator('dialog').count(), 0);
    });

    it('opens the menu with Alt and closes it with Escape', async () => {
        const page = await openPage();
        await page.keyboard.press('Alt');
        assert.equal(await page.evaluate(() => document.activeElement.getAttribute('role')), 'menuitem');
        await page.keyboard.press('ArrowDown');
        assert.equal(await menuItem(page, 'Файл').getAttribute('aria-expanded'), 'true');
        await page.keyboard.press('Escape');
        assert.equal(await menuItem(page, 'Файл').getAttribute('aria-expanded'), 'false');
        await page.keyboard.press('Escape');
        assert.notEqual(await page.evaluate(() => document.activeElement.getAttribute('role')), 'menuitem');
    });
});

describe('accessibility', () => {
    it('labels every input by its static text and moves the focus into the dialog and back', async () => {
        const page = await openPage();
        const properties = await openProperties(page);
        assert.equal(await properties.getAttribute('aria-labelledby').then((id) => page.locator(`#${id}`).textContent()),
            'Физические свойства морской воды');
        const list = properties.getByRole('listbox');
        assert.equal(await list.getAttribute('data-id'), '103');
        assert.equal(await list.getByRole('option').count(), propertyCount);
        for (const [label, id] of [
            ['Давление', '108'],
            ['Температура', '109'],
            ['Соленость', '110'],
        ]) {
            assert.equal(await properties.getByLabel(label, { exact: true }).getAttribute('data-id'), id);
        }
        await selectProperty(properties, density);
        assert.equal(await properties.getByRole('option', { name: 'Плотность', exact: true }).getAttribute('aria-selected'), 'true');
        assert.equal(await properties.getByRole('textbox', { name: 'Плотность', exact: true }).getAttribute('data-id'), '119');

        await control(properties, 116).click();
        const settings = dialog(page, 'PHCONFIG');
        for (const [name, id] of [
            ['Уравнение состояния', '156'],
            ['Адиаб. градиент тем-ры', '157'],
            ['Скорость звука', '158'],
            ['Тем-ра максим. плотности', '159'],
        ]) {
            assert.equal(await settings.getByRole('combobox', { name, exact: true }).getAttribute('data-id'), id);
        }
        await page.keyboard.press('Escape');
        await settings.waitFor({ state: 'detached' });

        await control(properties, 117).click();
        const help = dialog(page, 'PHHELP');
        await help.waitFor();
        assert.ok(await help.evaluate((element) => element.contains(document.activeElement)));
        assert.equal(await help.getByLabel('Размерность:').getAttribute('data-id'), '145');
        assert.equal(await help.getByLabel('Определение:').getAttribute('data-id'), '141');
        await page.keyboard.press('Escape');
        await help.waitFor({ state: 'detached' });
        assert.ok(await control(properties, 117).evaluate((button) => button === document.activeElement));
    });
});

describe('screens and places', () => {
    it('fits the dialog on a 360-pixel phone and works by touch', async () => {
        const page = await openPage({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
        await menuItem(page, 'Вода').tap();
        await menuItem(page, 'Физика').tap();
        // The submenu opens where the screen has room for it: to the left of its item.
        const submenuItem = await page.locator('[data-command="412"]').boundingBox();
        assert.ok(submenuItem.x >= 0 && submenuItem.x + submenuItem.width <= 360, `Свойства at ${submenuItem.x}`);
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360);
        await page.locator('[data-command="412"]').tap();
        const properties = dialog(page, 'PHWATER');
        await properties.waitFor();
        const box = await properties.boundingBox();
        assert.ok(box.x >= 0 && box.x + box.width <= 360, `dialog at ${box.x}..${box.x + box.width}`);
        await control(properties, 103).locator('[role="option"]').nth(soundSpeed).tap();
        await execute(properties, '1000', '10', '35');
        assert.equal(await resultOf(properties), '1506.292');
        for (const id of [103, 114, 116, 117, 119, 151]) {
            const item = await control(properties, id).boundingBox();
            assert.ok(item.x >= box.x && item.x + item.width <= box.x + box.width + 0.5, `control ${id} inside`);
        }
        // Turned to landscape and back to a narrower screen, the open dialog fits again.
        for (const width of [740, 320]) {
            await page.setViewportSize({ width, height: 360 });
            await page.waitForFunction(
                (right) => document.querySelector('[data-dialog="PHWATER"]').getBoundingClientRect().right <= right,
                width,
            );
        }
        assert.equal(await resultOf(properties), '1506.292');
    });

    it('follows the dark mode of the browser', async () => {
        const page = await openPage({ colorScheme: 'dark' });
        const properties = await openProperties(page);
        const face = await properties.evaluate((element) => getComputedStyle(element).backgroundColor);
        const [red, green, blue] = face.match(/\d+/g).map(Number);
        assert.ok(red + green + blue < 3 * 96, `dialog face ${face}`);
    });

    it('works opened from its file, and without the network once loaded', async () => {
        const page = await openPage({}, pageFileUrl);
        await context.setOffline(true);
        const properties = await openProperties(page);
        await selectProperty(properties, soundSpeed);
        await execute(properties, '1000', '10', '35');
        assert.equal(await resultOf(properties), '1506.292');
    });
});
