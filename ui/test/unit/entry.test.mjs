import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseKnobText, entryPrefill, showInUnit, firstNumber, copyKnobText } from '../../src/entry-units.js';
import { getParamStrategy, parseEnumeration, copyText } from '../../src/strategies.js';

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

test('numbers: a decimal comma reads as a point, exponents are numbers, a run-on number is refused', () => {
  const cases = [['2,5', 2.5], ['0,75', 0.75], [',5', 0.5], ['-6,5 dB', -6.5], ['1e9', 1e9], ['2.5e-1', 0.25], ['1E3 Hz', 1000],
    ['1.234,5', null], ['1,2,3', null], ['1.2.3', null], ['12 ms', 12], ['Q 0.707', 0.707]];
  for (const [text, expect] of cases) assert.equal(firstNumber(text), expect, JSON.stringify(text));
});

test('a bare number out of range is read in the unit that puts it nearest the travel', () => {
  const dB = (db) => 50 * Math.pow(10, db / 40);
  const cases = [['range', '3.5', 3500], ['range', '4', 4000], ['range', '10', 10000], ['range', '40', 40], ['range', '0.05', 50],
    ['output', '13', dB(13)], ['output', '24', dB(24)], ['output', '25', 25], ['output', '1e9', 1e9], ['depth', '2,5', 2.5]];
  for (const [id, text, expect] of cases) {
    const r = parseKnobText(id, text, {});
    assert.ok(r && near(r.value, expect), `${id} "${text}" -> ${r && r.value}, want ${expect}`);
  }
});

test('copied values paste back to the same value; every label the panel shows pastes', () => {
  const knobs = [['resonance', 0.707, {}], ['range', 1234.5, {}], ['range', 1234.56789, {}], ['output', 37.3, {}], ['output', 0.3, {}],
    ['output', 0, {}], ['speed', 0.61, { mode: 2 }], ['speed', 0.3, { mode: 0 }], ['mix', 33.333, {}], ['attack', 12.34, {}], ['depth', 4, {}]];
  for (const [id, v, values] of knobs) {
    const s = getParamStrategy(id);
    const text = copyText(s, v, values);
    assert.ok(Math.abs(s.parse(text, values) - v) <= 1e-9 * Math.max(1, v), `${id} ${v} -> "${text}" -> ${s.parse(text, values)}`);
  }
  assert.equal(copyKnobText('resonance', 0.707, {}), 'Q 0.707');
  assert.equal(copyKnobText('range', 1234.5, {}), '1.2345 kHz');
  assert.equal(copyKnobText('range', 500, {}), '500 Hz');
  for (const [id, v] of [['cabinetRate', 6.8123], ['cabinetMicAngle', 12.345], ['cabinetMicSpacing', 90]]) {
    const s = getParamStrategy(id);
    assert.ok(Math.abs(s.parse(copyText(s, v, {})) - v) < 1e-9, id);
  }
  const labels = [['tempoSync', '4 Bars', 1], ['tempoSync', '4 BAR', 1], ['tempoSync', 'Half Note', 4], ['tempoSync', '1/2', 4], ['quality', 'Std', 2],
    ['quality', 'Eco (2\u00d7)', 1], ['quality', '8x oversampling', 3], ['mode', 'S/H', 1], ['mode', 'ENV', 2], ['filterType', 'Low Pass', 0], ['filterType', 'PEAK', 4],
    ['lfoWaveform', 'Sqr', 2], ['cabinet', 'Rot.F', 2], ['cabinet', 'Rotating', 1], ['cabinet', 'Full', 2], ['otaModel', 'Auth', 0],
    ['otaModel', 'Single-stage saturation', 1]];
  for (const [id, text, expect] of labels) assert.equal(getParamStrategy(id).parse(text, {}), expect, `${id} "${text}"`);
  assert.equal(parseEnumeration(['A', 'B'], 'x', [['X', 1]]), 1);
});
