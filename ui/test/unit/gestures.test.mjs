import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createGestures, sameValue } from '../../src/gestures.js';
import { createHistory } from '../../src/history.js';
import { wheelNotches } from '../../src/knob.js';
import { resetClickHint, nextRow } from '../../src/context-menu.js';

function recorder(known = { mix: 50, range: 500 }) {
  const sent = [];
  const edits = [];
  const g = createGestures({ emit: (name, p) => sent.push(`${name} ${p.paramId}${p.value !== undefined ? ' ' + p.value : ''}`), known, onEdit: (...a) => edits.push(a) });
  return { g, sent, edits };
}

test('gestures: sources on one parameter share one host gesture', () => {
  const { g, sent, edits } = recorder();
  g.hold('mix'); // wheel burst
  g.send('mix', 55);
  g.hold('mix'); // arrow key during the burst
  g.send('mix', 60);
  g.release('mix');
  g.send('mix', 65);
  g.release('mix');
  assert.deepEqual(sent, ['beginGesture mix', 'setParameter mix 55', 'setParameter mix 60', 'setParameter mix 65', 'endGesture mix']);
  assert.deepEqual(edits, [['mix', 50, 65]]);
  g.release('mix'); // an extra release is harmless
  assert.equal(sent.length, 5);
});

test('gestures: nothing goes out for a value the host already has, and no gesture around it', () => {
  const { g, sent, edits } = recorder();
  g.hold('mix');
  g.send('mix', 50);
  g.release('mix');
  g.hold('range');
  for (let i = 0; i < 5; i++) g.send('range', 3000); // a drag held past the top
  g.release('range');
  assert.deepEqual(sent, ['beginGesture range', 'setParameter range 3000', 'endGesture range']);
  g.heard('range', 800); // the host moved it since
  g.send('range', 3000);
  assert.deepEqual(sent.slice(3), ['setParameter range 3000']);
  assert.deepEqual(edits, [['range', 500, 3000], ['range', 800, 3000]]);
  assert.ok(sameValue(37.3, 37.300000002347375) && !sameValue(37.3, 37.31) && !sameValue(0, 1e-6));
});

test('history: undo and redo walk the steps; a new edit drops the redo side', () => {
  const h = createHistory(3);
  for (let i = 1; i <= 4; i++) h.record([{ paramId: 'mix', before: i - 1, after: i }]);
  assert.deepEqual(h.size, { undo: 3, redo: 0 });
  assert.equal(h.takeUndo()[0].after, 4);
  assert.equal(h.takeUndo()[0].after, 3);
  assert.equal(h.takeRedo()[0].after, 3);
  h.record([{ paramId: 'range', before: 1, after: 2 }]);
  assert.equal(h.takeRedo(), null);
  h.record([]);
  assert.deepEqual(h.size, { undo: 3, redo: 0 });
});

test('wheel: a notch is one step whatever its size; small deltas count in proportion; Shift reads the larger axis', () => {
  const cases = [
    [{ deltaY: 100 }, -1], [{ deltaY: -44 }, 1], [{ deltaY: -4 }, 0.1], [{ deltaY: 10 }, -0.25], [{ deltaY: 0 }, 0],
    [{ deltaY: 1, deltaMode: 1 }, -1], [{ deltaX: 44, deltaY: 0, shiftKey: true }, -1], [{ deltaX: -4.4, shiftKey: true }, 0.11],
    [{ deltaX: 44, deltaY: 0 }, 0], [{ deltaX: 100, deltaY: -2, shiftKey: true }, -1],
  ];
  for (const [e, expect] of cases) assert.ok(Math.abs(wheelNotches(e) - expect) < 1e-9, `${JSON.stringify(e)} -> ${wheelNotches(e)}`);
});

test('context menu: the reset hint by platform; arrow keys walk the rows', () => {
  assert.equal(resetClickHint({ platform: 'MacIntel' }), '\u2318 Click');
  assert.equal(resetClickHint({ platform: 'Linux x86_64' }), 'Ctrl+Click');
  assert.equal(resetClickHint({ platform: 'Win32' }), 'Ctrl+Click');
  assert.equal(resetClickHint(undefined), 'Ctrl+Click');
  const rows = ['a', 'b', 'c', 'd'];
  const cases = [[-1, 'ArrowDown', 0], [-1, 'ArrowUp', 3], [3, 'ArrowDown', 0], [0, 'ArrowUp', 3], [1, 'End', 3], [2, 'Home', 0]];
  for (const [at, key, to] of cases) assert.equal(nextRow(rows, at, key), to, `${key} from ${at}`);
});
