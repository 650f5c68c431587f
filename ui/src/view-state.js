// What the panel shows for a given value cache: pure rules, no document access.
import { INITIAL_VALUES, MODE_ENVELOPE, SCOPE_MODE_LABELS, TEMPO_SYNC_OPTIONS } from './tables.js';
import { indexOf, formatKnob, FORMATTERS } from './formatters.js';

const ENVELOPE_PULSE_LEVEL = 0.3;

/** Reads a native payload value as a number; anything else is refused. */
function asNumber(v) {
  if (typeof v === 'boolean') return v ? 1 : 0;
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v);
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

/**
 * Merges a payload from the processor into the cache: only keys the cache
 * already has, only finite numbers. Returns whether the envelope level rose
 * across the pulse threshold.
 */
export function mergeNative(values, params) {
  const before = Number(values._envelopeLevel) || 0;
  if (params && typeof params === 'object' && !Array.isArray(params)) {
    for (const key of Object.keys(params)) {
      if (!Object.prototype.hasOwnProperty.call(INITIAL_VALUES, key)) continue;
      const n = asNumber(params[key]);
      if (n !== null) values[key] = n;
    }
  }
  const after = Number(values._envelopeLevel) || 0;
  return after > ENVELOPE_PULSE_LEVEL && before <= ENVELOPE_PULSE_LEVEL;
}

/** Mode-dependent state of the panel. */
export function modeView(values) {
  const mode = indexOf(values.mode);
  const envelope = mode === MODE_ENVELOPE;
  return {
    mode,
    envelope,
    speedLocked: indexOf(values.tempoSync) > 0 && !envelope,
    scopeLabel: SCOPE_MODE_LABELS[mode] || SCOPE_MODE_LABELS[0],
  };
}

/** Cache keys that are parameters (the others are display values from the engine). */
export const isParameter = (key) => typeof key === 'string' && key[0] !== '_';

/** The division a tempo-locked Speed runs at, and the rate that makes at the host's tempo. */
export function syncedSpeed(values) {
  const division = TEMPO_SYNC_OPTIONS[indexOf(values.tempoSync)] || TEMPO_SYNC_OPTIONS[0];
  const hz = Number(values._effectiveLfoHz);
  return { division, rate: Number.isFinite(hz) && hz > 0 ? FORMATTERS.speed(hz, {}) : null };
}

/**
 * A knob's readout text and its spoken value. While tempo sync locks Speed the knob no
 * longer sets the rate, so the readout names the division the engine runs instead.
 */
export function knobView(paramId, value, values) {
  if (paramId === 'speed' && modeView(values).speedLocked) {
    const s = syncedSpeed(values);
    return { text: s.division, spoken: `${s.division}, locked to the host tempo${s.rate ? ` (${s.rate})` : ''}` };
  }
  const text = formatKnob(paramId, value, values);
  return { text, spoken: text };
}

/** A chip's label, lit state and accessible name. */
export function chipView(chip, values) {
  const raw = indexOf(values[chip.param]);
  const index = raw >= 0 && raw < chip.short.length ? raw : 0;
  return {
    label: chip.short[index],
    active: chip.litPositive ? raw > 0 : raw !== 0,
    aria: chip.aria[0] + chip.long[index] + chip.aria[1],
  };
}

/** Rate LED blink period in seconds, or null in Envelope mode (no blinking). */
export function ledPeriod(values) {
  if (modeView(values).envelope) return null;
  const hz = typeof values._effectiveLfoHz === 'number' ? values._effectiveLfoHz : Number(values.speed);
  const period = hz > 0 ? 1 / hz : 10;
  return Math.min(10, Math.max(0.05, period));
}

export const isOn = (v) => Number(v) > 0.5;
