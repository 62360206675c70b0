// The dialogs built from the templates, as the seam decodes them (page_templates.cpp), and the message
// box: made, shown, placed, moved, and the keys the dialog manager answers (Escape, Enter, F1).
//
// Contract for tests from outside: every control carries data-id (its id in resources/resource_ids.h),
// every dialog data-dialog (its template name, or "message-box").
'use strict';

// eslint-disable-next-line no-unused-vars
var NerloDialogs = (() => {
    const { register, elementOf, forget, openQueue, post, uniqueId, make, flagSet } = NerloPage;
    const { createControl, nameAfterGroup, isEnabled, setEnabled, setCaption } = NerloControls;

    // Whether the user last used the keyboard (and not a pointer): a dialog it opens shows its focus.
    let keyboardUsed = false;
    document.addEventListener('keydown', () => (keyboardUsed = true), true);
    document.addEventListener('pointerdown', () => (keyboardUsed = false), true);
    const focusShown = (element) => element.focus({ focusVisible: keyboardUsed });

    // x, y, cx, cy: the template's rectangle in dialog units; flags: 'caption', 'system-menu', 'centred';
    // helpButton: the id of the push button F1 presses (0 for none).
    const createDialog = (name, caption, x, y, cx, cy, flagNames, owner, helpButton) => {
        const flags = flagSet(flagNames);
        const dialog = make('dialog', 'nerlo-dialog', document.body);
        dialog.dataset.dialog = name.toUpperCase(); // resource names are upper case, as Windows stores them
        const state = { x, y, cx, cy, flags, owner, helpButton, controls: new Map(), order: [], returnFocus: null };
        dialog.nerlo = state;
        if (flags.has('caption')) {
            const titleBar = make('div', 'nerlo-title-bar', dialog);
            state.caption = make('span', 'nerlo-caption', titleBar);
            state.caption.id = uniqueId('caption');
            dialog.setAttribute('aria-labelledby', state.caption.id);
            if (flags.has('system-menu')) {
                // The close box, as Escape. Not a tab stop, as on the desktop.
                const close = make('button', 'nerlo-close-box', titleBar);
                close.type = 'button';
                close.tabIndex = -1;
                close.setAttribute('aria-hidden', 'true');
                close.addEventListener('click', () => post(dialog.nerloHandle, 0, 'cancel'));
            }
            makeMovable(dialog, titleBar);
        }
        state.client = make('div', 'nerlo-client', dialog);
        // What screen readers hear after the logic has shown a result (announce).
        state.announcement = make('div', 'nerlo-announcement', dialog);
        state.announcement.setAttribute('aria-live', 'polite');
        state.announcement.dataset.role = 'announcement';
        state.client.style.width = `calc(${cx} * var(--dlu-x))`;
        state.client.style.height = `calc(${cy} * var(--dlu-y))`;
        const handle = register(dialog);
        openQueue(handle);
        setCaption(dialog, caption);

        dialog.addEventListener('keydown', (event) => onDialogKey(dialog, event));
        // Escape is answered in onDialogKey; the browser's own closing of the dialog is refused.
        dialog.addEventListener('cancel', (event) => event.preventDefault());
        return handle;
    };

    // A dialog moves with its title bar, kept inside the viewport.
    const makeMovable = (dialog, titleBar) => {
        titleBar.addEventListener('pointerdown', (event) => {
            if (event.button !== 0 || event.target.closest('button')) {
                return;
            }
            const { left, top } = dialog.getBoundingClientRect();
            const start = { x: event.clientX, y: event.clientY, left, top };
            titleBar.setPointerCapture(event.pointerId);
            const move = (moved) => {
                const { width, height } = dialog.getBoundingClientRect();
                const maxLeft = Math.max(0, document.documentElement.clientWidth - width);
                const maxTop = Math.max(0, window.innerHeight - height);
                dialog.style.left = `${Math.max(0, Math.min(maxLeft, start.left + moved.clientX - start.x))}px`;
                dialog.style.top = `${Math.max(0, Math.min(maxTop, start.top + moved.clientY - start.y))}px`;
            };
            const stop = () => {
                titleBar.removeEventListener('pointermove', move);
                titleBar.removeEventListener('pointerup', stop);
                titleBar.removeEventListener('pointercancel', stop);
            };
            titleBar.addEventListener('pointermove', move);
            titleBar.addEventListener('pointerup', stop);
            titleBar.addEventListener('pointercancel', stop);
        });
    };

    // Places an element at a rectangle in dialog units.
    const placeAt = (element, x, y, cx, cy) => {
        element.style.left = `calc(${x} * var(--dlu-x))`;
        element.style.top = `calc(${y} * var(--dlu-y))`;
        element.style.width = `calc(${cx} * var(--dlu-x))`;
        element.style.height = `calc(${cy} * var(--dlu-y))`;
    };

    // kind and flags: what the control is (page_controls.js); labelSource and labelId: what names an input
    // ('static', 'group' with the control's id, or 'caption'; '' for a control that is not an input);
    // enterButton: the id of the default push button Enter presses from the control, unless it is a push
    // button itself (0 for none).
    const addControl = (dialogHandle, text, id, kind, flagNames, x, y, cx, cy, labelSource, labelId, enterButton) => {
        const dialog = elementOf(dialogHandle);
        const state = dialog.nerlo;
        const flags = flagSet(flagNames);
        const control = createControl(dialog, text, id, kind, flags);
        placeAt(control, x, y, cx, cy);
        if (kind === 'combo-box') {
            control.style.height = ''; // the closed box: the template's height includes the dropped list
        }
        control.dataset.id = String(id);
        control.nerloRect = { x, y, cx, cy };
        control.nerloKind = kind;
        control.nerloLabel = { source: labelSource, id: labelId };
        control.nerloEnterButton = enterButton;
        if (control.matches('input, textarea, select, button, [role="listbox"]')) {
            control.tabIndex = flags.has('tab-stop') ? 0 : -1;
            setEnabled(control, !flags.has('disabled'));
        }
        state.client.append(control);
        state.controls.set(id, control);
        state.order.push(control);
        register(control);
    };

    // Each input is labelled as its template says: by its static text, the group box that frames it or
    // the dialog's caption.
    const labelControls = (dialog) => {
        const { controls, caption } = dialog.nerlo;
        for (const control of dialog.nerlo.order) {
            const { source, id } = control.nerloLabel;
            const group = source === 'group' ? controls.get(id) : undefined;
            if (group && caption) {
                control.nerloNamedAfter = { group, caption };
                (group.nerloNamed ??= []).push(control);
                nameAfterGroup(control);
                continue;
            }
            const label = source === 'static' ? controls.get(id) : source === 'caption' ? caption : group?.nerloLegend;
            if (label) {
                control.setAttribute('aria-labelledby', label.id);
            }
        }
    };

    // Escape asks to cancel. Enter presses the default push button the template gives the focused control
    // (or, with no control focused, the first one), or the focused button itself. F1 presses the Help
    // button, where the dialog has one and it is enabled.
    const onDialogKey = (dialog, event) => {
        if (event.key === 'Escape') {
            event.preventDefault();
            post(dialog.nerloHandle, 0, 'cancel');
            return;
        }
        if (event.key === 'F1') {
            event.preventDefault();
            const help = dialog.nerlo.controls.get(dialog.nerlo.helpButton);
            if (help && !help.disabled) {
                help.click();
            }
            return;
        }
        if (event.key !== 'Enter' || event.target.nerloPushButton || event.altKey || event.ctrlKey) {
            return;
        }
        const { order, controls } = dialog.nerlo;
        const from = order.includes(event.target) ? event.target : order[0];
        const button = controls.get(from?.nerloEnterButton);
        if (button) {
            event.preventDefault();
            if (!button.disabled) {
                button.click();
            }
        }
    };

    // Fits a dialog into the viewport: its font (and with it every dialog unit) shrinks until the dialog
    // is as wide as the screen allows, down to the smallest text still easy to read; a screen narrower
    // than that gets the dialog's controls in one column (reflow).
    const margin = 8;
    const smallestFontSize = 12;
    const fitDialog = (dialog) => {
        dialog.style.fontSize = '';
        for (const control of dialog.nerlo.order) {
            placeInTemplate(control);
        }
        const { client } = dialog.nerlo;
        client.style.width = `calc(${dialog.nerlo.cx} * var(--dlu-x))`;
        client.style.height = `calc(${dialog.nerlo.cy} * var(--dlu-y))`;
        dialog.classList.remove('nerlo-reflowed');
        const natural = dialog.getBoundingClientRect().width;
        const available = document.documentElement.clientWidth - 2 * margin;
        if (natural > available) {
            const size = parseFloat(getComputedStyle(dialog).fontSize);
            const fitting = (size * available) / natural;
            if (fitting >= Math.min(size, smallestFontSize)) {
                dialog.style.fontSize = `${fitting}px`;
            } else {
                dialog.style.fontSize = `${Math.min(size, smallestFontSize)}px`;
                reflow(dialog, available - (dialog.offsetWidth - client.clientWidth));
            }
        }
        placeDialog(dialog);
    };

    const placeInTemplate = (control) => {
        const { x, y, cx, cy } = control.nerloRect;
        placeAt(control, x, y, cx, cy);
        if (control.nerloKind === 'combo-box') {
            control.style.height = '';
        }
    };

    // The reflowed layout, in reading order: controls that share a band of the template stand side by
    // side where they fit; where one control spans the bands of several others (the property list), the
    // template's columns stand one under the other; a group box frames what it framed in the template.
    const reflow = (dialog, width) => {
        const { order, client } = dialog.nerlo;
        dialog.classList.add('nerlo-reflowed');
        const fontSize = parseFloat(getComputedStyle(client).fontSize);
        const unitX = dluFraction(client, '--dlu-x') * fontSize;
        const unitY = dluFraction(client, '--dlu-y') * fontSize;
        const gap = Math.round(4 * unitX);
        // A closed combo box's rectangle, without its dropped list.
        const rect = (control) => ({ ...control.nerloRect, cy: control.nerloKind === 'combo-box' ? 13 : control.nerloRect.cy });
        const within = (inner, outer) =>
            inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx && inner.y + inner.cy <= outer.y + outer.cy;
        const groups = order.filter((control) => control.nerloKind === 'group-box');
        const frameOf = (control) =>
            groups
                .filter((group) => group !== control && within(rect(control), rect(group)))
                .sort((a, b) => a.nerloRect.cx * a.nerloRect.cy - b.nerloRect.cx * b.nerloRect.cy)[0];
        const framed = new Map(order.map((control) => [control, frameOf(control)]));
        const childrenOf = (frame) => order.filter((control) => framed.get(control) === frame);
        const clusters = (items, start, end) => {
            const sorted = [...items].sort((a, b) => start(a) - start(b));
            const found = [];
            for (const item of sorted) {
                const last = found.at(-1);
                if (last && start(item) < last.end) {
                    last.items.push(item);
                    last.end = Math.max(last.end, end(item));
                } else {
                    found.push({ items: [item], end: end(item) });
                }
            }
            return found.map((cluster) => cluster.items);
        };
        const bandsOf = (items) => clusters(items, (item) => rect(item).y, (item) => rect(item).y + rect(item).cy);
        const columnsOf = (items) => clusters(items, (item) => rect(item).x, (item) => rect(item).x + rect(item).cx);
        const wide = (control) => ['group-box', 'list-box'].includes(control.nerloKind) || control.matches('textarea');

        const setBox = (control, left, top, boxWidth, height) => {
            control.style.left = `${left}px`;
            control.style.top = `${top}px`;
            control.style.width = `${boxWidth}px`;
            if (height !== undefined) {
                control.style.height = `${height}px`;
            }
        };
        // Places one control at (left, top) within width; returns its size.
        const place = (control, left, top, room) => {
            if (control.nerloKind === 'group-box') {
                const inset = gap * 2;
                const height = layOut(childrenOf(control), left + inset, top + fontSize * 1.2, room - 2 * inset);
                setBox(control, left, top, room, height + fontSize * 1.2 + inset);
                return { width: room, height: height + fontSize * 1.2 + inset };
            }
            const natural = Math.max(rect(control).cx * unitX, control.nerloKind === 'label' ? control.scrollWidth + 2 : 0);
            const boxWidth = wide(control) ? room : Math.min(room, natural);
            const height = control.nerloKind === 'combo-box' ? undefined : rect(control).cy * unitY;
            setBox(control, left, top, boxWidth, height);
            return { width: boxWidth, height: height ?? control.offsetHeight };
        };
        // Lays out controls from (left, top) within width; returns the height they take.
        const layOut = (items, left, top, room) => {
            const bands = bandsOf(items);
            if (bands.length === 1 && items.length > 1) {
                const columns = columnsOf(items);
                if (columns.length > 1) {
                    let y = top;
                    for (const column of columns) {
                        y += layOut(column, left, y, room) + gap;
                    }
                    return y - top - gap;
                }
            }
            let y = top;
            for (const band of bands) {
                let x = left;
                let rowHeight = 0;
                for (const control of [...band].sort((a, b) => rect(a).x - rect(b).x)) {
                    let size = place(control, x, y, room - (x - left));
                    if (x > left && size.width > room - (x - left) - 0.5) {
                        y += rowHeight + gap; // no room left on this row
                        x = left;
                        rowHeight = 0;
                        size = place(control, x, y, room);
                    }
                    x += size.width + gap;
                    rowHeight = Math.max(rowHeight, size.height);
                }
                y += rowHeight + gap;
            }
            return y - top - gap;
        };
        const height = layOut(childrenOf(undefined), gap, gap, width - 2 * gap);
        client.style.width = `${width}px`;
        client.style.height = `${height + 2 * gap}px`;
    };
    const fitOpenDialogs = () => document.querySelectorAll('dialog.nerlo-dialog[open]').forEach(fitDialog);

    // A centred dialog is centred on the screen; any other's template position counts from the owner's
    // client area. Kept inside the viewport either way.
    const placeDialog = (dialog) => {
        const { x, y, flags, owner } = dialog.nerlo;
        const viewport = { width: document.documentElement.clientWidth, height: window.innerHeight };
        const { width, height } = dialog.getBoundingClientRect();
        let left;
        let top;
        const ownerClient = elementOf(owner)?.querySelector(':scope > .nerlo-client');
        if (flags.has('centred') || !ownerClient) {
            left = (viewport.width - width) / 2;
            top = (viewport.height - height) / 2;
        } else {
            const origin = ownerClient.getBoundingClientRect();
            const unit = parseFloat(getComputedStyle(ownerClient).fontSize);
            left = origin.left + x * unit * dluFraction(ownerClient, '--dlu-x');
            top = origin.top + y * unit * dluFraction(ownerClient, '--dlu-y');
        }
        left = Math.max(margin, Math.min(left, viewport.width - width - margin));
        top = Math.max(margin, Math.min(top, viewport.height - height - margin));
        dialog.style.left = `${Math.max(0, left)}px`;
        dialog.style.top = `${Math.max(0, top)}px`;
    };
    // A dialog unit in ems, as the style sheet resolves it for this element.
    const dluFraction = (element, name) => {
        const probe = make('div', '', element);
        probe.style.cssText = `position: absolute; visibility: hidden; width: calc(1000 * var(${name}))`;
        const ems = probe.getBoundingClientRect().width / 1000 / parseFloat(getComputedStyle(probe).fontSize);
        probe.remove();
        return ems;
    };

    const isTabStop = (control) => control.tabIndex === 0 && isEnabled(control) && !control.hidden;
    const isInput = (control) => ['edit', 'list-box', 'combo-box'].includes(control.nerloKind);
    // Where the focus starts where the logic leaves it to the window system: the first input, list or
    // combo box as the dialog shows them (top to bottom, left to right), else the first tab stop. So
    // Enter right after opening presses the button the input leads to, not a first "Выход".
    const firstFocus = (dialog) => {
        const stops = dialog.nerlo.order.filter(isTabStop);
        const inputs = stops.filter(isInput);
        inputs.sort((a, b) => a.nerloRect.y - b.nerloRect.y || a.nerloRect.x - b.nerloRect.x);
        return inputs[0] ?? stops[0];
    };

    const showDialog = (handle, focusFirstTabStop) => {
        const dialog = elementOf(handle);
        labelControls(dialog);
        dialog.nerlo.returnFocus = document.activeElement;
        dialog.showModal();
        fitDialog(dialog);
        const first = focusFirstTabStop ? firstFocus(dialog) : null;
        focusShown(first ?? dialog);
    };

    // Tells screen readers a text (the result just shown), politely; the same text again is told again.
    const announce = (handle, text) => {
        const region = elementOf(handle)?.nerlo?.announcement;
        if (region) {
            region.textContent = '';
            setTimeout(() => (region.textContent = text), 50);
        }
    };

    const destroyDialog = (handle) => {
        const dialog = elementOf(handle);
        for (const control of dialog.nerlo.order) {
            forget(control.nerloHandle);
        }
        forget(handle);
        const returnFocus = dialog.nerlo.returnFocus;
        dialog.close();
        dialog.remove();
        returnFocus?.focus?.({ focusVisible: keyboardUsed });
    };

    const dialogItem = (dialogHandle, id) => elementOf(dialogHandle)?.nerlo?.controls.get(id)?.nerloHandle ?? 0;

    // The message box, with its one button OK (command okId); icon: 'stop', or '' for none. Resolves once
    // dismissed.
    const messageBox = (owner, message, caption, icon, okId) =>
        new Promise((resolve) => {
            const box = make('dialog', 'nerlo-dialog nerlo-message-box', document.body);
            box.dataset.dialog = 'message-box';
            box.setAttribute('role', 'alertdialog');
            // The caption names the box, the text describes it.
            const part = (tag, className, parent, role, text) => {
                const element = make(tag, className, parent);
                element.dataset.role = role;
                element.id = uniqueId(role);
                element.textContent = text;
                return element.id;
            };
            const titleBar = make('div', 'nerlo-title-bar', box);
            box.setAttribute('aria-labelledby', part('span', 'nerlo-caption', titleBar, 'caption', caption));
            const body = make('div', 'nerlo-message-body', box);
            if (icon === 'stop') {
                make('span', 'nerlo-stop-icon', body).setAttribute('aria-hidden', 'true');
            }
            box.setAttribute('aria-describedby', part('div', 'nerlo-message-text', body, 'text', message));
            const buttons = make('div', 'nerlo-message-buttons', box);
            const ok = make('button', 'nerlo-button', buttons);
            ok.type = 'button';
            ok.dataset.id = String(okId);
            ok.textContent = 'OK';

            const returnFocus = document.activeElement;
            // Enter and Escape dismiss the box wherever the focus is, and Tab keeps it on OK.
            const onKey = (event) => {
                if (event.key === 'Escape' || (event.key === 'Enter' && event.target !== ok)) {
                    event.preventDefault();
                    event.stopPropagation();
                    dismiss();
                } else if (event.key === 'Tab') {
                    event.preventDefault();
                    focusShown(ok);
                }
            };
            const dismiss = () => {
                document.removeEventListener('keydown', onKey, true);
                box.close();
                box.remove();
                returnFocus?.focus?.({ focusVisible: keyboardUsed });
                resolve();
            };
            ok.addEventListener('click', dismiss);
            box.addEventListener('cancel', (event) => event.preventDefault());
            document.addEventListener('keydown', onKey, true);
            box.showModal();
            const available = document.documentElement.clientWidth - 2 * margin;
            box.style.maxWidth = `${available}px`;
            const { width, height } = box.getBoundingClientRect();
            box.style.left = `${Math.max(margin, (document.documentElement.clientWidth - width) / 2)}px`;
            box.style.top = `${Math.max(margin, (window.innerHeight - height) / 2)}px`;
            focusShown(ok);
        });

    return { createDialog, addControl, showDialog, destroyDialog, announce, dialogItem, fitOpenDialogs, messageBox };
})();
