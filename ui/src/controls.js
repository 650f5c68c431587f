// The mode selector, the power button and the footer chips.
import { MODE_BUTTONS, CHIPS } from './tables.js';

const PANEL_ORDER = MODE_BUTTONS.map((b) => b.mode);

/** The mode reached from `current` by a key in the radio group, in panel order; null for other keys. */
export function modeForKey(key, current) {
  const i = Math.max(0, PANEL_ORDER.indexOf(current));
  const n = PANEL_ORDER.length;
  switch (key) {
    case 'ArrowRight':
    case 'ArrowDown': return PANEL_ORDER[(i + 1) % n];
    case 'ArrowLeft':
    case 'ArrowUp': return PANEL_ORDER[(i + n - 1) % n];
    case 'Home': return PANEL_ORDER[0];
    case 'End': return PANEL_ORDER[n - 1];
    default: return null;
  }
}

export function installControls(vp, doc) {
  const buttons = [...doc.querySelectorAll('.mode-btn')];
  const buttonFor = (mode) => buttons.find((b) => Number(b.dataset.mode) === mode);
  for (const btn of buttons) {
    const mode = Number(btn.dataset.mode);
    btn.addEventListener('click', () => vp.setMode(mode));
    btn.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        e.stopPropagation();
        vp.setMode(mode);
        return;
      }
      const next = modeForKey(e.key, mode);
      if (next === null) return;
      e.preventDefault();
      e.stopPropagation();
      vp.setMode(next);
      const target = buttonFor(next);
      if (target) target.focus();
    });
    btn.addEventListener('contextmenu', (e) => { e.preventDefault(); vp.openParamContextMenu('mode', e.clientX, e.clientY); });
  }

  const power = doc.getElementById('bypassBtn');
  if (power) {
    power.addEventListener('click', () => vp.toggleBypass());
    // Its own keys flip it once; the browser's key activation would be a second click.
    power.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' && e.key !== ' ') return;
      e.preventDefault();
      e.stopPropagation();
      if (!e.repeat) vp.toggleBypass();
    });
    power.addEventListener('keyup', (e) => { if (e.key === ' ') e.preventDefault(); });
    power.addEventListener('contextmenu', (e) => { e.preventDefault(); vp.openParamContextMenu('bypass', e.clientX, e.clientY); });
  }

  for (const chip of CHIPS) {
    const btn = doc.getElementById(chip.button);
    if (!btn) continue;
    // A chip dimmed by the mode (Wave and Sync in Envelope mode) has no effect there and stays shut.
    const dimmed = () => btn.classList.contains('mode-disabled');
    btn.addEventListener('click', () => {
      if (!dimmed()) vp.openSelectModal(chip.modal);
    });
    btn.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      if (!dimmed()) vp.openParamContextMenu(chip.param, e.clientX, e.clientY);
    });
  }
}
