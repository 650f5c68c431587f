// Start-up: build the model, wire the controls, draw, then tell the editor we are ready.
import { createVelmorParams } from './model.js';
import { installPresets } from './presets.js';
import { installPresence } from './presence.js';
import { installWiki } from './wiki.js';
import { installKnobs } from './knob.js';
import { installValueEntry } from './value-entry.js';
import { installContextMenu } from './context-menu.js';
import { installTooltips } from './tooltips.js';
import { installShortcuts } from './shortcuts.js';
import { trapFocusIn } from './focus-trap.js';
import { installControls } from './controls.js';
import { installSelectDialogs } from './select-dialogs.js';
import { installCabinetDialog } from './cabinet-dialog.js';
import { installPresetBrowser } from './preset-browser.js';
import { installSaveDialog } from './save-dialog.js';

const VelmorParams = createVelmorParams(document);
installPresets(VelmorParams, document);
installPresence(VelmorParams, document, window);
installWiki(VelmorParams);
VelmorParams.trapFocusIn = trapFocusIn;
window.VelmorParams = VelmorParams;

document.addEventListener('DOMContentLoaded', () => {
  const vp = VelmorParams;
  installContextMenu(vp, document, window); // swallows the browser's own menu from here on
  installTooltips(vp, document, window);
  installValueEntry(vp, document);
  installSelectDialogs(vp, document);
  installCabinetDialog(vp, document);
  installPresetBrowser(vp, document);
  installSaveDialog(vp, document);
  installKnobs(vp, document);
  installControls(vp, document);
  vp._setupCabinetModal();
  // The preset browser and save dialog hang off these two chips once they exist.
  const on = (id, fn) => { const el = document.getElementById(id); if (el) el.addEventListener('click', fn); };
  on('vexapediaBtn', () => vp._openVexapedia('home'));
  on('presetSelector', () => { if (typeof vp.showPresetModal === 'function') vp.showPresetModal(); });
  on('savePresetBtn', () => { if (typeof vp.openSaveModal === 'function') vp.openSaveModal(); });
  for (const id of ['saveModal', 'valueInputModal', 'vexapedia-modal', ...Object.keys(vp._selectModalConfig), 'cabinet-modal']) {
    trapFocusIn(document.getElementById(id));
  }
  vp.bindTooltips();
  vp.setupSelectModals();
  vp.updateAllUI();
  installShortcuts(vp, document);
  vp._emit('uiReady', {});
});
