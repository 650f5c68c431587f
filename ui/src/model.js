// VelmorParams: the value cache, the drawing of every control from it, and the
// single path by which a change leaves the page.
import { INITIAL_VALUES, KNOB_CONFIG, CHIP_BY_PARAM } from './tables.js';
import { indexOf } from './formatters.js';
import { valueToNorm, capAngle, clamp01, clamp } from './mapping.js';
import { mergeNative, modeView, chipView, ledPeriod, isOn, knobView, isParameter } from './view-state.js';
import { emit } from './bridge.js';
import { createGestures, sameValue } from './gestures.js';
import { createHistory } from './history.js';

/** How long after a preset request the processor's new values still count as that load. */
export const PRESET_LOAD_WINDOW_MS = 2000;

export function createVelmorParams(doc) {
  const byId = (id) => doc.getElementById(id);
  const setClass = (el, cls, on) => el && el.classList.toggle(cls, !!on);

  // What the host was last sent or last reported, per parameter.
  const known = Object.fromEntries(Object.entries(INITIAL_VALUES).filter(([k]) => isParameter(k)));
  const history = createHistory();
  let replaying = false; // undo and redo do not record themselves
  let presetLoad = null; // { before, until, step } while a requested preset's values arrive
  const gestures = createGestures({
    emit: (name, payload) => emit(name, payload),
    known,
    onEdit: (paramId, before, after) => { if (!replaying) history.record([{ paramId, before, after }]); },
  });

  const vp = {
    values: { ...INITIAL_VALUES },
    _history: history,
    _emit(name, payload) {
      if (name === 'loadPreset') presetLoad = { before: { ...known }, until: Date.now() + PRESET_LOAD_WINDOW_MS, step: null };
      emit(name, payload);
    },

    // Every source brackets its act; sources on one parameter share one host gesture.
    beginGesture(paramId) { gestures.hold(paramId); },
    endGesture(paramId) { gestures.release(paramId); },

    setParameter(paramId, value) {
      if (!Object.prototype.hasOwnProperty.call(this.values, paramId) || !isParameter(paramId)) return;
      const v = Number(value);
      if (!Number.isFinite(v)) return;
      // A value the host cannot tell from what it has is not sent, and the cache keeps the host's.
      this.values[paramId] = gestures.send(paramId, v) ? v : known[paramId];
      if (paramId === 'speed') this.updateLEDRate();
    },

    /** One user edit: one gesture, the cache, the control's redraw. */
    applyValue(paramId, value) {
      this.beginGesture(paramId);
      this.setParameter(paramId, value);
      this.redrawParam(paramId);
      this.endGesture(paramId);
    },

    _replay(step, side) {
      if (!step) return false;
      replaying = true;
      try {
        for (const change of step) this.applyValue(change.paramId, change[side]);
      } finally {
        replaying = false;
      }
      return true;
    },
    undo() { return this._replay(history.takeUndo(), 'before'); },
    redo() { return this._replay(history.takeRedo(), 'after'); },

    /** Folds the processor's values after a requested preset load into one undo step. */
    _notePresetValues() {
      if (!presetLoad) return;
      if (Date.now() > presetLoad.until) { presetLoad = null; return; }
      const changes = Object.keys(presetLoad.before)
        .filter((k) => !sameValue(presetLoad.before[k], known[k]))
        .map((k) => ({ paramId: k, before: presetLoad.before[k], after: known[k] }));
      if (!changes.length) return;
      if (presetLoad.step && history.latest() === presetLoad.step) {
        presetLoad.step.splice(0, presetLoad.step.length, ...changes);
      } else if (!presetLoad.step) {
        presetLoad.step = changes;
        history.record(changes);
      }
    },

    knobElement(paramId) { return doc.querySelector(`.knob[data-param="${paramId}"]`); },

    updateKnobVisual(knob, value) {
      if (!knob) return;
      const paramId = knob.dataset.param;
      const cfg = KNOB_CONFIG[paramId];
      if (!cfg) return;
      // A value from outside the range (a host or a stale state) shows at the nearest end.
      const shown = clamp(Number(value), cfg.min, cfg.max);
      const n = clamp01(valueToNorm(cfg, shown));
      const cap = knob.querySelector('.knob-cap');
      if (cap) cap.style.transform = `rotate(${capAngle(n).toFixed(2)}deg)`;
      const view = knobView(paramId, shown, this.values);
      const readout = byId(`readout-${paramId}`);
      if (readout && readout.textContent !== view.text) readout.textContent = view.text;
      knob.setAttribute('aria-valuenow', String(Number.isFinite(shown) ? shown : cfg.default));
      knob.setAttribute('aria-valuetext', view.spoken);
    },

    updateAllKnobs() {
      for (const knob of doc.querySelectorAll('.knob[data-param]')) {
        const id = knob.dataset.param;
        if (id in this.values) this.updateKnobVisual(knob, this.values[id]);
      }
    },

    updateModeUI() {
      const view = modeView(this.values);
      for (const btn of doc.querySelectorAll('.mode-btn')) {
        const on = Number(btn.dataset.mode) === view.mode;
        btn.classList.toggle('active', on);
        btn.setAttribute('aria-checked', on ? 'true' : 'false');
        btn.tabIndex = on ? 0 : -1;
      }
      this.updateKnobVisual(this.knobElement('speed'), this.values.speed);
      this._refreshSpeedKnobLockState();
      setClass(doc.querySelector('.plugin-container'), 'envelope-active', view.envelope);
      // A control dimmed because it has no effect in this mode takes no input and leaves the Tab
      // order: the Envelope column outside Envelope mode, the Wave and Sync chips in it. Their
      // values are kept and still follow presets and the host.
      const envelopeColumn = doc.querySelector('.rack-envelope');
      if (envelopeColumn) envelopeColumn.inert = !view.envelope;
      for (const [btnId, containerId] of [['lfoWaveformBtn', 'lfo-waveform-container'], ['tempoSyncBtn', 'tempo-sync-container']]) {
        const btn = byId(btnId);
        setClass(btn, 'mode-disabled', view.envelope);
        setClass(doc.querySelector(`.${containerId}`) || byId(containerId), 'mode-disabled', view.envelope);
        if (!btn) continue;
        btn.setAttribute('aria-disabled', view.envelope ? 'true' : 'false');
        btn.tabIndex = view.envelope ? -1 : 0;
      }
      const label = byId('scopeLfoLabel');
      if (label && label.textContent !== view.scopeLabel) label.textContent = view.scopeLabel;
    },

    _refreshSpeedKnobLockState() {
      const knob = this.knobElement('speed');
      if (!knob) return;
      const locked = modeView(this.values).speedLocked;
      knob.classList.toggle('sync-locked', locked);
      setClass(byId('knobUnit-speed'), 'sync-locked', locked);
      knob.setAttribute('aria-disabled', locked ? 'true' : 'false');
      knob.tabIndex = locked ? -1 : 0;
    },

    updateBypassUI() {
      const btn = byId('bypassBtn');
      if (!btn) return;
      const processing = !isOn(this.values.bypass);
      btn.classList.toggle('active', processing);
      btn.setAttribute('aria-checked', processing ? 'true' : 'false');
    },

    _updateChip(paramId) {
      const chip = CHIP_BY_PARAM[paramId];
      const btn = byId(chip.button);
      if (!btn) return;
      const view = chipView(chip, this.values);
      const label = byId(chip.labelId);
      if (label && label.textContent !== view.label) label.textContent = view.label;
      btn.classList.toggle('active', view.active);
      btn.setAttribute('aria-label', view.aria);
    },
    updateFilterTypeUI() { this._updateChip('filterType'); },
    updateLfoWaveformUI() { this._updateChip('lfoWaveform'); },
    updateTempoSyncUI() { this._updateChip('tempoSync'); this._refreshSpeedKnobLockState(); },
    updateQualityUI() { this._updateChip('quality'); },
    updateCabinetUI() {
      this._updateChip('cabinet');
      if (typeof this._refreshCabinetModalState === 'function') this._refreshCabinetModalState();
    },
    updateOtaModelUI() { this._updateChip('otaModel'); },

    updateLEDRate() {
      const led = byId('rateLed');
      if (!led) return;
      const period = ledPeriod(this.values);
      led.classList.toggle('envelope-mode', period === null);
      led.style.animationDuration = period === null ? '' : `${+period.toFixed(4)}s`;
    },

    _pulseLed() {
      const led = byId('rateLed');
      if (!led) return;
      led.classList.remove('pulse');
      void led.offsetWidth; // restart the animation
      led.classList.add('pulse');
    },

    updateAllUI() {
      this.updateModeUI();
      this.updateBypassUI();
      this.updateAllKnobs();
      this.updateTempoSyncUI();
      this.updateFilterTypeUI();
      this.updateLfoWaveformUI();
      this.updateQualityUI();
      this.updateCabinetUI();
      this.updateOtaModelUI();
      this.updateLEDRate();
    },

    updateFromNative(params) {
      const lfoHz = this.values._effectiveLfoHz;
      const rose = mergeNative(this.values, params);
      const keys = params && typeof params === 'object' ? Object.keys(params) : [];
      for (const key of keys) if (Object.prototype.hasOwnProperty.call(known, key)) gestures.heard(key, this.values[key]);
      this._notePresetValues();
      // The feed sends the engine's two display values many times a second; a redraw of every
      // control for them alone would restyle the panel for nothing. Any parameter redraws all,
      // since a control may have been left showing its own value during a gesture.
      if (keys.some((key) => key[0] !== '_')) this.updateAllUI();
      else if (this.values._effectiveLfoHz !== lfoHz) this.updateLEDRate();
      if (rose && modeView(this.values).envelope) this._pulseLed();
    },

    setMode(mode) {
      const m = indexOf(mode);
      this.beginGesture('mode');
      this.values.mode = m;
      this.updateModeUI();
      this.updateLEDRate();
      this.setParameter('mode', m);
      this.endGesture('mode');
    },

    toggleBypass() {
      this.beginGesture('bypass');
      this.values.bypass = isOn(this.values.bypass) ? 0 : 1;
      this.updateBypassUI();
      this.setParameter('bypass', this.values.bypass);
      this.endGesture('bypass');
    },

    _applyKnobValue(paramId, value) {
      this.beginGesture(paramId);
      this.setParameter(paramId, value);
      this.updateKnobVisual(this.knobElement(paramId), this.values[paramId]);
      this.endGesture(paramId);
    },

    _applyDiscreteValue(paramId, value, updateFn) {
      this.beginGesture(paramId);
      this.values[paramId] = value;
      this.setParameter(paramId, value);
      if (typeof updateFn === 'function') updateFn.call(this);
      this.endGesture(paramId);
    },

    /** Redraw after a discrete parameter changed (chip, mode, power, cabinet dialog). */
    redrawParam(paramId) {
      if (KNOB_CONFIG[paramId]) { this.updateKnobVisual(this.knobElement(paramId), this.values[paramId]); return; }
      if (paramId === 'mode') { this.updateModeUI(); this.updateLEDRate(); return; }
      if (paramId === 'bypass') { this.updateBypassUI(); return; }
      if (paramId.startsWith('cabinet')) { this.updateCabinetUI(); return; }
      const chip = CHIP_BY_PARAM[paramId];
      if (chip) this[chip.update]();
    },
  };
  return vp;
}

