import { test } from 'node:test';
import assert from 'node:assert/strict';
import { filterGain, gainToDb, sweptCutoff, freqToX, xToFreq } from '../../src/sweep-scope/response.js';
import {
  createXorshift, createSimulation, readSettings, advance, step, envelopeShape, readoutText, historyInOrder, HISTORY_LENGTH,
} from '../../src/sweep-scope/simulation.js';
import { backingSize } from '../../src/sweep-scope/panes.js';

const near = (a, b, tol, what) => assert.ok(Math.abs(a - b) <= tol, `${what}: ${a} vs ${b}`);
const settings = (values) => readSettings({ values });

test('response: each type has its shape below, at and above the cutoff', () => {
  const fc = 1000;
  const q = 4;
  // [type, gain at fc/100, gain at fc, gain at 100 fc]
  const shapes = [
    ['low-pass', 0, 1, q, 1e-4],
    ['band-pass', 1, 0.01 / q, 1, 0.01 / q],
    ['high-pass', 2, 1e-4, q, 1],
    ['notch', 3, 1, 0, 1],
    ['peak', 4, 1 + (q - 1) * 0.01 / q, q, 1 + (q - 1) * 0.01 / q],
  ];
  for (const [name, type, low, atCutoff, high] of shapes) {
    near(filterGain(type, fc / 100, fc, q), low, Math.max(1e-3 * low, 2e-5), `${name} below`);
    near(filterGain(type, fc, fc, q), atCutoff, 1e-9, `${name} at the cutoff`);
    near(filterGain(type, fc * 100, fc, q), high, Math.max(1e-3 * high, 2e-5), `${name} above`);
  }
  // A Q of 0.707 leaves the low-pass flat to the cutoff: 3 dB down there.
  near(20 * Math.log10(filterGain(0, 1000, 1000, Math.SQRT1_2)), -3.01, 0.01, 'Butterworth corner');
  // Out-of-range types draw as the low-pass.
  assert.equal(filterGain(9, 300, 1000, 2), filterGain(0, 300, 1000, 2));
});

test('response: plotted levels stay inside +18 / -36 dB and the axis maps 20 Hz..20 kHz', () => {
  assert.equal(gainToDb(0), -36);
  assert.equal(gainToDb(1e9), 18);
  near(gainToDb(1), 0, 1e-12, 'unity');
  near(gainToDb(2), 6.02, 0.01, 'double');
  assert.equal(freqToX(20, 300), 0);
  near(freqToX(20000, 300), 300, 1e-9, 'right edge');
  near(freqToX(632.456, 300), 150, 1e-3, 'geometric middle');
  near(xToFreq(freqToX(1234, 377), 377), 1234, 1e-6, 'round trip');
});

test('sweep limits: Depth octaves either side of Range, kept on the axis', () => {
  near(sweptCutoff(500, 2, -1), 125, 1e-9, 'bottom');
  near(sweptCutoff(500, 2, 1), 2000, 1e-9, 'top');
  assert.equal(sweptCutoff(3000, 4, 1), 20000);
  assert.equal(sweptCutoff(80, 4, -1), 20);

  // Range 500, Depth 2, Speed 1 Hz, Filter mode, Triangle: 125 Hz to 2 kHz once per second.
  const sim = createSimulation(() => 0.5);
  const s = settings({ range: 500, depth: 2, speed: 1, mode: 0, lfoWaveform: 0, _effectiveLfoHz: 1 });
  const cutoffs = [];
  for (let i = 0; i < 120; i++) {
    advance(sim, s, 1 / 60);
    cutoffs.push(sweptCutoff(s.range, s.depth, sim.value));
  }
  near(Math.min(...cutoffs), 125, 1, 'lowest');
  near(Math.max(...cutoffs), 2000, 15, 'highest');
  near(sim.phase, 2, 1e-9, 'two cycles in two seconds');
});

test('frame: dt is capped at 0.05 s and split into four sub-steps', () => {
  const s = settings({ speed: 2, _effectiveLfoHz: 2 });
  for (const [dt, expect] of [[2, 0.05], [0.05, 0.05], [0.016, 0.016], [-1, 0], [NaN, 0]]) {
    const sim = createSimulation(() => 0.5);
    assert.equal(advance(sim, s, dt), expect, `dt ${dt}`);
    near(sim.phase, expect * 2, 1e-12, `phase after ${dt}`);
    assert.equal(sim.head, 4, 'four samples per frame');
  }
  const sim = createSimulation(() => 0.5);
  for (let i = 0; i < HISTORY_LENGTH / 4 + 1; i++) advance(sim, s, 0.01);
  const ordered = historyInOrder(sim);
  assert.equal(ordered.length, HISTORY_LENGTH);
  assert.equal(ordered[HISTORY_LENGTH - 1], sim.history[(sim.head + HISTORY_LENGTH - 1) % HISTORY_LENGTH]);
});

test('waveforms in Filter mode', () => {
  const at = (waveform, p) => {
    const sim = createSimulation(() => 0.75);
    step(sim, settings({ lfoWaveform: waveform, _effectiveLfoHz: 1 }), p);
    return sim.value;
  };
  const table = [
    [0, 0.25, 0], [0, 0.5, 1], [0, 0.75, 0],
    [1, 0.25, 1], [1, 0.75, -1],
    [2, 0.25, -1], [2, 0.75, 1],
    [3, 0.25, -0.5], [3, 0.75, 0.5],
    [4, 0.25, 0.5], // the held value drawn at start-up until the phase wraps
    [7, 0.25, 0], // any other index is the triangle
  ];
  for (const [w, p, v] of table) near(at(w, p), v, 1e-9, `waveform ${w} at ${p}`);
  // Random draws a new value each time the phase wraps.
  const draws = [0.9, 0.1, 0.6];
  const sim = createSimulation(() => draws.shift());
  const s = settings({ lfoWaveform: 4, _effectiveLfoHz: 1 });
  const seen = [];
  for (let i = 0; i < 10; i++) { step(sim, s, 0.25); seen.push(+sim.value.toFixed(2)); }
  assert.deepEqual([...new Set(seen)], [0.8, -0.8, 0.2]);
});

test('Sample/Hold: one new step per cycle, drawn from the xorshift seeded with DEADBEEF', () => {
  const g = createXorshift();
  assert.deepEqual([g.next(), g.next(), g.next()].map((v) => +v.toFixed(6)), [-0.441494, 0.110277, 0.457402]);
  assert.equal(g.state, 0xba8c2458);

  const sim = createSimulation(() => 0.5);
  const s = settings({ mode: 1, _effectiveLfoHz: 1, lfoWaveform: 3 });
  const steps = [];
  for (let i = 0; i < 3 * 60; i++) {
    advance(sim, s, 1 / 60);
    if (steps[steps.length - 1] !== sim.value) steps.push(sim.value);
  }
  const expect = createXorshift();
  // From the initial hold of 0, a step at each rising crossing (p = 0.25) of the three cycles.
  assert.deepEqual(steps.map((v) => +v.toFixed(6)), [0, expect.next(), expect.next(), expect.next()].map((v) => +v.toFixed(6)));
});

test('Envelope: synthetic shape from Sense, Attack and Speed, retriggered every 1.5 s', () => {
  const s = settings({ mode: 2, sensitivity: 6, attack: 1.5, speed: 1, _effectiveLfoHz: 0.5 });
  near(envelopeShape(s).peak, Math.tanh(1.8), 1e-12, 'peak');
  near(Math.tanh(1.8), 0.9468, 1e-4, 'about 0.95');
  near(envelopeShape(settings({ mode: 2, speed: 15 })).releaseMs, 16.67, 0.01, 'release at 15 Hz');
  assert.equal(envelopeShape(settings({ mode: 2, speed: 0.05 })).releaseMs, 500);
  assert.equal(envelopeShape(settings({ mode: 2, attack: 200 })).attack, 0.05);
  assert.equal(envelopeShape(settings({ mode: 2, attack: 0.1 })).attack, 0.0005);

  const sim = createSimulation(() => 0.5);
  const trace = [];
  for (let i = 0; i < 3000; i++) { step(sim, s, 0.001); trace.push(sim.value); }
  const peakAt = trace.indexOf(Math.max(...trace.slice(0, 100)));
  near(trace[peakAt], Math.tanh(1.8), 0.01, 'reaches its peak');
  assert.ok(peakAt <= 2, `attack of 1.5 ms: peak at ${peakAt} ms`);
  assert.ok(trace[1400] < 0.01, 'released before the next trigger');
  assert.ok(trace[1501] > 0.5, 'retriggered at 1.5 s');
  assert.ok(trace.every((v) => v >= 0 && v <= 1), 'unipolar');
  // The phase of the oscillator is untouched by Envelope mode.
  assert.equal(sim.phase, 0);
});

test('settings: fallbacks, rounding, and the rate after tempo sync', () => {
  const fallback = readSettings(undefined);
  assert.deepEqual(
    [fallback.range, fallback.resonance, fallback.filterType, fallback.speed, fallback.depth, fallback.sensitivity, fallback.attack, fallback.mode, fallback.lfoWaveform, fallback.rate],
    [500, 0.707, 0, 1, 2, 6, 1.5, 0, 0, 1],
  );
  const junk = settings({ range: 'x', depth: null, mode: 1.6, filterType: 2.4, speed: NaN });
  assert.deepEqual([junk.range, junk.depth, junk.mode, junk.filterType, junk.speed], [500, 2, 2, 2, 1]);
  // Sync at 0.5 Hz with Speed at 3 Hz: the trace follows the sync rate, except in Envelope mode.
  assert.equal(settings({ speed: 3, _effectiveLfoHz: 0.5, mode: 0 }).rate, 0.5);
  assert.equal(settings({ speed: 3, _effectiveLfoHz: 0.5, mode: 2 }).rate, 3);
  assert.equal(settings({ speed: 3, mode: 0 }).rate, 3);
  assert.equal(settings({ _effectiveLfoHz: 400 }).rate, 15);
});

test('readout: mode tag and rate, or the release time in Envelope mode', () => {
  const cases = [
    [{ mode: 0, _effectiveLfoHz: 0.5, speed: 3 }, 'TRI  0.50 Hz'],
    [{ mode: 0, _effectiveLfoHz: 2.345, lfoWaveform: 1 }, 'TRI  2.3 Hz'],
    [{ mode: 1, _effectiveLfoHz: 1 }, 'S/H  1.0 Hz'],
    [{ mode: 2, speed: 1 }, 'ENV  250 ms'],
    [{ mode: 2, speed: 15 }, 'ENV  17 ms'],
    [{ mode: 2, speed: 0.01 }, 'ENV  500 ms'],
    [{ mode: 0, _effectiveLfoHz: 0.001 }, 'TRI  0.05 Hz'],
  ];
  for (const [values, text] of cases) assert.equal(readoutText(settings(values)), text, JSON.stringify(values));
});

test('canvas backing store follows the pixel ratio', () => {
  assert.deepEqual(backingSize(382, 109.2, 2), { width: 764, height: 218, ratio: 2 });
  assert.deepEqual(backingSize(382, 72, undefined), { width: 382, height: 72, ratio: 1 });
  assert.deepEqual(backingSize(0, 0, 1), { width: 1, height: 1, ratio: 1 });
});

test('polyline thinning keeps every point that shows and drops the rest', async () => {
  const { simplifyPolyline } = await import('../../src/sweep-scope/polyline.js');
  const run = (pts, tol = 0.2) => {
    const keep = new Int32Array(pts.length);
    const n = simplifyPolyline(pts.map((p) => p[0]), pts.map((p) => p[1]), pts.length, tol, keep);
    return [...keep.subarray(0, n)];
  };
  // A triangle sampled finely is its three corners.
  const tri = Array.from({ length: 101 }, (_, i) => [i, i <= 50 ? i : 100 - i]);
  assert.deepEqual(run(tri), [0, 50, 100]);
  // A staircase keeps both ends of every riser.
  const stairs = Array.from({ length: 12 }, (_, i) => [i, Math.floor(i / 4) * 10]);
  assert.deepEqual(run(stairs), [0, 3, 4, 7, 8, 11]);
  assert.deepEqual(run([[0, 0]]), [0]);
  assert.deepEqual(run([[0, 0], [1, 1]]), [0, 1]);
  // On a smooth curve no dropped point lies further than the tolerance from what is drawn.
  const xs = Array.from({ length: 301 }, (_, i) => i * 1.25);
  const ys = xs.map((x) => 40 + 30 * Math.sin(x / 25));
  const keep = new Int32Array(301);
  const n = simplifyPolyline(xs, ys, 301, 0.2, keep);
  assert.ok(n < 120, `kept ${n}`);
  for (let k = 0; k + 1 < n; k++) {
    const [a, b] = [keep[k], keep[k + 1]];
    const [dx, dy] = [xs[b] - xs[a], ys[b] - ys[a]];
    for (let i = a; i <= b; i++) {
      const off = Math.abs(dy * (xs[i] - xs[a]) - dx * (ys[i] - ys[a])) / Math.hypot(dx, dy);
      assert.ok(off <= 0.2 + 1e-9, `point ${i} lies ${off} px off`);
    }
  }
});

test('scan lines: 2 px shaded in every 4 px, in step with the display whatever the pane offset', async () => {
  const { paintScanlines } = await import('../../src/sweep-scope/panes.js');
  const rows = (h, offset) => {
    const rects = [];
    paintScanlines({ set fillStyle(v) {}, fillRect: (x, y, w, hh) => rects.push([y, y + hh]) }, 10, h, offset);
    return rects.filter(([a, b]) => b > a);
  };
  assert.deepEqual(rows(10, 0), [[1, 3], [5, 7], [9, 10]]);
  // A pane starting 110 px into the display: display rows 113 and 114 are shaded, pane rows 3 and 4.
  assert.deepEqual(rows(8, 110), [[0, 1], [3, 5], [7, 8]]);
});

test('bands around the display cover the rest of the box (and the shadow margin) exactly once', async () => {
  const { bandsAround } = await import('../../src/sweep-scope/underlay.js');
  const inHole = (h, x, y) => x >= h.left && x < h.right && y >= h.top && y < h.bottom;
  // [box width, height, hole, margin]
  const cases = [
    [1100, 510, { left: 359, top: 128, right: 741, bottom: 310 }, 0],
    [400, 200, { left: 9, top: 9, right: 391, bottom: 191 }, 40],
    [100, 50, { left: 0, top: 0, right: 100, bottom: 20 }, 0], // a hole along two edges leaves two bands
  ];
  for (const [w, h, hole, margin] of cases) {
    const bands = bandsAround(w, h, hole, margin);
    const covering = (x, y) => bands.filter((b) => x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h).length;
    for (let y = -margin; y < h + margin; y += 1) {
      for (let x = -margin; x < w + margin; x += 1) {
        assert.equal(covering(x, y), inHole(hole, x, y) ? 0 : 1, `${w}x${h} at ${x},${y}`);
      }
    }
    assert.ok(bands.every((b) => b.w > 0 && b.h > 0));
  }
});

test('screw rotation is read from the computed transform', async () => {
  const { rotationOf } = await import('../../src/sweep-scope/screws.js');
  const cases = [
    ['none', 0],
    ['', 0],
    ['matrix(0.848048, 0.529919, -0.529919, 0.848048, 0, 0)', 32],
    ['matrix(0.573576, 0.819152, -0.819152, 0.573576, 0, 0)', 55],
    ['matrix(1, 0, 0, 1, 0, 0)', 0],
  ];
  for (const [transform, degrees] of cases) near(rotationOf(transform), degrees, 1e-3, transform);
});
