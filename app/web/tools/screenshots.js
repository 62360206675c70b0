// Screenshots of the web page for the README and docs/web.md, in headless Chromium: the main window with
// its menu open, every dialog and the error box on a desktop, light and dark; the page and the properties
// dialog on a 360×740 phone; the whole 1280×800 screen, run from the keyboard, also in forced colours.
// Usage: node screenshots.js OUTPUT_DIR
'use strict';

const path = require('node:path');
const { runWithPage } = require('../tests/harness');

const outputDir = path.resolve(process.argv[2] ?? '.');

async function openPage(browser, url, options) {
    const context = await browser.newContext({ deviceScaleFactor: 1, ...options });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForSelector('body[data-state="ready"]');
    return page;
}

const item = (page, name) => page.getByRole('menuitem', { name, exact: true });

async function openProperties(page, tap = false) {
    const press = (locator) => (tap ? locator.tap() : locator.click());
    await press(item(page, 'Вода'));
    await press(item(page, 'Физика'));
    await press(page.locator('[data-command="412"]'));
    const dialog = page.locator('[data-dialog="PHWATER"]');
    await dialog.waitFor();
    await press(dialog.locator('[role="option"]').nth(13));
    await dialog.locator('[data-id="108"]').fill('1000');
    await dialog.locator('[data-id="109"]').fill('10');
    await dialog.locator('[data-id="110"]').fill('35');
    await press(dialog.locator('[data-id="114"]'));
    return dialog;
}

async function shoot(locatorOrPage, name) {
    await locatorOrPage.screenshot({ path: path.join(outputDir, `${name}.png`) });
    console.log(`${name}.png`);
}

runWithPage(async (server, browser) => {
    for (const scheme of ['light', 'dark']) {
        const suffix = scheme === 'dark' ? '-dark' : '';
        const page = await openPage(browser, server.url, { viewport: { width: 800, height: 560 }, colorScheme: scheme });
        await item(page, 'Вода').click();
        await item(page, 'Физика').click();
        await item(page, 'Свойства').hover();
        await shoot(page, `web-main${suffix}`);
        await page.keyboard.press('Escape');
        await page.keyboard.press('Escape');
        await page.keyboard.press('Escape');

        const properties = await openProperties(page);
        await page.mouse.move(0, 0);
        await shoot(properties, `web-properties${suffix}`);
        if (scheme === 'dark') {
            continue;
        }
        await properties.locator('[data-id="116"]').click();
        const settings = page.locator('[data-dialog="PHCONFIG"]');
        await shoot(settings, 'web-settings');
        await page.keyboard.press('Escape');
        await properties.locator('[data-id="117"]').click();
        const help = page.locator('[data-dialog="PHHELP"]');
        await shoot(help, 'web-help');
        await page.keyboard.press('Escape');
        await properties.locator('[data-id="108"]').fill('12000');
        await properties.locator('[data-id="114"]').click();
        await shoot(page, 'web-input-error');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Escape');
        await item(page, 'Справка').click();
        await page.locator('[data-command="403"]').click();
        await shoot(page.locator('[data-dialog="ABOUTNERLO"]'), 'web-about');
    }

    const phone = await openPage(browser, server.url, {
        viewport: { width: 360, height: 740 },
        hasTouch: true,
        isMobile: true,
    });
    await shoot(phone, 'web-phone-main');
    await openProperties(phone, true);
    await shoot(phone, 'web-phone');

    // The whole screen at 1280×800: the empty page with its keyboard hint, the properties dialog opened
    // and run from the keyboard (its focus shown), and the same in forced colours.
    for (const [suffix, options] of [
        ['', {}],
        ['-forced-colours', { forcedColors: 'active' }],
    ]) {
        const page = await openPage(browser, server.url, { viewport: { width: 1280, height: 800 }, ...options });
        if (suffix === '') {
            await shoot(page, 'web-1280-main');
        }
        await page.keyboard.press('Tab');
        for (const key of ['ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowRight', 'ArrowDown', 'Enter']) {
            await page.keyboard.press(key);
        }
        const dialog = page.locator('[data-dialog="PHWATER"]');
        await dialog.waitFor();
        for (let i = 0; i <= 13; ++i) {
            await page.keyboard.press('ArrowDown');
        }
        for (const value of ['1000', '10', '35']) {
            await page.keyboard.press('Tab');
            await page.keyboard.type(value);
        }
        await page.keyboard.press('Enter');
        for (let i = 0; i < 3; ++i) {
            await page.keyboard.press('Shift+Tab'); // back over the fields to the list, its selection marked
        }
        await shoot(page, `web-1280-properties${suffix}`);
    }
});
