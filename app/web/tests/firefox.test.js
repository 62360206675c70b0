// The pages opened from their files in Debian's Firefox ESR, headless, as a smoke test: the calculator
// starts, its menu opens the properties dialog, Execute gives the sound speed and announces it; the cast
// page starts its workers and computes a pasted table; nothing in the console. Firefox is driven over WebDriver BiDi, which it speaks itself (Playwright's Firefox support
// wants its own build); node runs with --experimental-websocket (scripts/test-web.sh).
'use strict';

const { it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pageFileUrl } = require('./harness');

const firefox = process.env.FIREFOX ?? '/usr/bin/firefox-esr';
const missing = !fs.existsSync(firefox) && `${firefox} is not installed`;

let browser;
let profile;
let socket;
let nextId = 1;
const pending = new Map();
const logEntries = [];

// Starts Firefox on a fresh profile; resolves to the address of its WebDriver BiDi endpoint.
function startFirefox() {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nerlo-firefox-'));
    fs.writeFileSync(
        path.join(profile, 'user.js'),
        [
            'user_pref("browser.shell.checkDefaultBrowser", false);',
            'user_pref("browser.startup.homepage_override.mstone", "ignore");',
            'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
            'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);',
            'user_pref("app.update.disabledForTesting", true);',
        ].join('\n'),
    );
    browser = spawn(firefox, ['--headless', '--no-remote', '--profile', profile, '--remote-debugging-port=0', 'about:blank'], {
        stdio: ['ignore', 'ignore', 'pipe'],
    });
    return new Promise((resolve, reject) => {
        let output = '';
        const timer = setTimeout(() => reject(new Error(`Firefox did not start: ${output}`)), 60000);
        browser.stderr.on('data', (chunk) => {
            output += chunk;
            const address = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(output)?.[1];
            if (address) {
                clearTimeout(timer);
                resolve(address);
            }
        });
        browser.on('error', reject);
    });
}

function send(method, params = {}) {
    const id = nextId++;
    socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

async function evaluate(context, expression) {
    const reply = await send('script.evaluate', { expression, target: { context }, awaitPromise: true });
    if (reply.type === 'exception') {
        throw new Error(`${expression}: ${reply.exceptionDetails.text}`);
    }
    return reply.result.value;
}

before(async () => {
    if (missing) {
        return;
    }
    const address = await startFirefox();
    socket = new WebSocket(`${address}/session`);
    await new Promise((resolve, reject) => {
        socket.onopen = resolve;
        socket.onerror = () => reject(new Error('no WebDriver BiDi connection'));
    });
    socket.onmessage = ({ data }) => {
        const message = JSON.parse(data);
        if (message.type === 'event' && message.method === 'log.entryAdded') {
            logEntries.push(message.params);
        } else if (pending.has(message.id)) {
            const { resolve, reject } = pending.get(message.id);
            pending.delete(message.id);
            message.type === 'error' ? reject(new Error(`${message.error}: ${message.message}`)) : resolve(message.result);
        }
    };
    await send('session.new', { capabilities: {} });
    await send('session.subscribe', { events: ['log.entryAdded'] });
});

after(async () => {
    if (missing) {
        return;
    }
    await send('session.end').catch(() => {});
    socket?.close();
    if (browser.exitCode === null) {
        await new Promise((resolve) => {
            browser.once('exit', resolve);
            browser.kill();
        });
    }
    fs.rmSync(profile, { recursive: true, force: true });
});

it('computes the sound speed opened from its file in Firefox ESR', { skip: missing }, async () => {
    const { contexts } = await send('browsingContext.getTree');
    const context = contexts[0].context;
    await send('browsingContext.navigate', { context, url: pageFileUrl, wait: 'complete' });
    const outcome = await evaluate(
        context,
        `(async () => {
            const until = async (test) => {
                for (let tries = 0; tries < 200 && !test(); ++tries) {
                    await new Promise((resume) => setTimeout(resume, 50));
                }
                if (!test()) throw new Error('timed out: ' + test);
            };
            const item = (name) => [...document.querySelectorAll('[role="menuitem"]')].find((each) => each.textContent === name);
            await until(() => document.body.dataset.state === 'ready');
            item('Вода').click();
            item('Физика').click();
            document.querySelector('[data-command="412"]').click();
            await until(() => document.querySelector('[data-dialog="PHWATER"][open]'));
            const dialog = document.querySelector('[data-dialog="PHWATER"]');
            dialog.querySelectorAll('[role="option"]')[13].click();
            await until(() => !dialog.querySelector('[data-id="114"]').disabled); // once the logic has seen it
            for (const [id, value] of [['108', '1000'], ['109', '10'], ['110', '35']]) {
                const field = dialog.querySelector('[data-id="' + id + '"]');
                field.value = value;
                field.dispatchEvent(new Event('input', { bubbles: true }));
            }
            dialog.querySelector('[data-id="114"]').click();
            const region = dialog.querySelector('[aria-live="polite"]');
            await until(() => region.textContent !== '');
            return JSON.stringify({
                menubar: document.querySelectorAll('[role="menubar"]').length,
                result: dialog.querySelector('[data-id="119"]').value,
                announced: region.textContent,
            });
        })()`,
    );
    assert.deepEqual(JSON.parse(outcome), { menubar: 1, result: '1506.292', announced: 'Скорость звука: 1506.292 м/с' });
    const problems = logEntries.filter((entry) => entry.level === 'error' || entry.level === 'warn').map((entry) => entry.text);
    assert.deepEqual(problems, [], 'errors or warnings in the console');
});

it('computes a pasted cast in its workers, opened from its file in Firefox ESR', { skip: missing }, async () => {
    const { contexts } = await send('browsingContext.getTree');
    const context = contexts[0].context;
    const castUrl = pageFileUrl.replace(/index\.html$/, 'cast.html#columns=density');
    logEntries.length = 0;
    await send('browsingContext.navigate', { context, url: castUrl, wait: 'complete' });
    const outcome = await evaluate(
        context,
        `(async () => {
            const until = async (test) => {
                for (let tries = 0; tries < 300 && !test(); ++tries) {
                    await new Promise((resume) => setTimeout(resume, 50));
                }
                if (!test()) throw new Error('timed out: ' + test);
            };
            await until(() => document.body.dataset.ready === 'true');
            document.querySelector('#cast-pasted').value = 'P,T,S\\n10,5,35\\n1000,2,34.7\\n';
            document.querySelector('[data-command="use-pasted"]').click();
            await until(() => Number(document.body.dataset.runs ?? 0) > 0);
            return JSON.stringify({
                status: document.querySelector('[data-role="status"]').textContent,
                cells: [...document.querySelectorAll('[data-role="table"] .cast-body [role="row"]:first-child [role="cell"]')].map((cell) => cell.textContent),
                plots: document.querySelectorAll('[data-plot] svg [data-role="lines"] path').length,
            });
        })()`,
    );
    assert.deepEqual(JSON.parse(outcome), { status: '2 rows', cells: ['10', '5', '35', '1027.7217'], plots: 2 });
    const problems = logEntries.filter((entry) => entry.level === 'error' || entry.level === 'warn').map((entry) => entry.text);
    assert.deepEqual(problems, [], 'errors or warnings in the console');
});
