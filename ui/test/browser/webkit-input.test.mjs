// Real mouse and keyboard input in WebKitGTK, the engine of the Linux editor: GDK events
// played into the view, so the page sees what a user's wheel and keys produce there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { webkitAvailable, runInWebKit } from '../../tools/webkit-run.mjs';

const SCENARIO = `(function () {
  var vp = window.VelmorParams;
  vp.updateFromNative({ mix: 50, range: 500, bypass: 0, filterType: 0 });
  window.__events.length = 0;
  var centre = function (sel) { var r = document.querySelector(sel).getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; };
  var mix = centre('.knob[data-param="mix"]'), range = centre('.knob[data-param="range"]');
  var marks = [];
  window.__mark = function (label) { marks.push([label, window.__events.splice(0)]); };
  window.__probeAfter = function () {
    return JSON.stringify({ marks: marks, rest: window.__events.splice(0), errors: window.__errors, values: { mix: vp.values.mix, range: vp.values.range, bypass: vp.values.bypass } });
  };

  var mark = function (label) { return { js: label }; };
  return JSON.stringify({ input: [
    { scroll: mix.concat(['down']), mods: ['shift'] }, { wait: 250 }, { key: 'F13' },
    { scroll: mix.concat(['up']), mods: ['shift', 'control'] }, { wait: 250 }, { key: 'F14' },
    { smooth: mix.concat([0, 0.1]) }, { smooth: mix.concat([0, 0.1]) }, { wait: 250 }, { key: 'F15' },
    { click: range }, { wait: 100 }, { key: 'Left' }, { key: 'F16' },
    { wait: 600 }, { click: centre('#bypassBtn') }, { wait: 100 }, { key: 'Right' }, { key: 'F17' }, { wait: 1000 },
  ] });
})();`;

// Function keys the panel does not use mark the acts in the event log (WebKitGTK may deliver a
// key ahead of a scroll sent before it, so the marks only group, they do not order).
const MARKER = `document.addEventListener('keydown', function (e) { if (/^F1[3-7]$/.test(e.key)) window.__mark(e.key); }, true);`;

const sets = (events) => events.filter((e) => e[0] === 'setParameter').map((e) => [e[1].paramId, +e[1].value.toFixed(4)]);

test('WebKitGTK input: Shift+wheel fine-tunes, touchpad deltas move in proportion, keys after a click stay with the control', { skip: !webkitAvailable && 'WebKitGTK Python bindings or Xvfb not installed' }, async () => {
  const lines = await runInWebKit(`${MARKER}\n${SCENARIO}`);
  const out = lines.pop();
  assert.equal(out.probeError, undefined);
  assert.deepEqual(out.errors, []);
  const all = [...out.marks.flatMap(([, ev]) => ev), ...out.rest];
  // WebKitGTK turns Shift+wheel into a horizontal scroll; it still moves the knob one fine step,
  // and Shift+Ctrl one finer step. Then two small smooth-scroll deltas (a touchpad) move a
  // fraction of a notch each, not a whole one.
  const mix = sets(all).filter(([id]) => id === 'mix').map(([, v]) => v);
  assert.deepEqual(mix.slice(0, 2), [49, 49.1], mix.join());
  const steps = mix.slice(1).slice(1).map((v, i) => +(mix[i + 1] - v).toFixed(4));
  assert.equal(steps.length, 2, mix.join());
  assert.ok(steps.every((d) => d > 0 && d < 2.5) && steps[0] === steps[1], `steps ${steps}`);
  // A click focuses the knob, so ArrowLeft turns it; after clicking power, ArrowRight changes nothing.
  assert.deepEqual(sets(all).filter(([id]) => id !== 'mix').map(([id]) => id), ['range', 'bypass']);
  assert.ok(out.values.range < 500 && out.values.bypass === 1, JSON.stringify(out.values));
  assert.deepEqual(all.filter((e) => e[0] === 'loadPreset'), [], 'no preset loaded');
  for (const id of ['mix', 'range', 'bypass']) {
    const count = (name) => all.filter((e) => e[0] === name && e[1].paramId === id).length;
    assert.equal(count('beginGesture'), count('endGesture'), `${id}: every gesture ends`);
  }
});

const LOOK = `(function () {
  var vp = window.VelmorParams, out = { cut: {} };
  ['filterType', 'lfoWaveform', 'tempoSync', 'quality', 'otaModel'].forEach(function (m) {
    vp.openSelectModal(m + '-modal');
    var lr = document.querySelector('#' + m + '-modal .select-modal-options').getBoundingClientRect();
    out.cut[m] = [].filter.call(document.querySelectorAll('#' + m + '-modal .select-modal-option'), function (o) {
      var r = o.getBoundingClientRect();
      return r.top < lr.top - 0.5 || r.bottom > lr.bottom + 0.5 || r.bottom > innerHeight;
    }).map(function (o) { return o.dataset.value; });
    vp.closeSelectModal();
  });
  vp.updateFromNative({ range: 99999, tempoSync: 5, mode: 0 });
  out.readouts = ['range', 'speed'].map(function (id) { return document.getElementById('readout-' + id).textContent; });
  return JSON.stringify(out);
})();`;

test('WebKitGTK look: every list option shows at 1100 x 510; out-of-range values read clamped', { skip: !webkitAvailable && 'WebKitGTK Python bindings or Xvfb not installed' }, async () => {
  const out = (await runInWebKit(LOOK)).pop();
  assert.deepEqual(out.cut, { filterType: [], lfoWaveform: [], tempoSync: [], quality: [], otaModel: [] });
  assert.deepEqual(out.readouts, ['3.00 kHz', '1/4']);
});
