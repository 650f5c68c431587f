// Typed and pasted knob values, read in the unit the readout shows.
//
// Three readouts use another unit than their parameter: Range shows kHz from
// 1000 Hz, Output shows dB, Speed shows the release time in ms in Envelope mode.
// A number is read in the unit the user sees; the parameter's own unit is still
// accepted where the number cannot mean anything else:
//   Range   "k"/"kHz" -> kHz, "Hz" -> Hz; a bare number is read in whichever
//           unit puts it nearer the knob's travel: 3 is 3 kHz, 4 is 4 kHz (just
//           above the top), 500 is 500 Hz, 40 is 40 Hz (below the bottom).
//   Output  "dB", a sign, or "-inf"/"∞" -> dB; a bare number up to twice the top
//           of the scale (+24) is a level, clamped to +12 dB; a larger one cannot
//           be meant as a level, so it is the 0..100 trim.
//   Speed   "ms" -> release ms, "Hz" -> Hz; a bare number is ms in Envelope
//           mode (Hz when below 5, the shortest release shown), Hz otherwise.
// Every other knob reads the number as it is.
import { KNOB_CONFIG } from './tables.js';
import { dbToTrim, trimToDb, fixed, fixedTrimmed, isEnvelopeMode, formatKnob, whole } from './formatters.js';
import { sameValue } from './mapping.js';

// Sign, digits with an optional fraction, an optional exponent. A comma is a decimal
// separator: no value on this panel runs into thousands.
const NUMBER = /[-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/;

const normalise = (text) => String(text == null ? '' : text).replace(/\u2212/g, '-').trim().toLowerCase()
  .replace(/(^|[^\d])[,.](?=\d)/g, '$1.').replace(/(\d),(?=\d)/g, '$1.');

/**
 * The first number in a text, or null. A number that runs on into a second separator
 * ("1.234,5", "1,2,3") is refused rather than cut short.
 */
export function firstNumber(text) {
  const t = normalise(text);
  const m = t.match(NUMBER);
  if (!m) return null;
  if (/^[.,]\d/.test(t.slice(m.index + m[0].length))) return null;
  const n = parseFloat(m[0]);
  return Number.isFinite(n) ? n : null;
}

/** log distance of a value from [min, max]; 0 inside. */
const outside = (v, min, max) => (v <= 0 ? Infinity : v < min ? Math.log(min / v) : v > max ? Math.log(v / max) : 0);

const OUTPUT_TOP_DB = 12;

const UNITS = {
  range: {
    read(n, text) {
      if (/\d\s*k/.test(text)) return { value: n * 1000, unit: 'khz' };
      if (/hz/.test(text)) return { value: n, unit: 'hz' };
      const { min, max } = KNOB_CONFIG.range;
      return outside(n * 1000, min, max) < outside(n, min, max) ? { value: n * 1000, unit: 'khz' } : { value: n, unit: 'hz' };
    },
    show: (v, unit) => (unit === 'khz' ? fixed(v / 1000, 2) : String(whole(v))),
  },
  output: {
    read(n, text) {
      if (/db|^[-+]/.test(text) || n < 0) return { value: dbToTrim(n), unit: 'db' };
      return n > 2 * OUTPUT_TOP_DB ? { value: n, unit: 'trim' } : { value: dbToTrim(n), unit: 'db' };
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


/** The output trim's level in dB, without the readout's −∞ floor. */
const levelDb = (trim) => 20 * Math.log10((trim * trim) / 2500);

/** Whether a value read back from a text is the value it was written from. */
const restores = (paramId, text, value, values) => {
  const back = parseKnobText(paramId, text, values);
  return !!back && sameValue(back.value, value);
};

/**
 * The copied text of a knob: the readout, with as many more decimals as it takes
 * for a paste to restore exactly this value ("Q 0.707", "1.2345 kHz").
 */
export function copyKnobText(paramId, value, values) {
  let shown = formatKnob(paramId, value, values);
  if (restores(paramId, shown, value, values)) return shown;
  // Output reads −∞ below the first audible step, yet the trim there is not zero.
  if (paramId === 'output' && value > 0 && !/\d/.test(shown)) shown = `${fixed(levelDb(value), 1)} dB`;
  const read = parseKnobText(paramId, shown, values);
  const m = shown.replace(/\u2212/g, '-').match(NUMBER);
  if (!read || !m) return shown;
  const inUnit = { khz: value / 1000, db: levelDb(value), ms: 250 / value }[read.unit] ?? value;
  const start = (m[0].split('.')[1] || '').length;
  for (let d = start + 1; d <= 12; d++) {
    const num = fixedTrimmed(inUnit, d);
    const text = shown.slice(0, m.index) + (m[0][0] === '+' && !num.startsWith('-') ? '+' : '') + num + shown.slice(m.index + m[0].length);
    if (restores(paramId, text, value, values)) return text;
  }
  return shown;
}
