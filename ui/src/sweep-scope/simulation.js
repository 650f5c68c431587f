// The scope's own stand-in for the modulation source: the oscillator's shapes and rate, its
// own phase and random values, and a synthetic envelope that retriggers every 1.5 s.
// Pure apart from the random source handed in, so the tests can drive it.
import { clamp } from '../mapping.js';
import { releaseMs, fixed, whole } from '../formatters.js';

export const MODE_FILTER = 0;
export const MODE_SAMPLE_HOLD = 1;
export const MODE_ENVELOPE = 2;
export const HISTORY_LENGTH = 512;
export const SUB_STEPS = 4;
export const MAX_FRAME_SECONDS = 0.05;
export const ENVELOPE_PERIOD = 1.5;
export const RATE_MIN = 0.05;
export const RATE_MAX = 15;
export const XORSHIFT_SEED = 0xdeadbeef;

const FALLBACK = Object.freeze({
  range: 500, resonance: 0.707, filterType: 0, speed: 1, depth: 2, sensitivity: 6, attack: 1.5, mode: 0, lfoWaveform: 0,
});
const CHOICES = ['filterType', 'mode', 'lfoWaveform'];

/** 32-bit xorshift (13, 17, 5); each draw advances the state and gives a value in [-1, 1]. */
export function createXorshift(seed = XORSHIFT_SEED) {
  let s = seed >>> 0;
  return {
    get state() { return s; },
    next() {
      s = (s ^ (s << 13)) >>> 0;
      s = (s ^ (s >>> 17)) >>> 0;
      s = (s ^ (s << 5)) >>> 0;
      return (s / 4294967295) * 2 - 1;
    },
  };
}

const numberOr = (v, fallback) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

/** What the scope needs from the page's value cache, with fallbacks for anything missing. */
export function readSettings(params) {
  const values = params && typeof params === 'object' && params.values && typeof params.values === 'object' ? params.values : {};
  const s = {};
  for (const key of Object.keys(FALLBACK)) s[key] = numberOr(values[key], FALLBACK[key]);
  for (const key of CHOICES) s[key] = whole(s[key]);
  s.effectiveLfoHz = numberOr(values._effectiveLfoHz, s.speed);
  // In Envelope mode the Speed knob sets the release; elsewhere the rate after tempo sync.
  s.rate = clamp(s.mode === MODE_ENVELOPE ? s.speed : s.effectiveLfoHz, RATE_MIN, RATE_MAX);
  return s;
}

export function createSimulation(random = Math.random) {
  return {
    random,
    generator: createXorshift(),
    phase: 0,
    value: 0,
    held: 0,
    lastSign: 1,
    lastRandomPhase: 0,
    heldRandom: random() * 2 - 1,
    envelopeTime: 0,
    history: new Float32Array(HISTORY_LENGTH),
    head: 0, // index of the oldest sample
  };
}

const triangle = (p) => (p < 0.5 ? 4 * p - 1 : 3 - 4 * p);

/** The synthetic envelope's shape for the user's Sense, Attack and Speed (settings from readSettings). */
export function envelopeShape(s) {
  return {
    attack: clamp(s.attack / 1000, 0.0005, 0.05),
    releaseMs: releaseMs(s.rate), // the Speed knob, clamped like the readout
    peak: Math.tanh(0.3 * s.sensitivity),
  };
}

export function envelopeValue(shape, t) {
  if (t < shape.attack) return (t / shape.attack) * shape.peak;
  return shape.peak * Math.exp((-(t - shape.attack) * 1000) / shape.releaseMs);
}

function oscillator(sim, waveform, p) {
  switch (waveform) {
    case 1: return Math.sin(2 * Math.PI * p);
    case 2: return p < 0.5 ? -1 : 1;
    case 3: return 2 * p - 1;
    case 4:
      if (p < sim.lastRandomPhase) sim.heldRandom = sim.random() * 2 - 1;
      sim.lastRandomPhase = p;
      return sim.heldRandom;
    default: return triangle(p);
  }
}

/** One sub-step of d seconds; returns the new modulation value. */
export function step(sim, s, d) {
  if (s.mode === MODE_ENVELOPE) {
    sim.envelopeTime += d;
    while (sim.envelopeTime >= ENVELOPE_PERIOD) sim.envelopeTime -= ENVELOPE_PERIOD;
    sim.value = envelopeValue(envelopeShape(s), sim.envelopeTime);
    return sim.value;
  }
  sim.phase += s.rate * d;
  const p = sim.phase - Math.floor(sim.phase);
  if (s.mode === MODE_SAMPLE_HOLD) {
    const sign = triangle(p) >= 0 ? 1 : -1;
    if (sign === 1 && sim.lastSign <= 0) sim.held = sim.generator.next();
    sim.lastSign = sign;
    sim.value = sim.held;
  } else {
    sim.value = oscillator(sim, s.lfoWaveform, p);
  }
  return sim.value;
}

/** One frame: dt capped so a stall never makes the sweep leap, in four equal sub-steps. */
export function advance(sim, s, dtSeconds) {
  const dt = clamp(numberOr(dtSeconds, 0), 0, MAX_FRAME_SECONDS);
  const d = dt / SUB_STEPS;
  for (let i = 0; i < SUB_STEPS; i++) {
    sim.history[sim.head] = step(sim, s, d);
    sim.head = (sim.head + 1) % HISTORY_LENGTH;
  }
  return dt;
}

/** The history oldest first. */
export function historyInOrder(sim) {
  const out = new Float32Array(HISTORY_LENGTH);
  out.set(sim.history.subarray(sim.head));
  out.set(sim.history.subarray(0, sim.head), HISTORY_LENGTH - sim.head);
  return out;
}

/** The LFO pane's readout: "ENV  250 ms", "S/H  0.50 Hz", "TRI  1.0 Hz". */
export function readoutText(s) {
  if (s.mode === MODE_ENVELOPE) return `ENV  ${whole(releaseMs(s.rate))} ms`;
  const rate = s.rate >= 1 ? fixed(s.rate, 1) : fixed(s.rate, 2);
  return `${s.mode === MODE_SAMPLE_HOLD ? 'S/H' : 'TRI'}  ${rate} Hz`;
}
