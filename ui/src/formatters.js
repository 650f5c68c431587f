// Display formatting of every value the panel shows.
import { KNOB_CONFIG, MODE_ENVELOPE, CABINET_RATE } from './tables.js';

/** Rounded to the nearest integer, halves upwards. */
export const whole = (v) => Math.floor(v + 0.5);
export const fixed = (v, n) => Number(v).toFixed(n);
/** At most n decimals, without trailing zeros. */
export const fixedTrimmed = (v, n) => fixed(v, n).replace(/(\.\d*?)0+$/, '$1').replace(/\.$/, '');
/** A cached value read as an integer index (choices, modes). */
export const indexOf = (v) => (Number.isFinite(Number(v)) ? whole(Number(v)) : 0);

export const isEnvelopeMode = (values) => indexOf(values && values.mode) === MODE_ENVELOPE;

/** Envelope release time (ms) set by the Speed knob in Envelope mode, as the follower maps it. */
export const releaseMs = (speedHz) => Math.min(500, Math.max(5, 1000 / (4 * speedHz)));

/** Output trim (0..100, square law about 50) to level in dB; -Infinity at the bottom. */
export const trimToDb = (v) => (v <= 0.5 ? -Infinity : 20 * Math.log10((v * v) / 2500));
export const dbToTrim = (db) => (db === -Infinity ? 0 : 50 * Math.pow(10, db / 40));

export const FORMATTERS = Object.freeze({
  frequency: (v) => (v >= 1000 ? `${fixed(v / 1000, 2)} kHz` : `${whole(v)} Hz`),
  resonance: (v) => `Q ${fixed(v, 1)}`,
  speed: (v, values) => {
    if (isEnvelopeMode(values)) return `${whole(releaseMs(v))} ms`;
    return v >= 1 ? `${fixed(v, 1)} Hz` : `${fixed(v, 2)} Hz`;
  },
  depth: (v) => `${fixed(v, 1)} oct`,
  sensitivity: (v) => `${fixed(v, 1)}x`,
  attack: (v) => (v < 5 ? `${fixed(v, 1)} ms` : `${whole(v)} ms`),
  percent: (v) => `${whole(v)}%`,
  outputLevel: (v) => {
    if (v <= 0.5) return '\u2212\u221e dB';
    const db = trimToDb(v);
    return `${db > 0 ? '+' : ''}${fixed(db, 1)} dB`;
  },
  rotorRate: (v) => `${v >= 10 ? fixed(v, 1) : v >= 1 ? fixed(v, 2) : fixed(v, 3)} Hz`,
  degrees: (v) => `${fixed(v, 1)}\u00b0`,
});

/** The readout text of a knob; `values` supplies the mode for Speed. */
export function formatKnob(paramId, value, values) {
  const cfg = KNOB_CONFIG[paramId];
  if (!cfg) return String(value);
  return FORMATTERS[cfg.format](Number(value), values);
}

/** Range hint of the value entry and range line of the tooltip. */
export function knobRangeText(paramId, values, sep) {
  const cfg = KNOB_CONFIG[paramId];
  return `${formatKnob(paramId, cfg.min, values)}${sep}${formatKnob(paramId, cfg.max, values)}`;
}

/** Rotor rate typed-entry text: three decimals below 1 Hz, two below 10 Hz, else one. */
export const rotorRateEntryText = (hz) => fixed(hz, hz < 1 ? 3 : hz < 10 ? 2 : 1);

export const clampRotorRate = (hz) => Math.min(CABINET_RATE.max, Math.max(CABINET_RATE.min, hz));
