// The controls of the dialogs as elements of the page, built from the seam's decoded templates (a kind
// and its flags), and the window texts, lists and selections the logic reads and sets through the seam.
'use strict';

// eslint-disable-next-line no-unused-vars
var NerloControls = (() => {
    const { make, uniqueId, post } = NerloPage;

    // kind: 'push-button', 'group-box', 'edit', 'list-box', 'combo-box', 'label' or 'icon'; flags: a Set
    // of the control's flag names.
    const createControl = (dialog, text, id, kind, flags) => {
        const report = (happening) => post(dialog.nerloHandle, id, happening);
        switch (kind) {
            case 'group-box': {
                const group = make('div', 'nerlo-group-box');
                group.setAttribute('role', 'group');
                group.nerloLegend = make('span', 'nerlo-legend', group);
                group.nerloLegend.id = uniqueId('legend');
                group.setAttribute('aria-labelledby', group.nerloLegend.id);
                setGroupText(group, text);
                return group;
            }
            case 'push-button': {
                const button = make('button', 'nerlo-button');
                button.type = 'button';
                button.textContent = text;
                button.nerloPushButton = true;
                button.addEventListener('click', () => report('click'));
                return button;
            }
            case 'edit': {
                const multiline = flags.has('multiline');
                const edit = make(multiline ? 'textarea' : 'input', 'nerlo-edit');
                if (!multiline) {
                    edit.type = 'text';
                    edit.autocomplete = 'off';
                    edit.spellcheck = false;
                }
                edit.value = text;
                edit.readOnly = flags.has('read-only');
                if (!multiline && !edit.readOnly) {
                    edit.inputMode = 'decimal'; // every field a user types into takes a number
                }
                edit.classList.toggle('nerlo-bordered', flags.has('border'));
                edit.classList.toggle('nerlo-static-edge', flags.has('static-edge'));
                edit.classList.toggle('nerlo-vscroll', flags.has('vertical-scroll'));
                edit.addEventListener('input', () => report('change'));
                edit.addEventListener('focus', () => report('focus'));
                edit.addEventListener('blur', () => report('blur'));
                return edit;
            }
            case 'list-box':
                return createListBox(report, flags);
            case 'combo-box': {
                // The text field of a drop-down combo box is a hidden first option, there only while its
                // text is none of the list's items: otherwise that item shows it, so that a screen reader
                // meets no option twice. What the user picks is the selection; until then there is none.
                const combo = make('select', 'nerlo-combo-box');
                combo.nerloTextField = make('option', '', combo);
                combo.nerloTextField.hidden = true;
                combo.nerloTextField.disabled = true;
                combo.nerloTextField.textContent = text;
                combo.nerloPicked = -1;
                combo.addEventListener('change', () => {
                    combo.nerloPicked = comboItems(combo).indexOf(combo.selectedOptions[0]);
                    showComboText(combo);
                    report('select');
                });
                combo.addEventListener('focus', () => report('focus'));
                combo.addEventListener('blur', () => report('blur'));
                return combo;
            }
            case 'icon': {
                const icon = make('img', 'nerlo-icon');
                icon.src = 'nerlo.png'; // the icon resource NerloIcon
                icon.alt = '';
                return icon;
            }
            case 'label': {
                const label = make('div', 'nerlo-static');
                label.id = uniqueId('static');
                label.textContent = text;
                label.classList.toggle('nerlo-centred', flags.has('centred'));
                return label;
            }
            default:
                throw new Error(`control ${id}: a ${kind} is not supported in the page`);
        }
    };

    const setGroupText = (group, text) => {
        group.nerloLegend.textContent = text;
        group.nerloLegend.hidden = text === '';
        group.nerloNamed?.forEach(nameAfterGroup);
    };

    // A control named after its group box (page_dialogs.js), or after the dialog's caption while the box
    // has no title (the result field before a property is chosen).
    const nameAfterGroup = (control) => {
        const { group, caption } = control.nerloNamedAfter;
        control.setAttribute('aria-labelledby', group.nerloLegend.textContent !== '' ? group.nerloLegend.id : caption.id);
    };

    // The items of a combo box's list, without its text field.
    const comboItems = (combo) => [...combo.options].filter((option) => option !== combo.nerloTextField);
    // Shows the picked item, or the text field's text: by the item of that text where the list has one.
    const showComboText = (combo) => {
        const items = comboItems(combo);
        const shown = items[combo.nerloPicked] ?? items.find((item) => item.textContent === combo.nerloTextField.textContent);
        if (shown) {
            combo.nerloTextField.remove();
            shown.selected = true;
        } else {
            combo.prepend(combo.nerloTextField);
            combo.nerloTextField.selected = true;
        }
    };

    // A list box: options in order, one selected by a click or the arrow keys.
    const createListBox = (report, flags) => {
        const list = make('div', 'nerlo-list-box');
        list.setAttribute('role', 'listbox');
        list.classList.toggle('nerlo-bordered', flags.has('border'));
        list.classList.toggle('nerlo-vscroll', flags.has('vertical-scroll'));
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
            report('select');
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
                report('double-click');
            }
        });
        // Type-ahead: letters typed in quick succession select the next item that starts with them.
        let typed = '';
        let typedAt = 0;
        const typeAhead = (key) => {
            const now = performance.now();
            typed = now - typedAt < 700 ? typed + key : key;
            typedAt = now;
            const texts = [...options()].map((option) => option.textContent.toLocaleLowerCase('ru'));
            const wanted = typed.toLocaleLowerCase('ru');
            const from = typed.length === 1 ? list.nerloSelection + 1 : Math.max(0, list.nerloSelection);
            for (let step = 0; step < texts.length; ++step) {
                const index = (from + step) % texts.length;
                if (texts[index].startsWith(wanted)) {
                    select(index);
                    return;
                }
            }
        };
        list.addEventListener('keydown', (event) => {
            if (!isEnabled(list)) {
                return;
            }
            if (event.key.length === 1 && event.key !== ' ' && !event.altKey && !event.ctrlKey && !event.metaKey) {
                event.preventDefault();
                typeAhead(event.key);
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

    // A dialog's caption: its title bar's text, or its accessible name where it has no title bar.
    const setCaption = (dialog, text) => {
        if (dialog.nerlo.caption) {
            dialog.nerlo.caption.textContent = text;
        } else {
            dialog.setAttribute('aria-label', text);
        }
    };

    // WM_GETTEXT of a window (item -1) or the text of a list's or combo box's item.
    const text = (element, item) => {
        if (item >= 0) {
            if (element.matches('select')) {
                return comboItems(element)[item]?.textContent ?? '';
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

    const setText = (element, value) => {
        if (element.matches('dialog')) {
            setCaption(element, value);
        } else if (element.matches('textarea')) {
            element.value = value.replace(/\r\n/g, '\n');
            element.scrollTop = 0;
        } else if (element.matches('input')) {
            element.value = value;
            element.scrollLeft = 0; // the start of a new text in view, as the desktop shows it
        } else if (element.matches('select')) {
            element.nerloTextField.textContent = value;
            element.nerloPicked = -1;
            showComboText(element);
        } else if (element.nerloLegend) {
            setGroupText(element, value);
        } else if (element.getAttribute('role') !== 'listbox') {
            element.textContent = value;
        }
    };

    const addString = (element, value) => {
        if (element.matches('select')) {
            make('option', '', element).textContent = value;
            showComboText(element);
        } else if (element.getAttribute('role') === 'listbox') {
            const option = make('div', 'nerlo-option', element);
            option.setAttribute('role', 'option');
            option.setAttribute('aria-selected', 'false');
            option.id = uniqueId('option');
            option.textContent = value;
        }
    };

    // The selected item's index, -1 for none.
    const currentSelection = (element) => {
        if (element.matches('select')) {
            return element.nerloPicked;
        }
        return element.nerloSelection ?? -1;
    };

    return { createControl, nameAfterGroup, isEnabled, setEnabled, setCaption, text, setText, addString, currentSelection };
})();
