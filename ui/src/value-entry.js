// The value-entry dialog: one typed value, one gesture, clamped values flash amber.
import { KNOB_CONFIG } from './tables.js';
import { knobRangeText, rotorRateEntryText, clampRotorRate } from './formatters.js';
import { parseKnobText, showInUnit, entryPrefill, firstNumber } from './entry-units.js';
import { clamp } from './mapping.js';

export const CLAMP_FLASH_MS = 300;

export function installValueEntry(vp, doc) {
  const modal = doc.getElementById('valueInputModal');
  const label = doc.getElementById('valueInputLabel');
  const field = doc.getElementById('valueInputField');
  const hint = doc.getElementById('valueInputHint');
  vp._valueInputAbort = null;

  /**
   * Opens an entry. `parse(text)` gives { value, unit } in the parameter's unit or
   * null; `limit(v)` clamps; `show(v, unit)` writes a value back into the field;
   * `apply(v)` stores, draws and sends it.
   */
  vp.openValueEntry = function ({ paramId, title, hintText, prefill, parse, limit, show, apply }) {
    if (!modal) return;
    vp.tooltipHide();
    if (vp._valueInputAbort) vp._valueInputAbort();

    let settled = false; // committed or cancelled
    // Focus goes back where it was, so a dialog underneath keeps its focus trap.
    const returnTo = doc.activeElement && doc.activeElement !== doc.body ? doc.activeElement : null;
    let closed = false;
    let flashTimer = null;

    const close = () => {
      if (closed) return;
      closed = true;
      settled = true;
      clearTimeout(flashTimer);
      field.classList.remove('value-input-clamped');
      field.disabled = false;
      modal.classList.remove('open');
      modal.setAttribute('aria-hidden', 'true');
      field.removeEventListener('keydown', onKey);
      modal.removeEventListener('mousedown', onBackdrop);
      if (doc.activeElement === field) {
        if (returnTo && returnTo.isConnected && returnTo.getClientRects().length) returnTo.focus({ preventScroll: true });
        else field.blur();
      }
      vp.endGesture(paramId);
      if (vp._valueInputAbort === close) vp._valueInputAbort = null;
    };

    const commit = () => {
      if (settled) return;
      settled = true;
      const text = field.value;
      // Enter on the untouched prefill keeps the value exactly as it is.
      if (text.trim() === prefill) { close(); return; }
      const parsed = parse(text);
      if (!parsed || !Number.isFinite(parsed.value)) { close(); return; }
      const v = limit(parsed.value);
      apply(v);
      if (v === parsed.value) { close(); return; }
      field.value = show(v, parsed.unit);
      field.disabled = true;
      field.classList.add('value-input-clamped');
      flashTimer = setTimeout(close, CLAMP_FLASH_MS);
    };

    function onKey(e) {
      if (e.key === 'Enter') { e.preventDefault(); e.stopPropagation(); commit(); }
      else if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); close(); }
    }
    function onBackdrop(e) {
      if (e.target === modal) { e.preventDefault(); close(); }
    }

    label.textContent = title;
    hint.textContent = hintText;
    field.value = prefill;
    field.disabled = false;
    field.classList.remove('value-input-clamped');
    field.addEventListener('keydown', onKey);
    modal.addEventListener('mousedown', onBackdrop);
    modal.classList.add('open');
    modal.setAttribute('aria-hidden', 'false');
    vp._valueInputAbort = close;
    requestAnimationFrame(() => {
      if (closed) return;
      field.focus();
      field.select();
    });
    vp.beginGesture(paramId);
  };

  vp.isValueEntryOpen = () => vp._valueInputAbort !== null;

  vp.openKnobEntry = function (paramId) {
    const cfg = KNOB_CONFIG[paramId];
    if (!cfg) return;
    const unit = doc.getElementById(`knobUnit-${paramId}`);
    const labelEl = unit && unit.querySelector('.knob-label');
    const title = labelEl ? labelEl.textContent : paramId.charAt(0).toUpperCase() + paramId.slice(1);
    vp.openValueEntry({
      paramId,
      title,
      hintText: `Range  ${knobRangeText(paramId, vp.values, '  \u2013  ')}`,
      prefill: entryPrefill(paramId, vp.values[paramId] ?? cfg.default, vp.values),
      parse: (text) => parseKnobText(paramId, text, vp.values),
      limit: (v) => clamp(v, cfg.min, cfg.max),
      show: (v, unit) => showInUnit(paramId, v, unit),
      apply: (v) => {
        vp.setParameter(paramId, v);
        vp.updateKnobVisual(vp.knobElement(paramId), v);
      },
    });
  };

  vp._openCabinetRateInput = function () {
    vp.openValueEntry({
      paramId: 'cabinetRate',
      title: 'Cabinet Rate',
      hintText: 'Range  0.1 Hz  \u2013  10 Hz',
      prefill: rotorRateEntryText(Number(vp.values.cabinetRate)),
      parse: (text) => { const n = firstNumber(text); return n === null ? null : { value: n, unit: 'hz' }; },
      limit: clampRotorRate,
      show: (v) => rotorRateEntryText(v),
      apply: (v) => {
        vp.setParameter('cabinetRate', v);
        vp._refreshCabinetModalState();
      },
    });
  };
}

