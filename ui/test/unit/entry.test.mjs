import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseKnobText, entryPrefill, showInUnit, firstNumber } from '../../src/entry-units.js';
import { getParamStrategy, parseEnumeration } from '../../src/strategies.js';

const near = (a, b) => Math.abs(a - b) < 1e-9;

test('typed knob values: the readout\'s unit first, the parameter\'s own where unambiguous', () => {
  const dB = (db) => 50 * Math.pow(10, db / 40);
  const cases = [
    ['range', '1.2', {}, 1200], ['range', '1.20 kHz', {}, 1200], ['range', '1.2k', {}, 1200], ['range', '3', {}, 3000],
    ['range', '500', {}, 500], ['range', '500 Hz', {}, 500], ['range', '5000', {}, 5000], ['range', '0.5 hz', {}, 0.5],
    ['output', '0.0 dB', {}, 50], ['output', '+12', {}, dB(12)], ['output', '-6', {}, dB(-6)], ['output', '\u22126.0 dB', {}, dB(-6)],
    ['output', '6', {}, dB(6)], ['output', '75', {}, 75], ['output', '-inf', {}, 0], ['output', '\u2212\u221e dB', {}, 0],
    ['speed', '250', { mode: 2 }, 1], ['speed', '250 ms', { mode: 0 }, 1], ['speed', '2', { mode: 2 }, 2], ['speed', '2 Hz', { mode: 2 }, 2],
    ['speed', '2.5', { mode: 0 }, 2.5], ['speed', '100', { mode: 0 }, 100],
    ['depth', '3 oct', {}, 3], ['resonance', 'Q 0.7', {}, 0.7], ['mix', '50%', {}, 50], ['attack', '.5', {}, 0.5],
  ];
  for (const [id, text, values, expect] of cases) {
    const r = parseKnobText(id, text, values);
    assert.ok(r && near(r.value, expect), `${id} "${text}" -> ${r && r.value}, want ${expect}`);
  }
  for (const text of ['', 'abc', '-', '.', 'k']) assert.equal(parseKnobText('range', text, {}), null, JSON.stringify(text));
});

test('prefill is the readout\'s number; a clamped value shows in the unit it was typed in', () => {
  assert.equal(entryPrefill('range', 500, {}), '500');
  assert.equal(entryPrefill('range', 1234.5, {}), '1.23');
  assert.equal(entryPrefill('resonance', 0.707, {}), '0.7');
  assert.equal(entryPrefill('output', 25, {}), '-12.0');
  assert.equal(entryPrefill('output', 0, {}), '');
  assert.equal(entryPrefill('speed', 1, { mode: 2 }), '250');
  // Each prefill parses back to a value whose readout is the same text.
  for (const [id, v, values] of [['range', 1234.5, {}], ['output', 37.3, {}], ['speed', 0.61, { mode: 2 }], ['mix', 33.3, {}]]) {
    const back = parseKnobText(id, entryPrefill(id, v, values), values).value;
    assert.equal(entryPrefill(id, back, values), entryPrefill(id, v, values), id);
  }
  assert.equal(showInUnit('range', 3000, 'hz'), '3000');
  assert.equal(showInUnit('range', 3000, 'khz'), '3.00');
  assert.equal(showInUnit('output', 100, 'db'), '12.0');
  assert.equal(showInUnit('mix', 100, 'plain'), '100');
  assert.equal(firstNumber('abc 12.5 def 7'), 12.5);
});

test('context-menu strategies: format, parse and default per parameter', () => {
  const cases = [
    ['range', 'format', 1200, '1.20 kHz'], ['range', 'parse', '1.20 kHz', 1200], ['range', 'parse', '99999', 3000], ['range', 'parse', 'x', null],
    ['output', 'parse', '0.0 dB', 50], ['mode', 'format', 1, 'Sample/Hold'], ['mode', 'parse', 'envelope', 2], ['mode', 'parse', ' FILTER ', 0],
    ['mode', 'parse', '7', 2], ['mode', 'parse', '-3', 0], ['mode', 'format', 9, 'Filter'], ['filterType', 'parse', 'notch', 3],
    ['tempoSync', 'format', 5, '1/4'], ['tempoSync', 'parse', '1/16', 7], ['lfoWaveform', 'format', 3, 'Sawtooth'],
    ['cabinet', 'parse', 'rotating (full)', 2], ['otaModel', 'format', 1, 'Smooth'], ['quality', 'format', 2, 'Standard'], ['quality', 'parse', 'eco', 1],
    ['bypass', 'format', 1, 'Bypassed'], ['bypass', 'format', 0, 'Active'], ['bypass', 'parse', 'Bypassed', 1], ['bypass', 'parse', 'off', 0],
    ['bypass', 'parse', '0.7', 1], ['bypass', 'parse', 'maybe', null],
    ['cabinet2mic', 'format', 1, 'Stereo'], ['cabinet2mic', 'parse', '2-mic', 1], ['cabinet2mic', 'parse', 'mono', 0],
    ['cabinetRate', 'format', 6.8, '6.80 Hz'], ['cabinetRate', 'parse', '20 Hz', 10], ['cabinetRate', 'parse', '0.01', 0.1],
    ['cabinetMicSpacing', 'format', 180, '180.0\u00b0'], ['cabinetMicSpacing', 'parse', '200', 180],
    ['cabinetMicAngle', 'parse', '370', 10], ['cabinetMicAngle', 'parse', '-90', 270], ['cabinetMicAngle', 'parse', '360', 0],
  ];
  for (const [id, op, input, expect] of cases) {
    const s = getParamStrategy(id);
    const got = op === 'format' ? s.format(input, { mode: 0 }) : s.parse(input, { mode: 0 });
    assert.ok(got === expect || (typeof got === 'number' && typeof expect === 'number' && near(got, expect)), `${id} ${op} ${JSON.stringify(input)} -> ${got}`);
  }
  assert.deepEqual(['range', 'quality', 'cabinetRate', 'cabinetMicSpacing', 'bypass'].map((id) => getParamStrategy(id).default), [500, 2, 6.8, 180, 0]);
  assert.equal(getParamStrategy('_envelopeLevel'), null);
  assert.equal(getParamStrategy('toString'), null);
  assert.equal(parseEnumeration(['A', 'B'], ''), null);
});
