// The same page in WebKitGTK, the engine of the Linux editor: start-up, layout and the
// bridge events of a drag, a dialog commit and a typed entry. Skipped where WebKitGTK's
// Python bindings or Xvfb are missing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { webkitAvailable, runInWebKit } from '../../tools/webkit-run.mjs';

const SCENARIO = `(function () {
  var vp = window.VelmorParams, out = { misses: '__MISSES__', errors: window.__errors.slice() };
  var take = function () { return window.__events.splice(0).map(function (e) { return e[0] + ' ' + (e[1].paramId || e[1].action || '') + (e[1].value !== undefined ? ' ' + e[1].value : ''); }); };
  out.startup = take();
  var bad = [];
  document.querySelectorAll('.plugin-container *').forEach(function (el) {
    var r = el.getBoundingClientRect();
    if ((r.width || r.height) && !el.closest('.value-input-modal') && (r.right > 1100.5 || r.bottom > 510.5 || r.left < -0.5 || r.top < -0.5)) bad.push(el.className);
  });
  out.overflow = bad;
  out.view = [innerWidth, innerHeight];
  vp.updateFromNative({ range: 500, mix: 50, cabinetRate: 6.8 });
  var knob = document.querySelector('.knob[data-param="mix"]'), r = knob.getBoundingClientRect();
  var pe = function (type, dy) { knob.dispatchEvent(new PointerEvent(type, { pointerId: 1, pointerType: 'mouse', isPrimary: true, button: 0, buttons: 1, clientX: r.x + 27, clientY: r.y + 27 - dy, bubbles: true, cancelable: true })); };
  pe('pointerdown', 0); pe('pointermove', 20); pe('pointermove', 40); pe('pointerup', 40);
  out.drag = take();
  vp.updateFromNative({ range: 1200 });
  out.readout = document.getElementById('readout-range').textContent;
  document.getElementById('filterTypeBtn').click();
  document.querySelector('#filterType-modal .select-modal-option[data-value="2"]').click();
  out.select = take();
  vp.openKnobEntry('range');
  var field = document.getElementById('valueInputField');
  out.prefill = field.value;
  field.value = '2.5';
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
  out.entry = take();
  out.errors = out.errors.concat(window.__errors);
  return JSON.stringify(out);
})();`;

test('WebKitGTK: the page starts, fits and sends the same events', { skip: !webkitAvailable && 'WebKitGTK Python bindings or Xvfb not installed' }, async () => {
  {
    const out = (await runInWebKit(SCENARIO)).pop();
    assert.equal(out.probeError, undefined);
    assert.deepEqual(out.errors, []);
    assert.equal(out.misses, '');
    assert.deepEqual(out.startup, ['uiReady ']);
    assert.deepEqual(out.overflow, []);
    assert.deepEqual(out.view, [1100, 510]);
    assert.deepEqual(out.drag, ['beginGesture mix', 'setParameter mix 60', 'setParameter mix 70', 'endGesture mix']);
    assert.equal(out.readout, '1.20 kHz');
    assert.deepEqual(out.select, ['beginGesture filterType', 'setParameter filterType 2', 'endGesture filterType']);
    assert.equal(out.prefill, '1.20');
    assert.deepEqual(out.entry, ['beginGesture range', 'setParameter range 2500', 'endGesture range']);
  }
});
