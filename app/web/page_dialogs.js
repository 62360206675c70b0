// The dialogs built from the templates, as the seam decodes them (page_templates.cpp), and the message
// box: made, shown, placed, moved, and the keys the dialog manager answers (Escape, Enter, F1).
//
// Contract for tests from outside: every control carries data-id (its id in resources/resource_ids.h),
// every dialog data-dialog (its template name, or "message-box").
'use strict';

// eslint-disable-next-line no-unused-vars
var NerloDialogs = (() => {
    const { register, elementOf, forget, openQueue, post, uniqueId, make, flagSet } = NerloPage;
    const { createControl, isEnabled, setEnabled, setCaption } = NerloControls;

    // x, y, cx, cy: the template's rectangle in dialog units; flags: 'caption', 'system-menu', 'centred';
    // helpButton: the id of the push button F1 presses (0 for none).
    const createDialog = (name, caption, x, y, cx, cy, flagNames, owner, helpButton) => {
        const flags = flagSet(flagNames);
        const dialog = make('dialog', 'nerlo-dialog', document.body);
        dialog.dataset.dialog = name.toUpperCase(); // resource names are upper case, as Windows stores them
        const state = { x, y, flags, owner, helpButton, controls: new Map(), order: [], returnFocus: null };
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
            const label =
                source === 'static'
                    ? controls.get(id)
                    : source === 'group'
                      ? controls.get(id)?.nerloLegend
                      : source === 'caption'
                        ? caption
                        : undefined;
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
    // is as wide as the screen allows.
    const margin = 8;
    const fitDialog = (dialog) => {
        dialog.style.fontSize = '';
        const natural = dialog.getBoundingClientRect().width;
        const available = document.documentElement.clientWidth - 2 * margin;
        if (natural > available) {
            const size = parseFloat(getComputedStyle(dialog).fontSize);
            dialog.style.fontSize = `${(size * available) / natural}px`;
        }
        placeDialog(dialog);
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

    const firstTabStop = (dialog) =>
        dialog.nerlo.order.find((control) => control.tabIndex === 0 && isEnabled(control) && !control.hidden);

    const showDialog = (handle, focusFirstTabStop) => {
        const dialog = elementOf(handle);
        labelControls(dialog);
        dialog.nerlo.returnFocus = document.activeElement;
        dialog.showModal();
        fitDialog(dialog);
        const first = focusFirstTabStop ? firstTabStop(dialog) : null;
        (first ?? dialog).focus({ focusVisible: false });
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
        returnFocus?.focus?.({ focusVisible: false });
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
            const dismiss = () => {
                box.close();
                box.remove();
                returnFocus?.focus?.({ focusVisible: false });
                resolve();
            };
            ok.addEventListener('click', dismiss);
            box.addEventListener('cancel', (event) => event.preventDefault());
            box.addEventListener('keydown', (event) => {
                if (event.key === 'Escape' || (event.key === 'Enter' && event.target !== ok)) {
                    event.preventDefault();
                    dismiss();
                }
            });
            box.showModal();
            const available = document.documentElement.clientWidth - 2 * margin;
            box.style.maxWidth = `${available}px`;
            const { width, height } = box.getBoundingClientRect();
            box.style.left = `${Math.max(margin, (document.documentElement.clientWidth - width) / 2)}px`;
            box.style.top = `${Math.max(margin, (window.innerHeight - height) / 2)}px`;
            ok.focus({ focusVisible: false });
        });

    return { createDialog, addControl, showDialog, destroyDialog, dialogItem, fitOpenDialogs, messageBox };
})();
