// Document-wide keys. Focused controls handle their own keys first and stop them;
// text fields and sliders keep theirs, except Escape closing the dialog around them.
// Nothing here acts behind the user's back: with a control focused or a dialog open,
// Space and the arrows belong to that control or dialog, never to power or presets.

/** The parameter whose menu the context-menu key opens on a focused element, or null. */
export function menuParamOf(el) {
  if (!el || !el.dataset) return null;
  if (el.dataset.param) return el.dataset.param;
  if (el.dataset.cabinetMode !== undefined) return 'cabinet';
  if (el.dataset.cabinetMic !== undefined) return 'cabinet2mic';
  return null;
}

/** What a focused element is to the document keys: 'none', 'presetChip' or 'control'. */
export function focusKind(el, body) {
  if (!el || el === body) return 'none';
  if (el.id === 'presetSelector') return 'presetChip';
  const interactive = typeof el.matches === 'function' && el.matches('button, input, select, textarea, a[href], [role], [tabindex]');
  return interactive ? 'control' : 'none';
}

/** What a key press does at document level, or null. Pure, for the tests. */
export function shortcutFor(e, state) {
  const tag = e.target && e.target.tagName;
  const inField = tag === 'INPUT' || tag === 'TEXTAREA';
  if (e.defaultPrevented) return null;
  if (e.key === 'Escape') {
    if (state.vexapediaOpen) return null; // the encyclopedia closes itself, and nothing else
    if (state.valueEntryOpen) return inField ? null : 'cancelEntry';
    // An open select dialog closes from anywhere inside it, its sliders included.
    if (state.selectOpen) return 'closeSelect';
    if (inField) return null;
    if (state.saveOpen) return 'closeSave';
    if (state.browserOpen) return 'closeBrowser';
    return 'blur';
  }
  if ((e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) && state.menuParam) return 'menu';
  if (inField && !(tag === 'INPUT' && e.target.type === 'range')) return null;
  const command = (e.metaKey || e.ctrlKey) && !e.altKey;
  const letter = String(e.key).toLowerCase();
  if (command && letter === 's' && !inField) return 'save';
  // Text fields keep their own undo; a slider has none, so the panel's applies there too.
  if (command && letter === 'z') return e.shiftKey ? 'redo' : 'undo';
  if (command && letter === 'y' && !e.shiftKey) return 'redo';
  if (inField || e.metaKey || e.ctrlKey || e.altKey) return null;
  const focus = state.focus || 'none';
  if (e.key === ' ' || e.code === 'Space') return focus === 'none' ? 'power' : null;
  const dialogOpen = state.valueEntryOpen || state.selectOpen || state.saveOpen || state.browserOpen || state.vexapediaOpen || state.menuOpen;
  if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && !dialogOpen && focus !== 'control') return e.key === 'ArrowLeft' ? 'prev' : 'next';
  return null;
}

export function installShortcuts(vp, doc) {
  const isOpen = (id, cls) => { const el = doc.getElementById(id); return !!el && el.classList.contains(cls); };
  doc.addEventListener('keydown', (e) => {
    const active = doc.activeElement;
    const action = shortcutFor(e, {
      vexapediaOpen: isOpen('vexapedia-modal', 'active'),
      valueEntryOpen: vp.isValueEntryOpen(),
      selectOpen: !!vp._openSelectModalId,
      saveOpen: isOpen('saveModal', 'active') || isOpen('saveModal', 'open'),
      browserOpen: !!doc.getElementById('preset-load-modal'),
      menuOpen: typeof vp.isContextMenuOpen === 'function' && vp.isContextMenuOpen(),
      focus: focusKind(active, doc.body),
      menuParam: menuParamOf(active),
    });
    if (!action) return;
    switch (action) {
      case 'save': e.preventDefault(); { const b = doc.getElementById('savePresetBtn'); if (b) b.click(); } break;
      case 'cancelEntry': e.preventDefault(); vp._valueInputAbort(); break;
      case 'closeSelect': e.preventDefault(); vp.closeSelectModal(); break;
      case 'closeSave': e.preventDefault(); if (typeof vp.closeSaveModal === 'function') vp.closeSaveModal(); break;
      case 'closeBrowser': e.preventDefault(); { const m = doc.getElementById('preset-load-modal'); if (m) m.remove(); } break;
      case 'blur': if (active && active !== doc.body && typeof active.blur === 'function') active.blur(); break;
      case 'power': e.preventDefault(); { const b = doc.getElementById('bypassBtn'); if (b) b.click(); } break;
      case 'prev': e.preventDefault(); vp._emit('loadPreset', { action: 'prev' }); break;
      case 'next': e.preventDefault(); vp._emit('loadPreset', { action: 'next' }); break;
      case 'undo': e.preventDefault(); vp.undo(); break;
      case 'redo': e.preventDefault(); vp.redo(); break;
      case 'menu': {
        e.preventDefault();
        const r = active.getBoundingClientRect();
        vp.openParamContextMenu(menuParamOf(active), r.left + r.width / 2, r.bottom, true);
        break;
      }
      default: break;
    }
  });
}
