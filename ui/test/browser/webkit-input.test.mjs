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
    return JSON.stringify({ marks: marks, errors: window.__errors, values: { mix: vp.values.mix, range: vp.values.range, bypass: vp.values.bypass }, open: vp._openSelectModalId });
  };
  var mark = function (label) { return { js: label }; };
  return JSON.stringify({ input: [
    { scroll: mix.concat(['down']), mods: ['shift'] }, { wait: 250 }, { key: 'F13' },
    { scroll: mix.concat(['up']), mods: ['shift', 'control'] }, { wait: 250 }, { key: 'F14' },
    { smooth: mix.concat([0, 0.1]) }, { smooth: mix.concat([0, 0.1]) }, { wait: 250 }, { key: 'F15' },
    { click: range }, { key: 'Left' }, { key: 'F16' },
    { click: centre('#bypassBtn') }, { key: 'Right' }, { key: 'F17' },
  ] });
})();`;

// Function keys the panel does not use mark the end of each act in the event log.
const MARKER = `document.addEventListener('keydown', function (e) { if (/^F1[3-7]$/.test(e.key)) window.__mark(e.key); }, true);`;

const sets = (events) => events.filter((e) => e[0] === 'setParameter').map((e) => [e[1].paramId, +e[1].value.toFixed(4)]);
const names = (events) => events.map((e) => `${e[0]} ${e[1].paramId || e[1].action || ''}`.trim());

test('WebKitGTK input: Shift+wheel fine-tunes, touchpad deltas move in proportion, keys after a click stay with the control', { skip: !webkitAvailable && 'WebKitGTK Python bindings or Xvfb not installed' }, async () => {
  const lines = await runInWebKit(`${MARKER}\n${SCENARIO}`);
  const out = lines.pop();
  assert.equal(out.probeError, undefined);
  assert.deepEqual(out.errors, []);
  const byMark = Object.fromEntries(out.marks);
  // WebKitGTK turns Shift+wheel into a horizontal scroll; it still moves the knob one fine step.
  assert.deepEqual(sets(byMark.F13), [['mix', 49]]);
  assert.deepEqual(names(byMark.F13), ['beginGesture mix', 'setParameter mix', 'endGesture mix']);
  assert.deepEqual(sets(byMark.F14), [['mix', 49.1]]);
  // Two small smooth-scroll deltas (a touchpad) move a fraction of a notch each, not a whole one.
  const swipe = [49.1, ...sets(byMark.F15).map(([, v]) => v)];
  const steps = swipe.slice(1).map((v, i) => +(swipe[i] - v).toFixed(4));
  assert.equal(steps.length, 2, swipe.join());
  assert.ok(steps.every((d) => d > 0 && d < 2.5) && steps[0] === steps[1], `steps ${steps}`);
  // A click focuses the knob, so ArrowLeft turns it and loads no preset.
  assert.deepEqual(names(byMark.F16), ['beginGesture range', 'setParameter range', 'endGesture range']);
  assert.ok(out.values.range < 500, `range ${out.values.range}`);
  // After clicking power, ArrowRight does not replace the sound either.
  assert.deepEqual(names(byMark.F17), ['beginGesture bypass', 'setParameter bypass', 'endGesture bypass']);
});
