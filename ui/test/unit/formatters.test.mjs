import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatKnob, FORMATTERS, knobRangeText, rotorRateEntryText } from '../../src/formatters.js';
import { valueToNorm, normToValue, midpoint, capAngle, cabinetRateNormToHz, cabinetRateHzToNorm } from '../../src/mapping.js';
import { KNOB_CONFIG, INITIAL_VALUES } from '../../src/tables.js';

const ENV = { mode: 2 };
const FILTER = { mode: 0 };

test('readout formatters', () => {
  const cases = [
    ['range', 500, FILTER, '500 Hz'], ['range', 999.4, FILTER, '999 Hz'], ['range', 999.5, FILTER, '1000 Hz'],
    ['range', 1000, FILTER, '1.00 kHz'], ['range', 3000, FILTER, '3.00 kHz'], ['range', 80, FILTER, '80 Hz'],
    ['resonance', 0.707, FILTER, 'Q 0.7'], ['resonance', 10, FILTER, 'Q 10.0'],
    ['speed', 1, FILTER, '1.0 Hz'], ['speed', 0.5, FILTER, '0.50 Hz'], ['speed', 15, FILTER, '15.0 Hz'],
    ['speed', 1, ENV, '250 ms'], ['speed', 0.05, ENV, '500 ms'], ['speed', 15, ENV, '17 ms'], ['speed', 2.5, { mode: 2.4 }, '100 ms'],
    ['depth', 2, FILTER, '2.0 oct'], ['sensitivity', 6, FILTER, '6.0x'],
    ['attack', 1.5, FILTER, '1.5 ms'], ['attack', 4.99, FILTER, '5.0 ms'], ['attack', 5, FILTER, '5 ms'], ['attack', 50, FILTER, '50 ms'],
    ['mix', 50, FILTER, '50%'], ['mix', 49.5, FILTER, '50%'], ['mix', 0, FILTER, '0%'],
    ['output', 50, FILTER, '0.0 dB'], ['output', 100, FILTER, '+12.0 dB'], ['output', 25, FILTER, '-12.0 dB'],
    ['output', 0.5, FILTER, '\u2212\u221e dB'], ['output', 0.4, FILTER, '\u2212\u221e dB'], ['output', 0, FILTER, '\u2212\u221e dB'],
  ];
  for (const [id, v, values, text] of cases) assert.equal(formatKnob(id, v, values), text, `${id} ${v} mode ${values.mode}`);
  assert.match(formatKnob('output', 0.6, FILTER), /^-\d+\.\d dB$/);
  assert.equal(FORMATTERS.rotorRate(6.8), '6.80 Hz');
  assert.equal(FORMATTERS.rotorRate(10), '10.0 Hz');
  assert.equal(FORMATTERS.rotorRate(0.1), '0.100 Hz');
  assert.equal(FORMATTERS.degrees(180), '180.0\u00b0');
  assert.equal(knobRangeText('range', FILTER, ' \u2013 '), '80 Hz \u2013 3.00 kHz');
  assert.deepEqual([0.5, 6.8, 10].map(rotorRateEntryText), ['0.500', '6.80', '10.0']);
});

test('knob travel: log and linear mappings round-trip and clamp', () => {
  for (const [id, cfg] of Object.entries(KNOB_CONFIG)) {
    for (const n of [0, 0.25, 0.5, 1]) assert.ok(Math.abs(valueToNorm(cfg, normToValue(cfg, n)) - n) < 1e-12, `${id} ${n}`);
    assert.equal(normToValue(cfg, -1), cfg.min);
    assert.equal(normToValue(cfg, 2), cfg.max);
  }
  assert.ok(Math.abs(midpoint(KNOB_CONFIG.range) - 489.9) < 0.1);
  assert.equal(midpoint(KNOB_CONFIG.mix), 50);
  assert.equal(normToValue(undefined, 0.5), 0.5, 'a knob without a table entry is 0..1 linear');
  // Cap rotations of the defaults as the markup draws them before the script runs.
  const angles = ['range', 'depth', 'speed', 'resonance', 'sensitivity', 'attack', 'mix', 'output']
    .map((id) => Math.round(capAngle(valueToNorm(KNOB_CONFIG[id], INITIAL_VALUES[id]))));
  assert.deepEqual(angles, [2, 45, 7, -104, 60, -71, 0, 0]);
});

test('rotor rate slider: 0.4 skew both ways', () => {
  assert.equal(cabinetRateNormToHz(0), 0.1);
  assert.equal(cabinetRateNormToHz(1), 10);
  assert.equal(cabinetRateNormToHz(2), 10);
  assert.ok(Math.abs(cabinetRateHzToNorm(6.8) - 0.86) < 0.005);
  for (const hz of [0.1, 0.5, 3, 6.8, 10]) assert.ok(Math.abs(cabinetRateNormToHz(cabinetRateHzToNorm(hz)) - hz) < 1e-9);
  assert.equal(cabinetRateHzToNorm(50), 1);
});
