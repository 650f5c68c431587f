// Document-wide keys. Focused controls handle their own keys first and stop them;
// text fields and sliders keep theirs, except Escape closing the dialog around them.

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
  if (inField) return null;
  if ((e.metaKey || e.ctrlKey) && !e.altKey && String(e.key).toLowerCase() === 's') return 'save';
  if (e.metaKey || e.ctrlKey || e.altKey) return null;
  if (e.key === ' ' || e.code === 'Space') return state.knobFocused ? null : 'power';
  if (e.key === 'ArrowLeft') return 'prev';
  if (e.key === 'ArrowRight') return 'next';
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
      knobFocused: !!(active && active.classList && active.classList.contains('knob')),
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
      default: break;
    }
  });
}
