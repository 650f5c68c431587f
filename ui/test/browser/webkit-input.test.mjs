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

const KEYS = `(function () {
  var vp = window.VelmorParams;
  vp.updateFromNative({ range: 500, bypass: 0 });
  window.__events.length = 0;
  var c = function (sel) { var r = document.querySelector(sel).getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; };
  var seen = {};
  document.addEventListener('keydown', function (e) {
    if (e.key === 'F13') seen.afterUndo = vp.values.range;
    if (e.key === 'F14') seen.entryOpen = vp.isValueEntryOpen();
    if (e.key === 'F15') seen.menuFocus = document.activeElement.closest('#contextMenu') ? document.activeElement.textContent : null;
    if (e.key === 'F16') seen.focusBack = document.activeElement.dataset.param || null;
  }, true);
  window.__probeAfter = function () {
    return JSON.stringify({ seen: seen, events: window.__events, range: vp.values.range, modal: vp._openSelectModalId, errors: window.__errors });
  };
  return JSON.stringify({ input: [
    { click: c('.knob[data-param="range"]') }, { wait: 100 }, { key: 'Up' }, { wait: 100 },
    { key: 'z', mods: ['control'] }, { wait: 200 }, { key: 'F13' }, { key: 'z', mods: ['control', 'shift'] }, { wait: 200 },
    { key: 'Return' }, { wait: 300 }, { key: 'F14' }, { key: 'Escape' }, { wait: 200 },
    { key: 'F10', mods: ['shift'] }, { wait: 200 }, { key: 'Down' }, { wait: 100 }, { key: 'F15' }, { key: 'Escape' }, { wait: 200 }, { key: 'F16' },
    { click: c('#bypassBtn') }, { wait: 100 }, { key: 'Tab' }, { wait: 100 }, { key: 'space' }, { wait: 800 },
  ] });
})();`;

test('WebKitGTK keys: undo and redo, Enter opens entry, Shift+F10 opens the menu, Space clicks the focused chip', { skip: !webkitAvailable && 'WebKitGTK Python bindings or Xvfb not installed' }, async () => {
  const out = (await runInWebKit(KEYS)).pop();
  assert.equal(out.probeError, undefined);
  assert.deepEqual(out.errors, []);
  const range = out.events.filter((e) => e[0] === 'setParameter' && e[1].paramId === 'range').map((e) => +e[1].value.toFixed(2));
  assert.equal(range.length, 3, range.join());
  assert.deepEqual([range[1], range[2]], [500, range[0]], 'undo sends 500 back, redo the edit again');
  assert.equal(out.seen.afterUndo, 500);
  assert.equal(out.seen.entryOpen, true);
  assert.equal(out.seen.menuFocus, 'Copy Value');
  assert.equal(out.seen.focusBack, 'range');
  assert.equal(out.modal, 'filterType-modal', 'Space on the focused Type chip opens its dialog');
  assert.deepEqual(out.events.filter((e) => e[1].paramId === 'bypass').map((e) => e[0]), ['beginGesture', 'setParameter', 'endGesture'], 'power toggled by its click only');
});

const DIMMED = `(function () {
  var vp = window.VelmorParams;
  vp.updateFromNative({ mode: 0, mix: 50, sensitivity: 6, attack: 1.5 });
  window.__events.length = 0;
  var centre = function (sel) { var r = document.querySelector(sel).getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; };
  var sense = centre('.knob[data-param="sensitivity"]'), attack = centre('.knob[data-param="attack"]');
  var marks = [];
  window.__mark = function (label) { marks.push([label, window.__events.splice(0)]); };
  window.__probeAfter = function () { return JSON.stringify({ marks: marks, rest: window.__events.splice(0), errors: window.__errors }); };
  return JSON.stringify({ input: [
    { click: sense }, { key: 'Up' }, { scroll: attack.concat(['up']) }, { wait: 250 },
    { click: centre('.knob[data-param="resonance"]') }, { key: 'Tab' }, { key: 'Tab' }, { key: 'Up' }, { wait: 250 }, { key: 'F13' },
    { click: centre('.mode-btn[data-mode="2"]') }, { wait: 300 },
    { click: sense }, { key: 'Up' }, { scroll: attack.concat(['up']) }, { wait: 400 }, { key: 'F14' },
  ] });
})();`;

test('WebKitGTK input: the dimmed Envelope column takes no click, key, wheel or Tab stop until Envelope mode', { skip: !webkitAvailable && 'WebKitGTK Python bindings or Xvfb not installed' }, async () => {
  const out = (await runInWebKit(`${MARKER}\n${DIMMED}`)).pop();
  assert.equal(out.probeError, undefined);
  assert.deepEqual(out.errors, []);
  const [filterMode, envelopeMode] = out.marks.map(([, ev]) => new Set(sets(ev).map(([id]) => id)));
  // In Filter mode the keys after two Tabs from Resonance land past the column, on Mix.
  assert.deepEqual([...filterMode].sort(), ['mix'], [...filterMode].join());
  assert.deepEqual([...envelopeMode].sort(), ['attack', 'mode', 'sensitivity'], [...envelopeMode].join());
});
