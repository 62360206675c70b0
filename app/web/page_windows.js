// The page's windows: the handles the calculator's logic knows them by, and each window's queue of the
// user's events, which the logic waits on. The other scripts of the page (page_controls.js,
// page_dialogs.js, page_menu.js, window_system.js) build on these; plain scripts, so that the page also
// works opened from a file.
//
// An event tells what happened in the page ('click', 'select', 'double-click', 'change', 'focus',
// 'blur', 'cancel', or 'command' for a menu item); the seam (web_window_system.cpp) turns it into the
// command and notification code the dialogs' logic expects.
'use strict';

// eslint-disable-next-line no-unused-vars
var NerloPage = (() => {
    // Handles: index into this table; 0 is no window.
    const windows = [null];
    const register = (element) => {
        element.nerloHandle = windows.length;
        windows.push(element);
        return element.nerloHandle;
    };
    const elementOf = (handle) => windows[handle] ?? null;
    const forget = (handle) => {
        windows[handle] = null;
        queues.delete(handle);
    };

    // Each window's events, waiting for the logic to ask for them.
    const queues = new Map();
    const openQueue = (handle) => queues.set(handle, { events: [], waiter: null });
    const post = (handle, commandId, happening) => {
        const queue = queues.get(handle);
        if (queue === undefined) {
            return;
        }
        const event = { commandId, happening };
        if (queue.waiter !== null) {
            const resume = queue.waiter;
            queue.waiter = null;
            resume(event);
        } else {
            queue.events.push(event);
        }
    };
    // The main window's handle, once it is made: the page is ready when the logic first waits on it.
    let mainWindowHandle = 0;
    const setMainWindow = (handle) => {
        mainWindowHandle = handle;
    };
    const nextEvent = (handle) => {
        const queue = queues.get(handle);
        if (queue.events.length > 0) {
            return Promise.resolve(queue.events.shift());
        }
        if (handle === mainWindowHandle && document.body.dataset.state !== 'ready') {
            document.body.dataset.state = 'ready';
            performance.mark('nerlo-ready');
        }
        return new Promise((resolve) => {
            queue.waiter = resolve;
        });
    };

    let uniqueIds = 0;
    const uniqueId = (prefix) => `nerlo-${prefix}-${++uniqueIds}`;

    const make = (tag, className, parent) => {
        const element = document.createElement(tag);
        if (className) {
            element.className = className;
        }
        parent?.append(element);
        return element;
    };

    // Flags come from the seam as a space-separated list of names ('tab-stop border ...').
    const flagSet = (flags) => new Set(flags.split(' ').filter((flag) => flag !== ''));

    return { register, elementOf, forget, openQueue, post, setMainWindow, nextEvent, uniqueId, make, flagSet };
})();
