// The main window: its title, its menu bar with the popups of the menu NerloMenu (by mouse, touch and
// keyboard, as a Windows menu behaves), the status bar, and what is left after Exit.
//
// Contract for tests from outside: every menu item carries data-command (its command id).
'use strict';

// eslint-disable-next-line no-unused-vars
var NerloMenu = (() => {
    const { register, forget, openQueue, post, setMainWindow, uniqueId, make } = NerloPage;
    const { fitOpenDialogs } = NerloDialogs;

    let mainWindow = null;
    let menuBar = null;
    const openPopups = []; // the menus being filled while the menu is built

    const createMainWindow = (title, statusText) => {
        document.title = title;
        mainWindow = make('div', 'nerlo-main-window', document.body);
        menuBar = make('div', 'nerlo-menu-bar', mainWindow);
        menuBar.setAttribute('role', 'menubar');
        menuBar.setAttribute('aria-label', title);
        const client = make('main', 'nerlo-client nerlo-title-area', mainWindow);
        make('h1', 'nerlo-title', client).textContent = title;
        // How the keyboard reaches the menu, on the page that shows nothing else.
        const hint = make('p', 'nerlo-hint', client);
        hint.dataset.role = 'hint';
        hint.textContent = 'Меню: Tab, F10 или Alt, затем стрелки и Enter; Esc закрывает.';
        // The cast page, for a whole CTD profile at once.
        const castLink = make('a', 'nerlo-cast-link', make('p', 'nerlo-hint nerlo-cast-hint', client));
        castLink.href = 'cast.html';
        castLink.textContent = 'Профиль CTD целиком: страница cast';
        const status = make('div', 'nerlo-status-bar', client); // over the bottom strip of the client area
        status.setAttribute('role', 'status');
        status.textContent = statusText;
        const handle = register(mainWindow);
        openQueue(handle);
        setMainWindow(handle);
        installMenuKeys();
        window.addEventListener('resize', fitOpenDialogs);
        return handle;
    };

    // Each item stands in an entry of its menu, beside its popup if it has one (not around it: an item's
    // name and its visible text are its own text alone).
    const menuItem = (text) => {
        const parent = openPopups.at(-1) ?? menuBar;
        const entry = make('div', 'nerlo-menu-entry', parent);
        entry.setAttribute('role', 'none');
        const item = make('div', 'nerlo-menu-item', entry);
        item.setAttribute('role', 'menuitem');
        // The menu bar is one tab stop, its first item until the focus moves along it (a roving tab index).
        item.tabIndex = parent === menuBar && menuBar.children.length === 1 ? 0 : -1;
        make('span', 'nerlo-menu-text', item).textContent = text;
        return item;
    };

    const beginPopup = (text) => {
        const item = menuItem(text);
        item.setAttribute('aria-haspopup', 'menu');
        item.setAttribute('aria-expanded', 'false');
        const popup = make('div', 'nerlo-popup', item.parentElement);
        popup.setAttribute('role', 'menu');
        popup.id = uniqueId('menu');
        popup.setAttribute('aria-label', text);
        item.setAttribute('aria-controls', popup.id);
        popup.hidden = true;
        item.nerloPopup = popup;
        item.classList.toggle('nerlo-submenu', openPopups.length > 0);
        item.parentElement.classList.toggle('nerlo-submenu-entry', openPopups.length > 0);
        openPopups.push(popup);
    };

    const endPopup = () => openPopups.pop();

    const addMenuItem = (text, command) => {
        menuItem(text).dataset.command = String(command);
    };

    // The menu: opened by a click on the bar, or from the keyboard by F10 or Alt.
    const itemsOf = (menu) =>
        [...menu.children].map((entry) => entry.firstElementChild).filter((item) => item?.getAttribute('role') === 'menuitem');
    const barItems = () => itemsOf(menuBar);
    const menuOf = (item) => item.parentElement.parentElement;
    const ownerOf = (popup) => popup.parentElement.firstElementChild; // the item that opens it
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
    // Where the screen has room on neither side (a narrow screen, a large zoom), a submenu opens below its
    // item, never over it.
    const keepInViewport = (popup) => {
        popup.classList.remove('nerlo-popup-leftward', 'nerlo-popup-below');
        popup.style.translate = '';
        const right = () => popup.getBoundingClientRect().right;
        const width = document.documentElement.clientWidth;
        if (right() <= width) {
            return;
        }
        if (popup.parentElement.classList.contains('nerlo-submenu-entry')) {
            popup.classList.add('nerlo-popup-leftward');
            if (popup.getBoundingClientRect().left >= 0) {
                return;
            }
            popup.classList.replace('nerlo-popup-leftward', 'nerlo-popup-below');
            if (right() <= width) {
                return;
            }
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
        post(mainWindow.nerloHandle, Number(item.dataset.command), 'command');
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
        menuBar.addEventListener('focusin', (event) => {
            const item = event.target.closest('[role="menuitem"]');
            if (item && menuOf(item) === menuBar) {
                barItems().forEach((barItem) => (barItem.tabIndex = barItem === item ? 0 : -1));
            }
        });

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
        const topItem = bar.find((candidate) => candidate.parentElement.contains(item));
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
                } else if (menuOf(ownerOf(menu)) !== menuBar) {
                    closePopup(ownerOf(menu)); // back from a submenu to its item
                    ownerOf(menu).focus();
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
                    closePopup(ownerOf(menu));
                    ownerOf(menu).focus();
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

    // Exit: the main window goes and the program ends. What is left is the program's icon with a "start
    // again" text, which starts it again.
    const closeMainWindow = (handle) => {
        forget(handle);
        mainWindow.remove();
        mainWindow = null;
        document.body.dataset.state = 'ended';
        const restart = make('button', 'nerlo-restart', document.body);
        restart.type = 'button';
        const icon = make('img', '', restart);
        icon.src = 'nerlo.svg';
        icon.alt = document.title;
        make('span', 'nerlo-restart-text', restart).textContent = 'Программа завершена. Начать снова';
        restart.addEventListener('click', () => location.reload());
        restart.focus();
        if (window.opener) {
            window.close(); // a window a script opened closes; any other the browser keeps (with a warning)
        }
    };

    return { createMainWindow, beginPopup, endPopup, addMenuItem, closeMainWindow };
})();
