// VelmorParams: the value cache, the drawing of every control from it, and the
// single path by which a change leaves the page.
import { INITIAL_VALUES, KNOB_CONFIG, CHIP_BY_PARAM } from './tables.js';
import { formatKnob, indexOf } from './formatters.js';
import { valueToNorm, capAngle, clamp01 } from './mapping.js';
import { mergeNative, modeView, chipView, ledPeriod, isOn } from './view-state.js';
import { emit } from './bridge.js';

export function createVelmorParams(doc) {
  const byId = (id) => doc.getElementById(id);
  const setClass = (el, cls, on) => el && el.classList.toggle(cls, !!on);

  const vp = {
    values: { ...INITIAL_VALUES },
    _emit: emit,

    beginGesture(paramId) { emit('beginGesture', { paramId }); },
    endGesture(paramId) { emit('endGesture', { paramId }); },

    setParameter(paramId, value) {
      if (!Object.prototype.hasOwnProperty.call(this.values, paramId) || paramId[0] === '_') return;
      const v = Number(value);
      if (!Number.isFinite(v)) return;
      this.values[paramId] = v;
      emit('setParameter', { paramId, value: v });
      if (paramId === 'speed') this.updateLEDRate();
    },

    knobElement(paramId) { return doc.querySelector(`.knob[data-param="${paramId}"]`); },

    updateKnobVisual(knob, value) {
      if (!knob) return;
      const paramId = knob.dataset.param;
      const cfg = KNOB_CONFIG[paramId];
      if (!cfg) return;
      const n = clamp01(valueToNorm(cfg, value));
      const cap = knob.querySelector('.knob-cap');
      if (cap) cap.style.transform = `rotate(${capAngle(n).toFixed(2)}deg)`;
      const text = formatKnob(paramId, value, this.values);
      const readout = byId(`readout-${paramId}`);
      if (readout && readout.textContent !== text) readout.textContent = text;
      knob.setAttribute('aria-valuenow', String(value));
      knob.setAttribute('aria-valuetext', text);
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
      for (const [btnId, containerId, aria] of [['lfoWaveformBtn', 'lfo-waveform-container', false], ['tempoSyncBtn', 'tempo-sync-container', true]]) {
        const btn = byId(btnId);
        setClass(btn, 'mode-disabled', view.envelope);
        setClass(doc.querySelector(`.${containerId}`) || byId(containerId), 'mode-disabled', view.envelope);
        if (aria && btn) btn.setAttribute('aria-disabled', view.envelope ? 'true' : 'false');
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
      // The feed sends the engine's two display values many times a second; a redraw of every
      // control for them alone would restyle the panel for nothing. Any parameter redraws all,
      // since a control may have been left showing its own value during a gesture.
      const keys = params && typeof params === 'object' ? Object.keys(params) : [];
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
      if (paramId === 'mode') { this.updateModeUI(); this.updateLEDRate(); return; }
      if (paramId === 'bypass') { this.updateBypassUI(); return; }
      if (paramId.startsWith('cabinet')) { this.updateCabinetUI(); return; }
      const chip = CHIP_BY_PARAM[paramId];
      if (chip) this[chip.update]();
    },
  };
  return vp;
}

