// The per-control context menu: reset, copy, paste, and the encyclopedia.
import { getParamStrategy, copyText } from './strategies.js';

const EDGE = 4;

/** The reset click as this platform spells it: Cmd on a Mac, Ctrl elsewhere. */
export function resetClickHint(nav) {
  const platform = String((nav && (nav.userAgentData && nav.userAgentData.platform)) || (nav && nav.platform) || '');
  return /mac|iphone|ipad/i.test(platform) ? '\u2318 Click' : 'Ctrl+Click';
}

/** The next enabled row from `index` in direction `step` (wrapping), for the menu's arrow keys. */
export function nextRow(enabled, index, key) {
  const n = enabled.length;
  if (!n) return -1;
  switch (key) {
    case 'ArrowDown': return index < 0 ? 0 : (index + 1) % n;
    case 'ArrowUp': return index < 0 ? n - 1 : (index + n - 1) % n;
    case 'Home': return 0;
    case 'End': return n - 1;
    default: return index;
  }
}

/** Menu position kept 4 px inside the viewport. */
export function placeMenu(x, y, menuW, menuH, viewW, viewH) {
  return {
    left: Math.max(EDGE, Math.min(x, viewW - menuW - EDGE)),
    top: Math.max(EDGE, Math.min(y, viewH - menuH - EDGE)),
  };
}

export function installContextMenu(vp, doc, win) {
  const menu = doc.getElementById('contextMenu');
  let detach = null;
  let armTimer = null;

  let returnFocus = null;

  vp.closeContextMenu = function () {
    clearTimeout(armTimer);
    if (detach) { detach(); detach = null; }
    if (!menu) return;
    const hadFocus = menu.contains(doc.activeElement);
    menu.classList.remove('open');
    menu.setAttribute('aria-hidden', 'true');
    const back = returnFocus;
    returnFocus = null;
    if (hadFocus && back && back.isConnected) back.focus({ preventScroll: true });
  };

  vp.isContextMenuOpen = () => !!menu && menu.classList.contains('open');

  /** `fromKeyboard`: the first row takes the focus, and the focus returns on close. */
  vp.openContextMenu = function (items, x, y, fromKeyboard = false) {
    if (!menu) return;
    vp.closeContextMenu();
    vp.tooltipHide();
    returnFocus = fromKeyboard && doc.activeElement !== doc.body ? doc.activeElement : null;
    menu.textContent = '';
    for (const item of items) {
      if (item.divider) {
        const d = doc.createElement('div');
        d.className = 'velmor-context-menu-divider';
        d.setAttribute('role', 'separator');
        menu.appendChild(d);
        continue;
      }
      const row = doc.createElement('div');
      row.className = 'velmor-context-menu-item' + (item.disabled ? ' disabled' : '');
      row.setAttribute('role', 'menuitem');
      row.tabIndex = -1;
      if (item.disabled) row.setAttribute('aria-disabled', 'true');
      const label = doc.createElement('span');
      label.textContent = item.label;
      row.appendChild(label);
      if (item.shortcut) {
        const sc = doc.createElement('span');
        sc.className = 'velmor-context-menu-shortcut';
        sc.textContent = item.shortcut;
        row.appendChild(sc);
      }
      if (!item.disabled && typeof item.action === 'function') {
        row.addEventListener('click', (e) => {
          e.stopPropagation();
          vp.closeContextMenu();
          item.action();
        });
      }
      menu.appendChild(row);
    }
    menu.style.left = '0px';
    menu.style.top = '0px';
    menu.classList.add('open');
    menu.setAttribute('aria-hidden', 'false');
    // Layout size, not the box caught mid-way through the opening scale.
    const p = placeMenu(x, y, menu.offsetWidth, menu.offsetHeight, win.innerWidth, win.innerHeight);
    menu.style.left = `${p.left}px`;
    menu.style.top = `${p.top}px`;

    const rows = [...menu.querySelectorAll('.velmor-context-menu-item:not(.disabled)')];
    // While the menu is open its keys are its own: nothing under it steps or toggles.
    const onKey = (e) => {
      if (e.key === 'Tab') { vp.closeContextMenu(); return; }
      const at = rows.indexOf(doc.activeElement);
      if (e.key === 'Escape') vp.closeContextMenu();
      else if (e.key === 'Enter' || e.key === ' ') { if (at >= 0) rows[at].click(); }
      else if (['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(e.key)) { const to = rows[nextRow(rows, at, e.key)]; if (to) to.focus(); }
      else return;
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    const onDown = (e) => { if (!menu.contains(e.target)) vp.closeContextMenu(); };
    doc.addEventListener('keydown', onKey, true);
    detach = () => {
      doc.removeEventListener('keydown', onKey, true);
      doc.removeEventListener('mousedown', onDown, true);
    };
    // The outside-press listener waits until the opening click has finished travelling.
    armTimer = setTimeout(() => doc.addEventListener('mousedown', onDown, true), 0);
    if (fromKeyboard && rows[0]) rows[0].focus({ preventScroll: true });
  };

  /** Stores a parsed or default value the way the parameter's controls would. */
  vp._applyStrategyValue = function (paramId, strategy, value) {
    if (strategy.kind === 'knob') { vp._applyKnobValue(paramId, value); return; }
    if (strategy.kind === 'switchNoGesture') {
      vp.setParameter(paramId, value > 0.5 ? 1 : 0);
      vp._refreshCabinetModalState();
      return;
    }
    vp._applyDiscreteValue(paramId, value, () => vp.redrawParam(paramId));
  };

  vp.openParamContextMenu = function (paramId, x, y, fromKeyboard = false) {
    const strategy = getParamStrategy(paramId);
    if (!strategy) return;
    const text = copyText(strategy, vp.values[paramId], vp.values);
    const clipboard = win.navigator && win.navigator.clipboard;
    vp.openContextMenu([
      // Only a knob resets on a modifier click, so only a knob names one.
      { label: 'Reset to Default', shortcut: strategy.kind === 'knob' ? resetClickHint(win.navigator) : undefined, action: () => vp._applyStrategyValue(paramId, strategy, strategy.default) },
      {
        label: 'Copy Value',
        action: () => {
          try {
            Promise.resolve(clipboard.writeText(text)).catch(() => {});
          } catch (e) { /* no clipboard: nothing to do */ }
        },
      },
      {
        label: 'Paste Value',
        action: () => {
          try {
            Promise.resolve(clipboard.readText()).then((pasted) => {
              const v = strategy.parse(pasted, vp.values);
              if (v !== null && Number.isFinite(v)) vp._applyStrategyValue(paramId, strategy, v);
            }).catch(() => {});
          } catch (e) { /* no clipboard: nothing to do */ }
        },
      },
      { divider: true },
      { label: 'What is this?', action: () => vp._openVexapedia(paramId) },
    ], x, y, fromKeyboard);
  };

  // Right-clicks that no control has taken show nothing at all.
  doc.addEventListener('contextmenu', (e) => e.preventDefault());
}
