// Knob travel: value <-> normalized position, and the cabinet rotor's skewed slider.
import { CABINET_RATE } from './tables.js';

const DEFAULT_CONFIG = Object.freeze({ min: 0, max: 1, default: 0.5, log: false });
export const configOr = (cfg) => cfg || DEFAULT_CONFIG;

export const clamp01 = (n) => Math.min(1, Math.max(0, n));
export const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

/** Two parameter values the host cannot tell apart (it stores them as floats anyway). */
export const sameValue = (a, b) => a === b
  || (Number.isFinite(a) && Number.isFinite(b) && Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b)));

export function valueToNorm(cfg, value) {
  const c = configOr(cfg);
  const v = Number(value);
  if (!Number.isFinite(v)) return 0;
  if (c.log) {
    const lv = Math.log(Math.max(v, c.min));
    return (lv - Math.log(c.min)) / (Math.log(c.max) - Math.log(c.min));
  }
  return (v - c.min) / (c.max - c.min);
}

export function normToValue(cfg, norm) {
  const c = configOr(cfg);
  const n = clamp01(Number(norm) || 0);
  // The ends are exact: exp(log(max)) would land a hair below the maximum.
  if (n === 0) return c.min;
  if (n === 1) return c.max;
  const v = c.log
    ? Math.exp(Math.log(c.min) + n * (Math.log(c.max) - Math.log(c.min)))
    : c.min + n * (c.max - c.min);
  return clamp(v, c.min, c.max);
}

/** Midpoint of the travel: geometric mean on a logarithmic knob, arithmetic on a linear one. */
export function midpoint(cfg) {
  const c = configOr(cfg);
  return c.log ? Math.sqrt(c.min * c.max) : (c.min + c.max) / 2;
}

/** Knob cap rotation in degrees for a normalized position. */
export const capAngle = (norm) => -135 + 270 * clamp01(norm);

const RATE_SPAN = CABINET_RATE.max - CABINET_RATE.min;
/** Rotor slider position (0..1) to Hz, skewed like the host's automation lane. */
export const cabinetRateNormToHz = (t) => CABINET_RATE.min + RATE_SPAN * Math.pow(clamp01(Number(t) || 0), 1 / CABINET_RATE.skew);
export const cabinetRateHzToNorm = (hz) =>
  Math.pow((clamp(Number(hz) || 0, CABINET_RATE.min, CABINET_RATE.max) - CABINET_RATE.min) / RATE_SPAN, CABINET_RATE.skew);
