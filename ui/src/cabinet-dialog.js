// The Cabinet dialog: Direct / Rotating cards, mode and mic radios, three sliders.
import { CABINET_SLIDERS } from './tables.js';
import { FORMATTERS, indexOf, clampRotorRate } from './formatters.js';
import { cabinetRateNormToHz, cabinetRateHzToNorm, clamp } from './mapping.js';
import { sameValue } from './gestures.js';

const GESTURE_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown']);

const sliderText = (param, v) => (param === 'cabinetRate' ? FORMATTERS.rotorRate(v) : FORMATTERS.degrees(v));
/** A slider's value in its parameter's units, kept to the slider's travel for display. */
const sliderValue = (s, v) => (s.param === 'cabinetRate' ? clampRotorRate(v) : clamp(v, s.min, s.max));
/** The sliders that only mean something with two microphones (Spread, Angle). */
const STEREO_SLIDERS = new Set(CABINET_SLIDERS.filter((s) => s.row).map((s) => s.slider));

export function installCabinetDialog(vp, doc) {
  const byId = (id) => doc.getElementById(id);
  vp._cabinetRateNormToHz = cabinetRateNormToHz;
  vp._cabinetRateHzToNorm = cabinetRateHzToNorm;
  for (const s of CABINET_SLIDERS) vp[s.flag] = false;

  const setChecked = (el, on, pressedAttr) => {
    el.classList.toggle('selected', on);
    el.setAttribute(pressedAttr, on ? 'true' : 'false');
  };

  vp._refreshCabinetModalState = function () {
    const modal = byId('cabinet-modal');
    if (!modal) return;
    const cab = indexOf(vp.values.cabinet);
    const rotating = cab !== 0;
    const direct = byId('cabinetCardDirect');
    const rot = byId('cabinetCardRotating');
    if (direct) setChecked(direct, !rotating, 'aria-pressed');
    if (rot) setChecked(rot, rotating, 'aria-pressed');
    const strip = byId('cabinetSubstrip');
    if (strip) strip.classList.toggle('disabled', !rotating);
    const mic = indexOf(vp.values.cabinet2mic) > 0 ? 1 : 0;
    // A dimmed control is disabled: no keys, no pointer, no Tab stop. A gesture
    // running on a slider that goes dim ends here.
    for (const el of modal.querySelectorAll('.cabinet-radio, .cabinet-slider')) {
      const on = rotating && !(STEREO_SLIDERS.has(el.id) && mic === 0);
      if (!on) { const s = CABINET_SLIDERS.find((x) => x.slider === el.id); if (s) endSlider(s); }
      el.disabled = !on;
    }
    for (const r of modal.querySelectorAll('[data-cabinet-mode]')) {
      const on = Number(r.dataset.cabinetMode) === cab;
      setChecked(r, on, 'aria-checked');
      r.tabIndex = on ? 0 : -1;
    }
    for (const r of modal.querySelectorAll('[data-cabinet-mic]')) {
      const on = Number(r.dataset.cabinetMic) === mic;
      setChecked(r, on, 'aria-checked');
      r.tabIndex = on ? 0 : -1;
    }
    for (const s of CABINET_SLIDERS) {
      const slider = byId(s.slider);
      const readout = byId(s.readout);
      const raw = Number(vp.values[s.param]);
      if (!slider || !Number.isFinite(raw)) continue;
      const v = sliderValue(s, raw);
      // A slider in the user's hands keeps its thumb where the hand put it.
      if (!vp[s.flag]) slider.value = String(s.param === 'cabinetRate' ? cabinetRateHzToNorm(v) : v);
      const text = sliderText(s.param, v);
      if (readout && readout.textContent !== text) readout.textContent = text;
      slider.setAttribute('aria-valuetext', text);
      if (s.row) { const row = byId(s.row); if (row) row.classList.toggle('row-disabled-mono', mic === 0); }
    }
  };

  vp._commitCabinetValue = function (value) {
    vp._applyDiscreteValue('cabinet', indexOf(value), vp.updateCabinetUI);
  };
  vp._commitCabinet2micValue = function (value) {
    vp._applyDiscreteValue('cabinet2mic', indexOf(value) > 0 ? 1 : 0, vp._refreshCabinetModalState);
  };

  const activate = (el, fn) => {
    el.addEventListener('click', fn);
    el.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' && e.key !== ' ') return;
      e.preventDefault();
      e.stopPropagation();
      fn();
    });
    el.addEventListener('keyup', (e) => { if (e.key === ' ') e.preventDefault(); });
  };

  function wireRadioGroup(radios, attr, commit, paramId) {
    radios.forEach((radio, i) => {
      activate(radio, () => commit(Number(radio.dataset[attr])));
      radio.addEventListener('keydown', (e) => {
        const n = radios.length;
        const to = { ArrowRight: (i + 1) % n, ArrowDown: (i + 1) % n, ArrowLeft: (i + n - 1) % n, ArrowUp: (i + n - 1) % n, Home: 0, End: n - 1 }[e.key];
        if (to === undefined) return;
        e.preventDefault();
        e.stopPropagation();
        commit(Number(radios[to].dataset[attr]));
        radios[to].focus();
      });
      radio.addEventListener('contextmenu', (e) => { e.preventDefault(); vp.openParamContextMenu(paramId, e.clientX, e.clientY); });
    });
  }

  function endSlider(s) {
    if (!vp[s.flag]) return;
    vp[s.flag] = false;
    vp.endGesture(s.param);
  }

  function wireSlider(s) {
    const slider = byId(s.slider);
    if (!slider) return;
    const begin = () => { if (vp[s.flag] || slider.disabled) return; vp[s.flag] = true; vp.beginGesture(s.param); };
    const end = () => endSlider(s);
    slider.addEventListener('pointerdown', begin);
    slider.addEventListener('pointerup', end);
    slider.addEventListener('pointercancel', end);
    slider.addEventListener('blur', end);
    slider.addEventListener('keydown', (e) => { if (GESTURE_KEYS.has(e.key)) begin(); });
    slider.addEventListener('keyup', (e) => { if (GESTURE_KEYS.has(e.key)) end(); });
    slider.addEventListener('input', () => {
      const raw = Number(slider.value);
      const v = s.param === 'cabinetRate' ? cabinetRateNormToHz(raw) : raw;
      vp.setParameter(s.param, v);
      const text = sliderText(s.param, v);
      const readout = byId(s.readout);
      if (readout) readout.textContent = text;
      slider.setAttribute('aria-valuetext', text);
      vp.tooltipUpdateLive(s.param);
    });
    slider.addEventListener('contextmenu', (e) => { e.preventDefault(); vp.openParamContextMenu(s.param, e.clientX, e.clientY); });
    if (s.param !== 'cabinetRate') return;
    // The first press of a double-click on the track jumps the thumb; the entry opens
    // on the rate from before that press, which is restored first.
    let beforeClicks = null;
    slider.addEventListener('mousedown', (e) => { if (e.detail <= 1) beforeClicks = Number(vp.values.cabinetRate); });
    slider.addEventListener('dblclick', (e) => {
      e.preventDefault();
      if (beforeClicks !== null && !sameValue(beforeClicks, Number(vp.values.cabinetRate))) {
        const last = vp._history.latest();
        const jump = last && last.length === 1 && last[0].paramId === 'cabinetRate' && sameValue(last[0].before, beforeClicks);
        if (jump) vp.undo();
        else vp.applyValue('cabinetRate', beforeClicks);
      }
      beforeClicks = null;
      vp._openCabinetRateInput();
    });
  }

  vp._setupCabinetModal = function () {
    const modal = byId('cabinet-modal');
    if (!modal) return;
    vp._wireSelectShell(modal);
    const direct = byId('cabinetCardDirect');
    const rot = byId('cabinetCardRotating');
    if (direct) activate(direct, () => vp._commitCabinetValue(0));
    if (rot) {
      activate(rot, () => {
        const cab = indexOf(vp.values.cabinet);
        if (cab !== 0) { vp._commitCabinetValue(cab); return; }
        vp._commitCabinetValue(1);
        requestAnimationFrame(() => { const subtle = modal.querySelector('[data-cabinet-mode="1"]'); if (subtle) subtle.focus(); });
      });
    }
    wireRadioGroup([...modal.querySelectorAll('[data-cabinet-mode]')], 'cabinetMode', vp._commitCabinetValue, 'cabinet');
    wireRadioGroup([...modal.querySelectorAll('[data-cabinet-mic]')], 'cabinetMic', vp._commitCabinet2micValue, 'cabinet2mic');
    CABINET_SLIDERS.forEach(wireSlider);
  };
}
