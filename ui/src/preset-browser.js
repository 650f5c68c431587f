// The preset browser: a dialog built anew from the preset lists and the stored favourites each
// time it opens, and removed when it closes. Names only ever enter the page as text and
// attribute values through the DOM, and are compared as strings, never put into markup or selectors.
import { presetName, presetCategory } from './presets.js';
import { trapFocusIn } from './focus-trap.js';

export const BROWSER_ID = 'preset-load-modal';
/** How long a first click on delete or reset waits for the second one. */
export const CONFIRM_MS = 4000;
const RENAME_MAX = 50;

const RESET_IDLE = 'Reset User Presets';
const RESET_CONFIRM = 'Click again to confirm';

/** A small element factory: class names, text and attributes, set through the DOM only. */
function make(doc, tag, { cls, text, attrs } = {}, children = []) {
  const node = doc.createElement(tag);
  if (cls) node.className = cls;
  if (text !== undefined) node.textContent = text;
  for (const [k, v] of Object.entries(attrs || {})) node.setAttribute(k, String(v));
  for (const child of children) if (child) node.append(child);
  return node;
}

export function installPresetBrowser(vp, doc) {
  const win = doc.defaultView;
  // The open browser's timers and listeners; null while closed.
  let session = null;
  let returnFocus = null;
  let rebuildQueued = false;

  const rowsOf = (modal) => [...modal.querySelectorAll('.preset-item')];
  const isUserRow = (row) => row.classList.contains('user-preset-item');

  /** What the browser shows, so that an answer that changes nothing does not rebuild it. */
  const contentKey = () => JSON.stringify([
    vp.factoryPresets.map((e) => [presetName(e), presetCategory(e)]), vp.userPresets, vp._getFavorites(),
  ]);

  function presetRow(name, isUser, favorites) {
    const row = make(doc, 'div', { cls: `preset-item${isUser ? ' user-preset-item' : ''}`, attrs: { tabindex: 0, role: 'button' } });
    row.dataset.presetName = name;
    if (vp._isCurrentPreset(name, isUser)) row.classList.add('selected');
    const starred = favorites.includes(name);
    const star = make(doc, 'button', {
      cls: `preset-fav-btn${starred ? ' favorited' : ''}`, text: '\u2605',
      attrs: { type: 'button', title: 'Toggle favorite', 'aria-pressed': starred, 'aria-label': `Favorite ${name}` },
    });
    star.dataset.favName = name;
    row.append(star, make(doc, 'span', { cls: 'preset-item-name', text: name }));
    if (isUser) {
      const rename = make(doc, 'button', { cls: 'preset-rename-btn', text: '\u270e', attrs: { type: 'button', title: 'Rename preset', 'aria-label': `Rename ${name}` } });
      rename.dataset.renameName = name;
      const del = make(doc, 'button', { cls: 'preset-delete-btn', text: '\u00d7', attrs: { type: 'button', title: 'Delete preset', 'aria-label': `Delete ${name}` } });
      del.dataset.deleteName = name;
      row.append(rename, del);
    }
    return row;
  }

  function section(cls, headerCls, title, rows) {
    return make(doc, 'div', { cls: `preset-category ${cls}`.trim() }, [
      make(doc, 'div', { cls: `preset-category-header ${headerCls}`.trim(), text: title }),
      make(doc, 'div', { cls: 'preset-category-items' }, rows),
    ]);
  }

  function buildBody() {
    const body = make(doc, 'div', { cls: 'modal-body preset-modal-body' });
    const factory = vp.factoryPresets.map((e) => ({ name: presetName(e), category: presetCategory(e) }));
    const user = vp.userPresets;
    if (factory.length === 0 && user.length === 0) {
      body.append(make(doc, 'div', { cls: 'preset-empty', text: 'No presets available' }));
      return body;
    }
    const favorites = vp._getFavorites();
    const known = new Set([...factory.map((p) => p.name), ...user]);
    const shownFavorites = [...new Set(favorites)].filter((n) => known.has(n));
    if (shownFavorites.length > 0) {
      body.append(section('favorites-category', 'fav-header', '\u2605 Favorites',
        shownFavorites.map((n) => presetRow(n, user.includes(n), favorites))));
    }
    const mine = user.length > 0
      ? user.map((n) => presetRow(n, true, favorites))
      : [make(doc, 'div', { cls: 'preset-empty preset-empty-user' }, [
        'No saved presets yet \u2014 dial in a sound and hit ',
        make(doc, 'span', { cls: 'preset-empty-key', text: '+' }),
        ' in the corner to save it here.',
      ])];
    body.append(section('user-presets', 'user-header', 'My Presets', mine));
    const categories = [...new Set(factory.map((p) => p.category))];
    for (const category of categories) {
      body.append(section('', '', category,
        factory.filter((p) => p.category === category).map((p) => presetRow(p.name, false, favorites))));
    }
    return body;
  }

  function buildBrowser() {
    const overlay = make(doc, 'div', {
      cls: 'modal-overlay open', attrs: { id: BROWSER_ID, role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': 'preset-load-title' },
    });
    const search = make(doc, 'input', {
      cls: 'preset-search-input',
      attrs: { id: 'preset-search', type: 'text', placeholder: 'Search presets...', 'aria-label': 'Search presets', autocomplete: 'off', spellcheck: 'false' },
    });
    const box = make(doc, 'div', { cls: 'modal-content preset-load-modal' }, [
      make(doc, 'div', { cls: 'modal-header' }, [
        make(doc, 'h2', { cls: 'modal-title', text: 'Load Preset', attrs: { id: 'preset-load-title' } }),
        make(doc, 'button', { cls: 'modal-close', text: '\u00d7', attrs: { id: 'preset-load-close', type: 'button', 'aria-label': 'Close' } }),
      ]),
      make(doc, 'div', { cls: 'preset-nav-bar' }, [
        make(doc, 'button', { cls: 'preset-nav-btn', text: '\u25c0', attrs: { id: 'preset-modal-prev', type: 'button', title: 'Previous preset', 'aria-label': 'Previous preset' } }),
        search,
        make(doc, 'button', { cls: 'preset-nav-btn', text: '\u25b6', attrs: { id: 'preset-modal-next', type: 'button', title: 'Next preset', 'aria-label': 'Next preset' } }),
      ]),
      buildBody(),
    ]);
    if (vp.userPresets.length > 0) {
      box.append(make(doc, 'div', { cls: 'preset-modal-footer' }, [
        make(doc, 'button', { cls: 'preset-reset-btn', text: RESET_IDLE, attrs: { id: 'preset-reset-btn', type: 'button', 'aria-label': 'Reset all user presets' } }),
      ]));
    }
    overlay.append(box);
    return overlay;
  }

  // ---- search and selection ----

  vp.filterPresetsInModal = function (modal, typed) {
    const body = modal.querySelector('.preset-modal-body');
    if (!body) return;
    const term = String(typed ?? '').toLowerCase().trim();
    let anyVisible = false;
    for (const row of rowsOf(body)) {
      const show = term === '' || row.dataset.presetName.toLowerCase().includes(term);
      row.style.display = show ? '' : 'none';
      anyVisible = anyVisible || show;
    }
    // With a term, a section shows only if a row in it does (an empty My Presets included).
    for (const sec of body.querySelectorAll('.preset-category')) {
      const visible = term === '' || [...sec.querySelectorAll('.preset-item')].some((r) => r.style.display !== 'none');
      sec.style.display = visible ? '' : 'none';
    }
    let line = body.querySelector('.preset-empty-search');
    if (term !== '' && !anyVisible) {
      if (!line) line = body.appendChild(make(doc, 'div', { cls: 'preset-empty preset-empty-search' }));
      line.textContent = `No presets match "${typed}"`;
    } else if (line) {
      line.remove();
    }
  };

  vp.updateModalSelection = function (modal, scroll = true) {
    let first = null;
    for (const row of rowsOf(modal)) {
      const on = vp._isCurrentPreset(row.dataset.presetName, isUserRow(row));
      row.classList.toggle('selected', on);
      if (on && !first) first = row;
    }
    if (first && scroll) first.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  };

  // ---- opening, rebuilding, closing ----

  function close({ restoreFocus = true } = {}) {
    if (!session) return;
    const { modal, timers, onDocKey } = session;
    session = null;
    for (const t of timers) win.clearTimeout(t);
    doc.removeEventListener('keydown', onDocKey, true);
    modal.remove();
    const back = returnFocus;
    returnFocus = null;
    if (restoreFocus && back && back.isConnected) back.focus();
  }
  vp.closePresetModal = () => close();

  /** A section by what it lists, so that a control is found again when sections come and go. */
  const sectionKey = (sec) => (sec ? `${sec.className}|${sec.querySelector('.preset-category-header').textContent}` : '');

  /** Which control had the focus, so the rebuilt browser can give it back. */
  function focusedControl(modal) {
    const a = doc.activeElement;
    if (!a || !modal.contains(a)) return null;
    if (a.id) return { id: a.id };
    const row = a.closest('.preset-item');
    return { cls: a.classList[0], name: row ? row.dataset.presetName : null, section: sectionKey(a.closest('.preset-category')) };
  }
  function refocus(modal, was) {
    if (!was) return false;
    const match = was.id
      ? modal.querySelector(`#${was.id}`)
      : [...modal.querySelectorAll(`.${was.cls}`)].find((el) => {
        const row = el.closest('.preset-item');
        return (row ? row.dataset.presetName : null) === was.name && sectionKey(el.closest('.preset-category')) === was.section;
      });
    if (!match) return false;
    match.focus();
    return true;
  }

  /**
   * Opens the browser, replacing any that is open. A rebuild from inside keeps the search term,
   * the scroll position and the focused control.
   */
  vp.showPresetModal = function (keep = false) {
    const old = doc.getElementById(BROWSER_ID);
    let carry = null;
    if (session) {
      if (keep === true) {
        carry = {
          term: session.modal.querySelector('#preset-search').value,
          scrollTop: session.modal.querySelector('.preset-modal-body').scrollTop,
          focus: focusedControl(session.modal),
        };
      }
      close({ restoreFocus: false });
    } else {
      const a = doc.activeElement;
      returnFocus = a && a !== doc.body ? a : null;
    }
    if (old && old.isConnected) old.remove();

    const modal = buildBrowser();
    doc.body.append(modal);
    trapFocusIn(modal);
    const onDocKey = (e) => onDocumentKey(e);
    session = { modal, timers: new Set(), onDocKey, key: contentKey(), confirmingDelete: null };
    wire(modal);
    doc.addEventListener('keydown', onDocKey, true);

    const search = modal.querySelector('#preset-search');
    const body = modal.querySelector('.preset-modal-body');
    if (carry) {
      search.value = carry.term;
      if (carry.term) vp.filterPresetsInModal(modal, carry.term);
      body.scrollTop = carry.scrollTop;
      if (!refocus(modal, carry.focus)) search.focus();
      return;
    }
    later(() => {
      const selected = modal.querySelector('.preset-item.selected');
      if (selected) selected.scrollIntoView({ block: 'center', behavior: 'auto' });
    }, 50);
    later(() => search.focus(), 100);
  };

  function later(fn, ms) {
    const s = session;
    const t = win.setTimeout(() => {
      s.timers.delete(t);
      if (session === s) fn();
    }, ms);
    s.timers.add(t);
    return t;
  }
  function cancel(t) {
    if (!session || t == null) return;
    win.clearTimeout(t);
    session.timers.delete(t);
  }

  const rebuild = () => vp.showPresetModal(true);

  // The processor's answers: rebuild once per batch of calls, and only if what is shown changed.
  vp._presetListsChanged = function () {
    if (!session || rebuildQueued) return;
    rebuildQueued = true;
    win.queueMicrotask(() => {
      rebuildQueued = false;
      if (!session || session.modal.querySelector('.preset-rename-input')) return;
      if (contentKey() !== session.key) rebuild();
    });
  };
  vp._presetSelectionChanged = function () {
    if (session) vp.updateModalSelection(session.modal);
  };

  // ---- actions ----

  function loadRow(row) {
    vp.loadPreset(row.dataset.presetName, isUserRow(row));
    close();
  }

  function step(offset) {
    if (offset < 0) vp.loadPrevPreset();
    else vp.loadNextPreset();
    if (session) vp.updateModalSelection(session.modal);
  }

  function idleDelete(btn) {
    btn.classList.remove('confirming');
    btn.textContent = '\u00d7';
    btn.setAttribute('aria-label', `Delete ${btn.dataset.deleteName}`);
    btn.setAttribute('title', 'Delete preset');
  }

  function onDelete(btn) {
    const s = session;
    if (s.confirmingDelete && s.confirmingDelete.btn === btn) {
      cancel(s.confirmingDelete.timer);
      s.confirmingDelete = null;
      vp.deletePreset(btn.dataset.deleteName);
      rebuild();
      return;
    }
    if (s.confirmingDelete) {
      cancel(s.confirmingDelete.timer);
      idleDelete(s.confirmingDelete.btn);
    }
    btn.classList.add('confirming');
    btn.textContent = 'Delete?';
    btn.setAttribute('aria-label', `Click again to delete ${btn.dataset.deleteName}`);
    btn.setAttribute('title', 'Click again to delete');
    const timer = later(() => {
      idleDelete(btn);
      if (s.confirmingDelete && s.confirmingDelete.btn === btn) s.confirmingDelete = null;
    }, CONFIRM_MS);
    s.confirmingDelete = { btn, timer };
  }

  function onReset(btn) {
    const s = session;
    if (btn.classList.contains('confirming')) {
      cancel(s.resetTimer);
      vp.resetUserPresets();
      close();
      return;
    }
    btn.classList.add('confirming');
    btn.textContent = RESET_CONFIRM;
    s.resetTimer = later(() => {
      btn.classList.remove('confirming');
      btn.textContent = RESET_IDLE;
    }, CONFIRM_MS);
  }

  function startRename(row) {
    const oldName = row.dataset.presetName;
    const label = row.querySelector('.preset-item-name');
    const input = make(doc, 'input', {
      cls: 'preset-rename-input',
      attrs: { type: 'text', maxlength: RENAME_MAX, 'aria-label': `New name for ${oldName}`, autocomplete: 'off', spellcheck: 'false' },
    });
    input.value = oldName;
    label.replaceWith(input);
    row.classList.add('renaming');
    let done = false;
    const finish = (commit) => {
      if (done) return;
      done = true;
      if (commit) vp.renamePreset(oldName, input.value);
      rebuild();
    };
    input.addEventListener('keydown', (e) => {
      e.stopPropagation(); // typing here never reaches the browser's or the panel's keys
      if (e.key === 'Enter') { e.preventDefault(); finish(true); }
      if (e.key === 'Escape') { e.preventDefault(); finish(false); }
    });
    input.addEventListener('blur', () => finish(true));
    for (const type of ['click', 'mousedown', 'dblclick']) input.addEventListener(type, (e) => e.stopPropagation());
    input.focus();
    input.select();
  }

  function wire(modal) {
    const search = modal.querySelector('#preset-search');
    modal.addEventListener('click', (e) => {
      if (e.target === modal) { close(); return; }
      const btn = e.target.closest('button');
      if (btn && modal.contains(btn)) {
        if (btn.id === 'preset-load-close') close();
        else if (btn.id === 'preset-modal-prev') step(-1);
        else if (btn.id === 'preset-modal-next') step(1);
        else if (btn.id === 'preset-reset-btn') onReset(btn);
        else if (btn.classList.contains('preset-fav-btn')) { vp._toggleFavorite(btn.dataset.favName); rebuild(); }
        else if (btn.classList.contains('preset-delete-btn')) onDelete(btn);
        else if (btn.classList.contains('preset-rename-btn')) startRename(btn.closest('.preset-item'));
        return;
      }
      const row = e.target.closest('.preset-item');
      if (row && !row.classList.contains('renaming')) loadRow(row);
    });
    search.addEventListener('input', () => vp.filterPresetsInModal(modal, search.value));
    // Keys inside the browser stop here, so no panel shortcut acts behind it.
    modal.addEventListener('keydown', (e) => {
      if (e.key === 'Tab') return;
      if (handleKey(e)) e.preventDefault();
      e.stopPropagation();
    });
  }

  /** The browser's keys; true when the key was used. */
  function handleKey(e) {
    if (!session) return false;
    const { modal } = session;
    const t = e.target;
    const inField = t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA');
    if (e.key === 'Escape') { close(); return true; }
    if (e.metaKey || e.ctrlKey || e.altKey) return false;
    if (!inField && (e.key === 'ArrowLeft' || e.key === '[')) { step(-1); return true; }
    if (!inField && (e.key === 'ArrowRight' || e.key === ']')) { step(1); return true; }
    if (e.key === 'Enter' && t && t.id === 'preset-search') {
      const first = rowsOf(modal).find((r) => r.style.display !== 'none');
      if (first) loadRow(first);
      return true;
    }
    if ((e.key === 'Enter' || e.key === ' ') && t && t.classList && t.classList.contains('preset-item')) {
      loadRow(t);
      return true;
    }
    return false;
  }

  /** Keys while the focus is outside the browser (the body, after a click elsewhere). */
  function onDocumentKey(e) {
    if (!session) return;
    if (session.modal.contains(e.target)) return;
    if (handleKey(e)) e.preventDefault();
    e.stopPropagation();
  }
}
