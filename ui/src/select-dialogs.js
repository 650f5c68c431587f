// The picker dialogs opened by the footer chips: open, commit, close.
import { CHIPS } from './tables.js';
import { indexOf } from './formatters.js';

export const SELECT_CLOSE_DELAY_MS = 130;

/** List dialog id -> the parameter it edits and the chip redraw that follows a commit. */
export const SELECT_MODAL_CONFIG = Object.freeze(Object.fromEntries(
  CHIPS.filter((c) => c.param !== 'cabinet').map((c) => [c.modal, { param: c.param, update: c.update }]),
));
export const CABINET_MODAL_ID = 'cabinet-modal';

export function installSelectDialogs(vp, doc) {
  vp._selectModalConfig = SELECT_MODAL_CONFIG;
  vp._openSelectModalId = null;
  vp._selectModalCloseTimer = null;
  vp._modalReturnFocus = null;

  const optionsOf = (modal) => [...modal.querySelectorAll('.select-modal-option')];

  function markSelected(modal, value) {
    for (const opt of optionsOf(modal)) {
      const on = Number(opt.dataset.value) === value;
      opt.classList.toggle('selected', on);
      opt.setAttribute('aria-selected', on ? 'true' : 'false');
      opt.tabIndex = on ? 0 : -1;
    }
  }

  vp.openSelectModal = function (modalId) {
    const modal = doc.getElementById(modalId);
    if (!modal || !modal.classList.contains('select-modal')) return;
    const active = doc.activeElement;
    if (active && active !== doc.body) vp._modalReturnFocus = active;
    clearTimeout(vp._selectModalCloseTimer);
    vp._selectModalCloseTimer = null;
    vp.tooltipHide();
    if (vp._openSelectModalId && vp._openSelectModalId !== modalId) {
      const other = doc.getElementById(vp._openSelectModalId);
      if (other) other.classList.add('hidden');
    }
    if (modalId === CABINET_MODAL_ID) {
      vp._refreshCabinetModalState();
      modal.classList.remove('hidden');
      vp._openSelectModalId = modalId;
      // Focus goes in, as in the list dialogs, so Tab starts inside and not under the backdrop.
      focusLater(modal, modalId, '.cabinet-card.selected');
      return;
    }
    const cfg = SELECT_MODAL_CONFIG[modalId];
    markSelected(modal, indexOf(vp.values[cfg.param]));
    modal.classList.remove('hidden');
    vp._openSelectModalId = modalId;
    focusLater(modal, modalId, '.select-modal-option.selected');
  };

  /** After the dialog has been laid out, its selected entry takes the focus unless the user moved it in already. */
  function focusLater(modal, modalId, selector) {
    requestAnimationFrame(() => requestAnimationFrame(() => {
      if (vp._openSelectModalId !== modalId || modal.contains(doc.activeElement)) return;
      const selected = modal.querySelector(selector);
      if (selected) selected.focus();
    }));
  }

  vp.closeSelectModal = function () {
    clearTimeout(vp._selectModalCloseTimer);
    vp._selectModalCloseTimer = null;
    if (!vp._openSelectModalId) return;
    const modal = doc.getElementById(vp._openSelectModalId);
    if (modal) modal.classList.add('hidden');
    vp._openSelectModalId = null;
    const back = vp._modalReturnFocus;
    vp._modalReturnFocus = null;
    // Focus goes back to the control that opened the dialog, unless the user has moved it on.
    const focusLeftBehind = () => !doc.activeElement || doc.activeElement === doc.body || (modal && modal.contains(doc.activeElement));
    if (back) requestAnimationFrame(() => { if (back.isConnected && focusLeftBehind()) back.focus(); });
  };

  vp.handleSelectOption = function (modalId, value) {
    const cfg = SELECT_MODAL_CONFIG[modalId];
    const modal = doc.getElementById(modalId);
    if (!cfg || !modal) return;
    const v = indexOf(value);
    vp._applyDiscreteValue(cfg.param, v, vp[cfg.update]);
    markSelected(modal, v);
    clearTimeout(vp._selectModalCloseTimer);
    vp._selectModalCloseTimer = setTimeout(() => vp.closeSelectModal(), SELECT_CLOSE_DELAY_MS);
  };

  /** Backdrop and close button, shared with the Cabinet dialog. */
  vp._wireSelectShell = function (modal) {
    modal.addEventListener('click', (e) => { if (e.target === modal) vp.closeSelectModal(); });
    const close = modal.querySelector('.select-modal-close');
    if (close) close.addEventListener('click', (e) => { e.stopPropagation(); vp.closeSelectModal(); });
    for (const link of modal.querySelectorAll('.wiki-link')) {
      link.addEventListener('click', (e) => {
        e.stopPropagation();
        vp._openVexapedia(link.dataset.wiki || 'home');
      });
      link.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        e.stopPropagation();
        vp._openVexapedia(link.dataset.wiki || 'home');
      });
    }
  };

  vp.setupSelectModals = function () {
    for (const modalId of Object.keys(SELECT_MODAL_CONFIG)) {
      const modal = doc.getElementById(modalId);
      if (!modal) continue;
      vp._wireSelectShell(modal);
      const list = modal.querySelector('.select-modal-options');
      if (list && !list.hasAttribute('role')) {
        list.setAttribute('role', 'listbox');
        list.setAttribute('aria-labelledby', `${modalId}-title`);
      }
      const options = optionsOf(modal);
      options.forEach((opt, i) => {
        opt.setAttribute('role', 'option');
        opt.tabIndex = -1;
        opt.setAttribute('aria-selected', 'false');
        opt.addEventListener('click', (e) => {
          if (e.target.closest('.wiki-link')) return;
          vp.handleSelectOption(modalId, Number(opt.dataset.value));
        });
        opt.addEventListener('keydown', (e) => {
          if (e.target.closest('.wiki-link')) return;
          let to = null;
          switch (e.key) {
            case 'Enter':
            case ' ':
              e.preventDefault();
              e.stopPropagation();
              vp.handleSelectOption(modalId, Number(opt.dataset.value));
              return;
            case 'ArrowDown': to = options[(i + 1) % options.length]; break;
            case 'ArrowUp': to = options[(i + options.length - 1) % options.length]; break;
            case 'Home': to = options[0]; break;
            case 'End': to = options[options.length - 1]; break;
            default: return;
          }
          e.preventDefault();
          e.stopPropagation();
          for (const o of options) o.tabIndex = o === to ? 0 : -1;
          to.focus();
        });
      });
    }
  };
}
