// The page's window system: the main window with its menu (page_menu.js), the dialogs built from the
// templates of resources/ui.def and the message box (page_dialogs.js, page_controls.js), as elements of
// the page. The calculator's logic (WebAssembly) calls it through the seam in web_window_system.cpp and
// page_templates.cpp and waits on it for the user's events (page_windows.js); nothing of the dialogs'
// behaviour lives here, and nothing of the templates' encoding: the seam hands over each control decoded.
'use strict';

// eslint-disable-next-line no-unused-vars
var NerloWindowSystem = (() => {
    const { elementOf, nextEvent, make } = NerloPage;
    const controls = NerloControls;
    const dialogs = NerloDialogs;
    const menu = NerloMenu;

    // The dialog font's measures for the dialog units: the width and height of a line of sample text and
    // the font size, in pixels.
    const measureDialogFont = (sample) => {
        const probe = make('div', 'nerlo-dialog nerlo-probe', document.body);
        const line = make('span', '', probe);
        line.textContent = sample;
        const fontSize = parseFloat(getComputedStyle(probe).fontSize);
        const { width, height } = line.getBoundingClientRect();
        probe.remove();
        return { width, height, fontSize };
    };
    // The dialog units the seam worked out, in ems of the dialog font, for the style sheet.
    const setDialogUnits = (unitX, unitY) => {
        const root = document.documentElement.style;
        root.setProperty('--dlu-x', `${unitX}em`);
        root.setProperty('--dlu-y-measured', `${unitY}em`);
    };

    const withElement =
        (action, otherwise) =>
        (handle, ...rest) => {
            const element = elementOf(handle);
            return element === null ? otherwise : action(element, ...rest);
        };

    return {
        measureDialogFont,
        setDialogUnits,
        createDialog: dialogs.createDialog,
        addControl: dialogs.addControl,
        showDialog: dialogs.showDialog,
        destroyDialog: dialogs.destroyDialog,
        announce: dialogs.announce,
        dialogItem: dialogs.dialogItem,
        enableWindow: withElement((element, enable) => controls.setEnabled(element, enable)),
        setWindowText: withElement(controls.setText),
        text: withElement(controls.text, ''),
        addString: withElement(controls.addString),
        currentSelection: withElement(controls.currentSelection, -1),
        focusWindow: () => document.activeElement?.nerloHandle ?? 0,
        nextEvent,
        messageBox: dialogs.messageBox,
        createMainWindow: menu.createMainWindow,
        beginPopup: menu.beginPopup,
        endPopup: menu.endPopup,
        addMenuItem: menu.addMenuItem,
        closeMainWindow: menu.closeMainWindow,
    };
})();
