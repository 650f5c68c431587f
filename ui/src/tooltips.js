// Hover tooltips: name, value and range of the control under the pointer.
import { KNOB_CONFIG, FILTER_TYPE_LONG, TEMPO_SYNC_OPTIONS, LFO_WAVEFORM_LONG, CABINET_LONG, OTA_LONG, MODE_NAMES, QUALITY_TIPS } from './tables.js';
import { formatKnob, knobRangeText, FORMATTERS, indexOf } from './formatters.js';
import { modeView, syncedSpeed } from './view-state.js';

export const TOOLTIP_DELAY_MS = 500;
const GAP = 12;
const EDGE = 10;

const pick = (list, v) => list[indexOf(v)] ?? list[0];

/** Name, value and range lines for a parameter; `hoveredMode` is the mode button under the pointer. */
const LINES = {
  filterType: (v) => ['Filter Type', pick(FILTER_TYPE_LONG, v), `${FILTER_TYPE_LONG.length} types`],
  tempoSync: (v) => ['Tempo Sync', pick(TEMPO_SYNC_OPTIONS, v), `${TEMPO_SYNC_OPTIONS.length} divisions`],
  lfoWaveform: (v) => ['LFO Waveform', pick(LFO_WAVEFORM_LONG, v), `${LFO_WAVEFORM_LONG.length} shapes`],
  quality: (v) => ['Quality', pick(QUALITY_TIPS, v), `${QUALITY_TIPS.length} levels \u2014 session-wide`],
  cabinet: (v) => ['Cabinet', pick(CABINET_LONG, v), `${CABINET_LONG.length} options`],
  otaModel: (v) => ['OTA Model', pick(OTA_LONG, v), `${OTA_LONG.length} models`],
  cabinetRate: (v) => ['Rotor Rate', FORMATTERS.rotorRate(Number(v)), '0.1 Hz  \u2013  10 Hz'],
  cabinetMicSpacing: (v) => ['Mic Spread', FORMATTERS.degrees(Number(v)), '0\u00b0  \u2013  180\u00b0  (180\u00b0 = original)'],
  cabinetMicAngle: (v) => ['Mic Angle', FORMATTERS.degrees(Number(v)), '0\u00b0  \u2013  360\u00b0  (wraps)'],
  mode: (v, values, hoveredMode) => {
    const m = hoveredMode === undefined ? indexOf(v) : hoveredMode;
    return ['Mode', `${MODE_NAMES[m] ?? MODE_NAMES[0]}${m === indexOf(v) ? ' (current)' : ''}`, `${MODE_NAMES.length} modes`];
  },
  bypass: (v) => ['Power', Number(v) > 0.5 ? 'Bypassed' : 'Active', 'Active / Bypassed'],
};

export function tooltipLines(paramId, values, hoveredMode) {
  if (paramId === 'speed' && modeView(values).speedLocked) {
    // The knob is locked, and the tooltip says why and what runs instead.
    const s = syncedSpeed(values);
    return ['Speed', s.rate ? `${s.division} \u00b7 ${s.rate}` : s.division, 'Locked to host tempo \u2014 set Sync to Free'];
  }
  if (KNOB_CONFIG[paramId]) {
    return [paramId.charAt(0).toUpperCase() + paramId.slice(1), formatKnob(paramId, values[paramId], values), knobRangeText(paramId, values, ' \u2013 ')];
  }
  const f = LINES[paramId];
  return f ? f(values[paramId], values, hoveredMode) : null;
}

/** Tooltip box position: centred above the element, flipped below when there is no room. */
export function placeTooltip(target, tipW, tipH, viewW) {
  let left = target.left + target.width / 2 - tipW / 2;
  left = Math.max(EDGE, Math.min(left, viewW - EDGE - tipW));
  let top = target.top - GAP - tipH;
  let arrow = 'bottom';
  if (top < EDGE) { top = target.bottom + GAP; arrow = 'top'; }
  return { left, top, arrow, arrowShift: target.left + target.width / 2 - (left + tipW / 2) };
}

export function installTooltips(vp, doc, win) {
  const tip = doc.createElement('div');
  tip.className = 'velmor-tooltip';
  tip.setAttribute('role', 'tooltip');
  const lines = ['velmor-tooltip-name', 'velmor-tooltip-value', 'velmor-tooltip-range'].map((cls) => {
    const el = doc.createElement('div');
    el.className = cls;
    tip.appendChild(el);
    return el;
  });
  doc.body.appendChild(tip);
  vp._tooltip = { element: tip, timer: null, target: null, paramId: null };
  const state = vp._tooltip;

  const content = (el) => {
    const paramId = el.dataset.param;
    if (paramId) return tooltipLines(paramId, vp.values, el.dataset.mode === undefined ? undefined : Number(el.dataset.mode));
    if (el.dataset.ttName) return [el.dataset.ttName, el.dataset.ttValue || '', el.dataset.ttRange || ''];
    return null;
  };

  const fill = (text) => text.forEach((t, i) => { lines[i].textContent = t; });

  const show = () => {
    state.timer = null;
    const el = state.target;
    if (!el || !el.isConnected) return;
    const text = content(el);
    if (!text) return;
    fill(text);
    const r = el.getBoundingClientRect();
    tip.style.left = '0px';
    tip.style.top = '0px';
    const box = tip.getBoundingClientRect();
    const p = placeTooltip(r, box.width, box.height, win.innerWidth);
    tip.style.left = `${p.left}px`;
    tip.style.top = `${p.top}px`;
    tip.style.setProperty('--arrow-shift', `${p.arrowShift}px`);
    tip.dataset.arrow = p.arrow;
    tip.classList.add('visible');
  };

  vp.tooltipHide = function () {
    clearTimeout(state.timer);
    state.timer = null;
    state.target = null;
    state.paramId = null;
    tip.classList.remove('visible');
  };

  vp.tooltipUpdateLive = function (paramId) {
    if (!tip.classList.contains('visible') || state.paramId !== paramId || !state.target) return;
    const text = content(state.target);
    if (text) lines[1].textContent = text[1];
  };

  vp.bindTooltips = function () {
    for (const el of doc.querySelectorAll('[data-param], [data-tt-name]')) {
      el.addEventListener('pointerenter', () => {
        clearTimeout(state.timer);
        state.target = el;
        state.paramId = el.dataset.param || null;
        state.timer = setTimeout(show, TOOLTIP_DELAY_MS);
      });
      el.addEventListener('pointerleave', () => vp.tooltipHide());
    }
  };
}
