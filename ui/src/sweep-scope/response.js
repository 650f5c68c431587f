// The filter picture: log frequency axis, the swept cutoff, and the magnitude response of a
// second-order state-variable filter for each of the five types. Pure, for the tests.
import { clamp } from '../mapping.js';

export const F_MIN = 20;
export const F_MAX = 20000;
export const DB_TOP = 18;
export const DB_BOTTOM = -36;
export const FREQ_TICKS = [
  [20, '20'], [50, '50'], [100, '100'], [200, '200'], [500, '500'],
  [1000, '1k'], [2000, '2k'], [5000, '5k'], [10000, '10k'], [20000, '20k'],
];

const LN_MIN = Math.log(F_MIN);
const LN_SPAN = Math.log(F_MAX) - LN_MIN;

/** Position of a frequency across a plot of the given width. */
export const freqToX = (f, width) => ((Math.log(f) - LN_MIN) / LN_SPAN) * width;
export const xToFreq = (x, width) => Math.exp(LN_MIN + (x / width) * LN_SPAN);

/** Linear gain at f for cutoff fc and quality q; type 0 LP, 1 BP, 2 HP, 3 notch, 4 peak. */
export function filterGain(type, f, fc, q) {
  const w = f / fc;
  const w2 = w * w;
  const d = 1 / Math.sqrt((1 - w2) * (1 - w2) + w2 / (q * q));
  switch (type) {
    case 1: return (w / q) * d;
    case 2: return w2 * d;
    case 3: return Math.abs(1 - w2) * d;
    case 4: return 1 + (q - 1) * (w / q) * d;
    default: return d;
  }
}

/** Gain to the plotted level: clamped to [0.001, 30], in dB, clamped to the plot's span. */
export const gainToDb = (gain) => clamp(20 * Math.log10(clamp(gain, 0.001, 30)), DB_BOTTOM, DB_TOP);

/**
 * Cutoff swept by a modulation value: Depth octaves per unit about Range, kept on the axis.
 * Envelope values are in [0, 1] (upwards only), the others in [-1, 1].
 */
export const sweptCutoff = (range, depth, value) => clamp(range * Math.pow(2, value * depth), F_MIN, F_MAX);

export const clampResonance = (q) => clamp(q, 0.5, 10);
export const clampFilterType = (t) => clamp(t, 0, 4);
