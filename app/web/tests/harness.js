// What the browser tests, the screenshots and the benchmark share: the built page served from
// 127.0.0.1 (or opened from its file), and Debian's Chromium driven by Playwright.
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

// The built page: build-web/app/web unless NERLO_PAGE_DIR names another folder.
const pageDir = path.resolve(process.env.NERLO_PAGE_DIR ?? path.join(__dirname, '../../../build-web/app/web'));
const pageFileUrl = pathToFileURL(path.join(pageDir, 'index.html')).href;

// Serves the page folder on a free port of 127.0.0.1; resolves to { url, stop }.
function servePage() {
    return new Promise((resolve, reject) => {
        const server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', pageDir], {
            stdio: ['ignore', 'pipe', 'pipe'],
        });
        let output = '';
        const timer = setTimeout(() => {
            server.kill();
            reject(new Error(`the page server did not start: ${output}`));
        }, 10000);
        server.stdout.on('data', (chunk) => {
            output += chunk;
            const port = /port (\d+)/.exec(output)?.[1];
            if (port) {
                clearTimeout(timer);
                resolve({
                    url: `http://127.0.0.1:${port}/`,
                    stop: () => new Promise((done) => {
                        server.once('exit', done);
                        process.kill(server.pid);
                    }),
                });
            }
        });
        server.stderr.resume(); // the request log
        server.on('error', reject);
    });
}

// Debian's Chromium, headless. Its sandbox cannot run as root; anyone else keeps it.
function launchBrowser() {
    const args = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
    return chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        args,
        ignoreDefaultArgs: ['--hide-scrollbars'], // the scroll bars a user sees, in the screenshots too
    });
}

// Runs a tool (the screenshots, the benchmark) with the page served and the browser started, and stops
// both however it ends; a failure exits with status 1.
function runWithPage(tool) {
    (async () => {
        const server = await servePage();
        const browser = await launchBrowser();
        try {
            await tool(server, browser);
        } finally {
            await browser.close();
            await server.stop();
        }
    })().catch((error) => {
        console.error(error);
        process.exit(1);
    });
}

module.exports = { pageDir, pageFileUrl, servePage, launchBrowser, runWithPage };
