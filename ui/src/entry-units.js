// Typed and pasted knob values, read in the unit the readout shows.
//
// Three readouts use another unit than their parameter: Range shows kHz from
// 1000 Hz, Output shows dB, Speed shows the release time in ms in Envelope mode.
// A number is read in the unit the user sees; the parameter's own unit is still
// accepted where the number cannot mean anything else:
//   Range   "k"/"kHz" -> kHz, "Hz" -> Hz; a bare number up to 3 is kHz (no
//           cutoff below 80 Hz exists), anything larger is Hz.
//   Output  "dB", a sign, or "-inf"/"∞" -> dB; a bare number above +12 cannot be
//           a level, so it is the 0..100 trim; a bare 0..12 is dB.
//   Speed   "ms" -> release ms, "Hz" -> Hz; a bare number is ms in Envelope
//           mode (Hz when below 5, the shortest release shown), Hz otherwise.
// Every other knob reads the number as it is.
import { KNOB_CONFIG } from './tables.js';
import { dbToTrim, trimToDb, fixed, isEnvelopeMode, formatKnob, whole } from './formatters.js';

const NUMBER = /[-+]?(?:\d+\.?\d*|\.\d+)/;

const normalise = (text) => String(text == null ? '' : text).replace(/\u2212/g, '-').trim().toLowerCase();

/** The first number in a text (optional sign, digits, optional fraction), or null. */
export function firstNumber(text) {
  const m = normalise(text).match(NUMBER);
  if (!m) return null;
  const n = parseFloat(m[0]);
  return Number.isFinite(n) ? n : null;
}

const UNITS = {
  range: {
    read(n, text) {
      if (/\d\s*k/.test(text)) return { value: n * 1000, unit: 'khz' };
      if (/hz/.test(text)) return { value: n, unit: 'hz' };
      return n <= KNOB_CONFIG.range.max / 1000 ? { value: n * 1000, unit: 'khz' } : { value: n, unit: 'hz' };
    },
    show: (v, unit) => (unit === 'khz' ? fixed(v / 1000, 2) : String(whole(v))),
  },
  output: {
    read(n, text) {
      if (/db|^[-+]/.test(text) || n < 0) return { value: dbToTrim(n), unit: 'db' };
      return n > 12 ? { value: n, unit: 'trim' } : { value: dbToTrim(n), unit: 'db' };
    },
    show: (v, unit) => (unit === 'db' ? fixed(trimToDb(v), 1) : plainText(v)),
  },
  speed: {
    read(n, text, values) {
      const ms = { value: 250 / n, unit: 'ms' };
      if (/ms/.test(text)) return ms;
      if (/hz/.test(text)) return { value: n, unit: 'hz' };
      return isEnvelopeMode(values) && n >= 5 ? ms : { value: n, unit: 'hz' };
    },
    show: (v, unit) => (unit === 'ms' ? String(whole(250 / v)) : plainText(v)),
  },
};

const plainText = (v) => String(Number(Number(v).toFixed(4)));

/**
 * Reads a typed or pasted text for a knob. Returns { value, unit } with the
 * value in the parameter's own unit (not clamped), or null when there is no number.
 */
export function parseKnobText(paramId, text, values) {
  const t = normalise(text);
  if (/^[-+]?(inf|\u221e)/.test(t.replace(/\s/g, '')) && paramId === 'output') return { value: 0, unit: 'db' };
  const n = firstNumber(t);
  if (n === null) return null;
  const u = UNITS[paramId];
  return u ? u.read(n, t, values) : { value: n, unit: 'plain' };
}

/** A value shown in the unit an entry was typed in (the clamped value during the amber flash). */
export function showInUnit(paramId, value, unit) {
  const u = UNITS[paramId];
  return u && unit !== 'plain' ? u.show(value, unit) : plainText(value);
}

/** Value-entry prefill: the readout's number with everything but digits, point and minus removed. */
export function entryPrefill(paramId, value, values) {
  const digits = formatKnob(paramId, value, values).replace(/\u2212/g, '-').replace(/[^0-9.-]/g, '');
  return /\d/.test(digits) ? digits : '';
}

