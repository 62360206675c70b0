// The page's window system: the main window with its menu, the dialogs built from the templates of
// resources/ui.def, and the message box, as elements of the page. The calculator's logic (WebAssembly)
// calls it through the seam in web_window_system.cpp and waits on it for the user's events; nothing of
// the dialogs' behaviour lives here.
//
// Contract for tests from outside: every control carries data-id (its id in resources/resource_ids.h),
// every dialog data-dialog (its template name, or "message-box"), every menu item data-command.
'use strict';

// eslint-disable-next-line no-unused-vars
var NerloWindowSystem = (() => {
    // Window styles of the templates (the values of the Windows SDK, as resources/window_styles.h).
    const style = {
        disabled: 0x08000000,
        caption: 0x00c00000,
        border: 0x00800000,
        vscroll: 0x00200000,
        sysmenu: 0x00080000,
        tabstop: 0x00010000,
        center: 0x0800,
        buttonTypeMask: 0x0f,
        groupBox: 0x07,
        multiline: 0x0004,
        readOnly: 0x0800,
        staticTypeMask: 0x1f,
        staticCenter: 0x01,
        staticIcon: 0x03,
        staticEdge: 0x00020000, // extended style
        iconMask: 0xf0,
        iconHand: 0x10,
    };
    const has = (value, flag) => (value & flag) === flag;

    // Notification codes sent with a control's command (as dialogs/window_system.hpp).
    const notify = {
        buttonClicked: 0,
        listSelectionChange: 1,
        listDoubleClick: 2,
        editSetFocus: 0x100,
        editKillFocus: 0x200,
        editChange: 0x300,
        comboSelectionChange: 1,
        comboSetFocus: 3,
        comboKillFocus: 4,
    };
    const idOk = 1;
    const idCancel = 2;
    const commandEvent = 1;

    // Handles: index into this table; 0 is no window.
    const windows = [null];
    const register = (element) => {
        element.nerloHandle = windows.length;
        windows.push(element);
        return element.nerloHandle;
    };
    const elementOf = (handle) => windows[handle] ?? null;

    // Each window's events, waiting for the logic to ask for them.
    const queues = new Map();
    const post = (handle, commandId, notificationCode) => {
        const queue = queues.get(handle);
        if (queue === undefined) {
            return;
        }
        const event = { kind: commandEvent, commandId, notificationCode };
        if (queue.waiter !== null) {
            const resume = queue.waiter;
            queue.waiter = null;
            resume(event);
        } else {
            queue.events.push(event);
        }
    };
    const nextEvent = (handle) => {
        const queue = queues.get(handle);
        if (queue.events.length > 0) {
            return Promise.resolve(queue.events.shift());
        }
        if (handle === mainWindow?.nerloHandle && document.body.dataset.state !== 'ready') {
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

    // Dialog units, as the dialog manager derives them from the dialog font: a horizontal unit is a
    // quarter of the average width of the Latin letters, a vertical unit an eighth of the font's height.
    // Kept as fractions of the font size, so a dialog scales with its font.
    const measureDialogUnits = () => {
        const probe = make('div', 'nerlo-dialog nerlo-probe', document.body);
        const letters = make('span', '', probe);
        letters.textContent = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
        const fontSize = parseFloat(getComputedStyle(probe).fontSize);
        const { width, height } = letters.getBoundingClientRect();
        probe.remove();
        const root = document.documentElement.style;
        root.setProperty('--dlu-x', `${width / 52 / 4 / fontSize}em`);
        root.setProperty('--dlu-y-measured', `${height / 8 / fontSize}em`);
    };

    const placeAt = (element, x, y, cx, cy) => {
        element.style.left = `calc(${x} * var(--dlu-x))`;
        element.style.top = `calc(${y} * var(--dlu-y))`;
        element.style.width = `calc(${cx} * var(--dlu-x))`;
        element.style.height = `calc(${cy} * var(--dlu-y))`;
    };

    // ----- dialogs -----

    // helpButton: the id of the push button F1 presses (0 for none).
    const createDialog = (name, caption, x, y, cx, cy, templateStyle, owner, helpButton) => {
        const dialog = make('dialog', 'nerlo-dialog', document.body);
        dialog.dataset.dialog = name.toUpperCase(); // resource names are upper case, as Windows stores them
        const state = { x, y, templateStyle, owner, helpButton, controls: new Map(), order: [], returnFocus: null };
        dialog.nerlo = state;
        if (has(templateStyle, style.caption)) {
            const titleBar = make('div', 'nerlo-title-bar', dialog);
            state.caption = make('span', 'nerlo-caption', titleBar);
            state.caption.id = uniqueId('caption');
            dialog.setAttribute('aria-labelledby', state.caption.id);
            if (has(templateStyle, style.sysmenu)) {
                // The close box, as Escape: command IDCANCEL. Not a tab stop, as on the desktop.
                const close = make('button', 'nerlo-close-box', titleBar);
                close.type = 'button';
                close.tabIndex = -1;
                close.setAttribute('aria-hidden', 'true');
                close.addEventListener('click', () => post(dialog.nerloHandle, idCancel, notify.buttonClicked));
            }
        }
        if (state.caption) {
            makeMovable(dialog, state.caption.parentElement);
        }
        state.client = make('div', 'nerlo-client', dialog);
        state.client.style.width = `calc(${cx} * var(--dlu-x))`;
        state.client.style.height = `calc(${cy} * var(--dlu-y))`;
        const handle = register(dialog);
        queues.set(handle, { events: [], waiter: null });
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

    const setCaption = (dialog, text) => {
        if (dialog.nerlo.caption) {
            dialog.nerlo.caption.textContent = text;
        } else {
            dialog.setAttribute('aria-label', text);
        }
    };

    // labelSource and labelId: what names an input ('static', 'group' with the control's id, or 'caption';
    // '' for a control that is not an input); enterButton: the id of the default push button Enter
    // presses from the control, unless it is a push button itself (0 for none).
    const addControl = (
        dialogHandle,
        text,
        id,
        windowClass,
        controlStyle,
        x,
        y,
        cx,
        cy,
        exStyle,
        labelSource,
        labelId,
        enterButton,
    ) => {
        const dialog = elementOf(dialogHandle);
        const state = dialog.nerlo;
        const control = createControl(dialog, text, id, windowClass, controlStyle, exStyle);
        placeAt(control, x, y, cx, cy);
        if (windowClass === 'ComboBox') {
            control.style.height = ''; // the closed box: the template's height includes the dropped list
        }
        control.dataset.id = String(id);
        control.nerloLabel = { source: labelSource, id: labelId };
        control.nerloEnterButton = enterButton;
        if (control.matches('input, textarea, select, button, [role="listbox"]')) {
            control.tabIndex = has(controlStyle, style.tabstop) ? 0 : -1;
            setEnabled(control, !has(controlStyle, style.disabled));
        }
        state.client.append(control);
        state.controls.set(id, control);
        state.order.push(control);
        register(control);
    };

    const createControl = (dialog, text, id, windowClass, controlStyle, exStyle) => {
        const command = (code) => post(dialog.nerloHandle, id, code);
        switch (windowClass) {
            case 'Button': {
                if ((controlStyle & style.buttonTypeMask) === style.groupBox) {
                    const group = make('div', 'nerlo-group-box');
                    group.setAttribute('role', 'group');
                    group.nerloLegend = make('span', 'nerlo-legend', group);
                    group.nerloLegend.id = uniqueId('legend');
                    group.setAttribute('aria-labelledby', group.nerloLegend.id);
                    setGroupText(group, text);
                    return group;
                }
                const button = make('button', 'nerlo-button');
                button.type = 'button';
                button.textContent = text;
                button.nerloPushButton = true;
                button.addEventListener('click', () => command(notify.buttonClicked));
                return button;
            }
            case 'Edit': {
                const multiline = has(controlStyle, style.multiline);
                const edit = make(multiline ? 'textarea' : 'input', 'nerlo-edit');
                if (!multiline) {
                    edit.type = 'text';
                    edit.autocomplete = 'off';
                    edit.spellcheck = false;
                }
                edit.value = text;
                edit.readOnly = has(controlStyle, style.readOnly);
                edit.classList.toggle('nerlo-bordered', has(controlStyle, style.border));
                edit.classList.toggle('nerlo-static-edge', has(exStyle, style.staticEdge));
                edit.classList.toggle('nerlo-vscroll', has(controlStyle, style.vscroll));
                edit.addEventListener('input', () => command(notify.editChange));
                edit.addEventListener('focus', () => command(notify.editSetFocus));
                edit.addEventListener('blur', () => command(notify.editKillFocus));
                return edit;
            }
            case 'ListBox':
                return createListBox(command, controlStyle);
            case 'ComboBox': {
                // The text field of a drop-down combo box is the first, hidden option: it shows the text
                // the logic sets while no item of the list is selected.
                const combo = make('select', 'nerlo-combo-box');
                const textField = make('option', '', combo);
                textField.hidden = true;
                textField.disabled = true;
                textField.textContent = text;
                combo.addEventListener('change', () => command(notify.comboSelectionChange));
                combo.addEventListener('focus', () => command(notify.comboSetFocus));
                combo.addEventListener('blur', () => command(notify.comboKillFocus));
                return combo;
            }
            case 'Static': {
                if ((controlStyle & style.staticTypeMask) === style.staticIcon) {
                    const icon = make('img', 'nerlo-icon');
                    icon.src = 'nerlo.png'; // the icon resource NerloIcon
                    icon.alt = '';
                    return icon;
                }
                const label = make('div', 'nerlo-static');
                label.id = uniqueId('static');
                label.textContent = text;
                label.classList.toggle(
                    'nerlo-centred',
                    (controlStyle & style.staticTypeMask) === style.staticCenter,
                );
                return label;
            }
            default:
                throw new Error(`control ${id}: window class ${windowClass} is not supported in the page`);
        }
    };

    const setGroupText = (group, text) => {
        group.nerloLegend.textContent = text;
        group.nerloLegend.hidden = text === '';
    };

    // A list box: options in order, one selected by a click or the arrow keys (LBN_SELCHANGE).
    const createListBox = (command, controlStyle) => {
        const list = make('div', 'nerlo-list-box');
        list.setAttribute('role', 'listbox');
        list.classList.toggle('nerlo-bordered', has(controlStyle, style.border));
        list.classList.toggle('nerlo-vscroll', has(controlStyle, style.vscroll));
        list.nerloSelection = -1;
        const options = () => list.querySelectorAll('[role="option"]');
        const select = (index) => {
            const all = options();
            index = Math.max(0, Math.min(index, all.length - 1));
            if (all.length === 0 || index === list.nerloSelection) {
                return;
            }
            all[list.nerloSelection]?.setAttribute('aria-selected', 'false');
            all[index].setAttribute('aria-selected', 'true');
            list.setAttribute('aria-activedescendant', all[index].id);
            all[index].scrollIntoView({ block: 'nearest' });
            list.nerloSelection = index;
            command(notify.listSelectionChange);
        };
        const indexOf = (target) => [...options()].indexOf(target.closest('[role="option"]'));
        list.addEventListener('click', (event) => {
            if (!isEnabled(list) || indexOf(event.target) < 0) {
                return;
            }
            select(indexOf(event.target));
        });
        list.addEventListener('dblclick', (event) => {
            if (isEnabled(list) && indexOf(event.target) >= 0) {
                command(notify.listDoubleClick);
            }
        });
        list.addEventListener('keydown', (event) => {
            if (!isEnabled(list)) {
                return;
            }
            const current = list.nerloSelection;
            const page = Math.max(1, Math.floor(list.clientHeight / (options()[0]?.offsetHeight || 1)) - 1);
            const moves = {
                ArrowDown: current < 0 ? 0 : current + 1,
                ArrowUp: current < 0 ? 0 : current - 1,
                PageDown: current + page,
                PageUp: current - page,
                Home: 0,
                End: options().length - 1,
            };
            if (event.key in moves) {
                event.preventDefault();
                select(moves[event.key]);
            }
        });
        return list;
    };

    const isEnabled = (control) =>
        control.getAttribute('role') === 'listbox'
            ? control.getAttribute('aria-disabled') !== 'true'
            : !control.disabled;

    const setEnabled = (control, enable) => {
        if (control.getAttribute('role') === 'listbox') {
            control.setAttribute('aria-disabled', String(!enable));
            control.tabIndex = enable ? 0 : -1;
        } else if ('disabled' in control) {
            control.disabled = !enable;
        }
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

    // Enter presses the default push button the template gives the focused control (or, with no control
    // focused, the first one), or the focused button itself. F1 presses the Help button, where the
    // dialog has one and it is enabled.
    const onDialogKey = (dialog, event) => {
        if (event.key === 'Escape') {
            event.preventDefault();
            post(dialog.nerloHandle, idCancel, notify.buttonClicked);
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

    // DS_CENTER centres a dialog on the screen; otherwise its template position counts from the owner's
    // client area. Kept inside the viewport either way.
    const placeDialog = (dialog) => {
        const { x, y, templateStyle, owner } = dialog.nerlo;
        const viewport = { width: document.documentElement.clientWidth, height: window.innerHeight };
        const { width, height } = dialog.getBoundingClientRect();
        let left;
        let top;
        const ownerClient = elementOf(owner)?.querySelector(':scope > .nerlo-client');
        if (has(templateStyle, style.center) || !ownerClient) {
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
    // A dialog unit in ems, where the dialog units are given as `calc(<number>em * <number>)` or in ems.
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
        queues.delete(handle);
        for (const control of dialog.nerlo.order) {
            windows[control.nerloHandle] = null;
        }
        windows[handle] = null;
        const returnFocus = dialog.nerlo.returnFocus;
        dialog.close();
        dialog.remove();
        returnFocus?.focus?.({ focusVisible: false });
    };

    // ----- window texts -----

    const text = (handle, item) => {
        const element = elementOf(handle);
        if (element === null) {
            return '';
        }
        if (item >= 0) {
            if (element.matches('select')) {
                return element.options[item + 1]?.textContent ?? '';
            }
            return element.querySelectorAll('[role="option"]')[item]?.textContent ?? '';
        }
        if (element.matches('dialog')) {
            return element.nerlo.caption?.textContent ?? element.getAttribute('aria-label') ?? '';
        }
        if (element.matches('textarea')) {
            return element.value.replace(/\r?\n/g, '\r\n'); // multi-line edits keep CR LF line breaks
        }
        if (element.matches('input')) {
            return element.value;
        }
        if (element.matches('select')) {
            return element.selectedOptions[0]?.textContent ?? '';
        }
        if (element.nerloLegend) {
            return element.nerloLegend.textContent;
        }
        if (element.getAttribute('role') === 'listbox') {
            return '';
        }
        return element.textContent;
    };

    const setWindowText = (handle, value) => {
        const element = elementOf(handle);
        if (element === null) {
            return;
        }
        if (element.matches('dialog')) {
            setCaption(element, value);
        } else if (element.matches('textarea')) {
            element.value = value.replace(/\r\n/g, '\n');
            element.scrollTop = 0;
        } else if (element.matches('input')) {
            element.value = value;
            element.scrollLeft = 0; // the start of a new text in view, as the desktop shows it
        } else if (element.matches('select')) {
            element.options[0].textContent = value;
            element.selectedIndex = 0;
        } else if (element.nerloLegend) {
            setGroupText(element, value);
        } else if (element.getAttribute('role') !== 'listbox') {
            element.textContent = value;
        }
    };

    const addString = (handle, value) => {
        const element = elementOf(handle);
        if (element?.matches('select')) {
            make('option', '', element).textContent = value;
        } else if (element?.getAttribute('role') === 'listbox') {
            const option = make('div', 'nerlo-option', element);
            option.setAttribute('role', 'option');
            option.setAttribute('aria-selected', 'false');
            option.id = uniqueId('option');
            option.textContent = value;
        }
    };

    const currentSelection = (handle) => {
        const element = elementOf(handle);
        if (element?.matches('select')) {
            return element.selectedIndex > 0 ? element.selectedIndex - 1 : -1;
        }
        return element?.nerloSelection ?? -1;
    };

    const dialogItem = (dialogHandle, id) => elementOf(dialogHandle)?.nerlo?.controls.get(id)?.nerloHandle ?? 0;

    const enableWindow = (handle, enable) => {
        const element = elementOf(handle);
        if (element !== null) {
            setEnabled(element, enable);
        }
    };

    const focusWindow = () => document.activeElement?.nerloHandle ?? 0;

    // ----- the message box -----

    const messageBox = (owner, message, caption, flags) =>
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
            if ((flags & style.iconMask) === style.iconHand) {
                make('span', 'nerlo-stop-icon', body).setAttribute('aria-hidden', 'true');
            }
            box.setAttribute('aria-describedby', part('div', 'nerlo-message-text', body, 'text', message));
            const buttons = make('div', 'nerlo-message-buttons', box);
            const ok = make('button', 'nerlo-button', buttons);
            ok.type = 'button';
            ok.dataset.id = String(idOk);
            ok.textContent = 'OK';

            const returnFocus = document.activeElement;
            const dismiss = () => {
                box.close();
                box.remove();
                returnFocus?.focus?.({ focusVisible: false });
                resolve(idOk);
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

    // ----- the main window and its menu -----

    let mainWindow = null;
    let menuBar = null;
    const openPopups = []; // the menus being filled while the menu is built

    const createMainWindow = (title, statusText) => {
        measureDialogUnits();
        document.title = title;
        mainWindow = make('div', 'nerlo-main-window', document.body);
        menuBar = make('div', 'nerlo-menu-bar', mainWindow);
        menuBar.setAttribute('role', 'menubar');
        menuBar.setAttribute('aria-label', title);
        const client = make('div', 'nerlo-client nerlo-title-area', mainWindow);
        make('div', 'nerlo-title', client).textContent = title;
        const status = make('div', 'nerlo-status-bar', client); // over the bottom strip of the client area
        status.setAttribute('role', 'status');
        status.textContent = statusText;
        const handle = register(mainWindow);
        queues.set(handle, { events: [], waiter: null });
        installMenuKeys();
        window.addEventListener('resize', () =>
            document.querySelectorAll('dialog.nerlo-dialog[open]').forEach(fitDialog),
        );
        return handle;
    };

    const menuItem = (text) => {
        const parent = openPopups.at(-1) ?? menuBar;
        const item = make('div', 'nerlo-menu-item', parent);
        item.setAttribute('role', 'menuitem');
        item.tabIndex = -1;
        const label = make('span', 'nerlo-menu-text', item);
        label.textContent = text;
        label.id = uniqueId('menu');
        item.setAttribute('aria-labelledby', label.id); // its own text, not its submenu's
        return item;
    };

    const beginPopup = (text) => {
        const item = menuItem(text);
        item.setAttribute('aria-haspopup', 'menu');
        item.setAttribute('aria-expanded', 'false');
        const popup = make('div', 'nerlo-popup', item);
        popup.setAttribute('role', 'menu');
        popup.hidden = true;
        item.nerloPopup = popup;
        item.classList.toggle('nerlo-submenu', openPopups.length > 0);
        openPopups.push(popup);
    };

    const endPopup = () => openPopups.pop();

    const addMenuItem = (text, command) => {
        menuItem(text).dataset.command = String(command);
    };

    // The menu: opened by a click on the bar, or from the keyboard by F10 or Alt.
    const barItems = () => [...menuBar.children];
    const itemsOf = (menu) => [...menu.children].filter((child) => child.getAttribute('role') === 'menuitem');
    const menuOf = (item) => item.parentElement;
    const isOpen = (item) => item.getAttribute('aria-expanded') === 'true';
    let focusBeforeMenu = null;

    const openPopup = (item, focusFirst) => {
        for (const sibling of itemsOf(menuOf(item))) {
            if (sibling !== item && sibling.nerloPopup) {
                closePopup(sibling);
            }
        }
        if (item.nerloPopup) {
            item.nerloPopup.hidden = false;
            item.setAttribute('aria-expanded', 'true');
            keepInViewport(item.nerloPopup);
            if (focusFirst) {
                itemsOf(item.nerloPopup)[0]?.focus();
            }
        }
    };
    // A popup that would leave the screen on the right opens to the left of its item instead (a
    // submenu), or moves left until it fits.
    const keepInViewport = (popup) => {
        popup.classList.remove('nerlo-popup-leftward');
        popup.style.translate = '';
        const right = () => popup.getBoundingClientRect().right;
        const width = document.documentElement.clientWidth;
        if (right() <= width) {
            return;
        }
        if (popup.parentElement.classList.contains('nerlo-submenu')) {
            popup.classList.add('nerlo-popup-leftward');
            if (popup.getBoundingClientRect().left >= 0) {
                return;
            }
            popup.classList.remove('nerlo-popup-leftward');
        }
        const left = popup.getBoundingClientRect().left;
        popup.style.translate = `${-Math.min(left, right() - width)}px 0`;
    };

    const closePopup = (item) => {
        if (!item.nerloPopup) {
            return;
        }
        for (const child of itemsOf(item.nerloPopup)) {
            closePopup(child);
        }
        item.nerloPopup.hidden = true;
        item.setAttribute('aria-expanded', 'false');
    };
    const menuActive = () => menuBar?.contains(document.activeElement) || barItems().some(isOpen);
    const leaveMenu = (restoreFocus) => {
        barItems().forEach(closePopup);
        if (restoreFocus && menuBar.contains(document.activeElement)) {
            (focusBeforeMenu?.isConnected ? focusBeforeMenu : document.activeElement).focus?.();
            if (menuBar.contains(document.activeElement)) {
                document.activeElement.blur();
            }
        }
        barItems().forEach((item, index) => (item.tabIndex = index === 0 ? 0 : -1));
    };
    const enterMenu = () => {
        focusBeforeMenu = document.activeElement;
        barItems()[0].focus();
    };

    const activate = (item) => {
        if (item.nerloPopup) {
            openPopup(item, true);
            return;
        }
        leaveMenu(true);
        post(mainWindow.nerloHandle, Number(item.dataset.command), 0);
    };

    const installMenuKeys = () => {
        menuBar.addEventListener('click', (event) => {
            const item = event.target.closest('[role="menuitem"]');
            if (!item) {
                return;
            }
            if (item.nerloPopup && menuOf(item) === menuBar && isOpen(item)) {
                leaveMenu(true);
                return;
            }
            if (!menuActive()) {
                focusBeforeMenu = document.activeElement;
            }
            item.focus();
            if (item.nerloPopup) {
                openPopup(item, false);
            } else {
                activate(item);
            }
        });
        // With a menu open, pointing at another item of the bar or of a popup opens that one.
        menuBar.addEventListener('pointerover', (event) => {
            const item = event.target.closest('[role="menuitem"]');
            if (!item || event.pointerType === 'touch') {
                return;
            }
            const onBar = menuOf(item) === menuBar;
            if (onBar && !barItems().some(isOpen)) {
                return;
            }
            item.focus();
            openPopup(item, false);
        });
        document.addEventListener('pointerdown', (event) => {
            if (menuBar && !menuBar.contains(event.target) && barItems().some(isOpen)) {
                leaveMenu(false);
            }
        });
        menuBar.addEventListener('focusout', (event) => {
            if (!menuBar.contains(event.relatedTarget) && event.relatedTarget !== null) {
                leaveMenu(false);
            }
        });
        menuBar.addEventListener('keydown', onMenuKey);

        // F10, or Alt pressed and released alone, moves into the menu bar (not while a dialog is open).
        let altAlone = false;
        const menuReachable = () => mainWindow?.isConnected && !document.querySelector('dialog[open]');
        document.addEventListener('keydown', (event) => {
            altAlone = event.key === 'Alt' && !event.repeat;
            if (event.key === 'F10' && !event.shiftKey && menuReachable()) {
                event.preventDefault();
                menuActive() ? leaveMenu(true) : enterMenu();
            }
        });
        document.addEventListener('keyup', (event) => {
            if (event.key === 'Alt' && altAlone && menuReachable()) {
                event.preventDefault();
                menuActive() ? leaveMenu(true) : enterMenu();
            }
            altAlone = false;
        });
    };

    const onMenuKey = (event) => {
        const item = event.target.closest('[role="menuitem"]');
        if (!item) {
            return;
        }
        const menu = menuOf(item);
        const onBar = menu === menuBar;
        const siblings = itemsOf(menu);
        const index = siblings.indexOf(item);
        const bar = barItems();
        const topItem = bar.find((candidate) => candidate.contains(item));
        const moveOnBar = (step) => {
            const next = bar[(bar.indexOf(topItem) + step + bar.length) % bar.length];
            const wasOpen = bar.some(isOpen);
            bar.forEach(closePopup);
            next.focus();
            if (wasOpen && next.nerloPopup) {
                openPopup(next, true);
            }
        };
        let handled = true;
        switch (event.key) {
            case 'ArrowLeft':
                if (onBar) {
                    moveOnBar(-1);
                } else if (menuOf(menu.parentElement) !== menuBar) {
                    closePopup(menu.parentElement); // back from a submenu to its item
                    menu.parentElement.focus();
                } else {
                    moveOnBar(-1);
                }
                break;
            case 'ArrowRight':
                if (!onBar && item.nerloPopup) {
                    openPopup(item, true);
                } else {
                    moveOnBar(1);
                }
                break;
            case 'ArrowDown':
                if (onBar) {
                    openPopup(item, true);
                } else {
                    siblings[(index + 1) % siblings.length].focus();
                }
                break;
            case 'ArrowUp':
                if (onBar) {
                    if (item.nerloPopup) {
                        openPopup(item, false);
                        itemsOf(item.nerloPopup).at(-1)?.focus();
                    }
                } else {
                    siblings[(index - 1 + siblings.length) % siblings.length].focus();
                }
                break;
            case 'Home':
                siblings[0].focus();
                break;
            case 'End':
                siblings.at(-1).focus();
                break;
            case 'Enter':
            case ' ':
                activate(item);
                break;
            case 'Escape':
                if (onBar) {
                    leaveMenu(true);
                } else {
                    closePopup(menu.parentElement);
                    menu.parentElement.focus();
                }
                break;
            case 'Tab':
                leaveMenu(false);
                handled = false;
                break;
            default:
                handled = false;
        }
        if (handled) {
            event.preventDefault();
            event.stopPropagation();
        }
    };

    // Exit: the main window goes and the program ends. What is left is the program's icon, which
    // starts it again.
    const closeMainWindow = (handle) => {
        queues.delete(handle);
        windows[handle] = null;
        mainWindow.remove();
        mainWindow = null;
        document.body.dataset.state = 'ended';
        const restart = make('button', 'nerlo-restart', document.body);
        restart.type = 'button';
        const icon = make('img', '', restart);
        icon.src = 'nerlo.png';
        icon.alt = document.title;
        restart.addEventListener('click', () => location.reload());
        restart.focus();
        window.close(); // closes a window the script opened; elsewhere the browser refuses quietly
    };

    return {
        createDialog,
        addControl,
        showDialog,
        destroyDialog,
        dialogItem,
        enableWindow,
        setWindowText,
        text,
        addString,
        currentSelection,
        focusWindow,
        nextEvent,
        messageBox,
        createMainWindow,
        beginPopup,
        endPopup,
        addMenuItem,
        closeMainWindow,
    };
})();
