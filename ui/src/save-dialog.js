// The save dialog: names the current sound as a user preset, and says so before it replaces one.
import { SAVE_NAME_MAX } from './markup/save-dialog.js';

export function installSaveDialog(vp, doc) {
  const byId = (id) => doc.getElementById(id);
  const modal = byId('saveModal');
  const input = byId('presetNameInput');
  const notice = byId('saveModalNotice');
  const save = byId('modalSave');
  if (!modal || !input || !notice || !save) return;
  let returnFocus = null;

  const typedName = () => {
    const name = input.value.trim();
    return name.length > SAVE_NAME_MAX ? name.slice(0, SAVE_NAME_MAX).trim() : name;
  };

  /** The notice and the button's word follow the typed name: an existing user preset is replaced. */
  function refresh() {
    const name = typedName();
    const replaces = name !== '' && vp.userPresets.includes(name);
    notice.textContent = replaces ? `Replaces your preset "${name}"` : '';
    notice.hidden = !replaces;
    save.textContent = replaces ? 'Replace' : 'Save';
    modal.classList.toggle('replacing', replaces);
  }

  vp.isSaveModalOpen = () => modal.classList.contains('open');

  vp.openSaveModal = function () {
    if (!vp.isSaveModalOpen()) {
      const a = doc.activeElement;
      returnFocus = a && a !== doc.body ? a : null;
    }
    vp.tooltipHide?.();
    modal.classList.add('open');
    modal.setAttribute('aria-hidden', 'false');
    input.value = '';
    refresh();
    input.focus();
  };

  vp.closeSaveModal = function () {
    if (!vp.isSaveModalOpen()) return;
    modal.classList.remove('open');
    modal.setAttribute('aria-hidden', 'true');
    const back = returnFocus;
    returnFocus = null;
    if (back && back.isConnected) back.focus();
  };

  /** Saves under the typed name; an empty name keeps the dialog open. */
  vp.commitSaveModal = function () {
    const name = typedName();
    if (name === '') {
      input.focus();
      return false;
    }
    vp.savePreset(name);
    vp.closeSaveModal();
    return true;
  };

  input.addEventListener('input', refresh);
  save.addEventListener('click', () => vp.commitSaveModal());
  byId('modalCancel')?.addEventListener('click', () => vp.closeSaveModal());
  byId('saveModalClose')?.addEventListener('click', () => vp.closeSaveModal());
  modal.addEventListener('click', (e) => { if (e.target === modal) vp.closeSaveModal(); });
  // Keys inside the dialog stop here, so no panel shortcut acts behind it.
  modal.addEventListener('keydown', (e) => {
    if (e.key === 'Tab') return;
    if (e.key === 'Escape') { e.preventDefault(); vp.closeSaveModal(); }
    else if (e.key === 'Enter' && e.target === input) { e.preventDefault(); vp.commitSaveModal(); }
    e.stopPropagation();
  });
}
