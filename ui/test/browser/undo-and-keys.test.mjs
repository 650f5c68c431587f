// Undo and redo of the user's own edits, and a keyboard route to what the pointer does.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents, centreOf, feed, brief, settle, KNOB } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => { session = await startSession(); page = await session.open(); });
after(async () => { if (session) await session.close(); });

const value = (id) => page.evaluate((k) => window.VelmorParams.values[k], id);
const sent = (events) => events.filter((e) => e.name === 'setParameter').map((e) => [e.paramId, e.value]);

test('undo and redo: a drag, a typed entry and a dialog commit are one step each, sent back in one gesture', async () => {
  await feed(page, { range: 500, filterType: 0, depth: 2 });
  const r = await centreOf(page, KNOB('range'));
  await page.mouse.move(r.x, r.y);
  await page.mouse.down();
  await page.mouse.move(r.x, r.y - 40, { steps: 8 });
  await page.mouse.up();
  const dragged = await value('range');
  await page.dblclick(KNOB('depth'));
  await page.waitForFunction(() => document.activeElement.id === 'valueInputField');
  await page.fill('#valueInputField', '3');
  await page.keyboard.press('Enter');
  await page.click('#filterTypeBtn');
  await settle(page);
  await page.click('#filterType-modal .select-modal-option[data-value="2"]');
  await page.waitForFunction(() => !window.VelmorParams._openSelectModalId);
  await page.evaluate(() => document.activeElement.blur());
  await takeEvents(page);

  const steps = [['Control+z', 'filterType', 0], ['Control+z', 'depth', 2], ['Control+z', 'range', 500], ['Control+Shift+z', 'range', dragged], ['Control+y', 'depth', 3]];
  for (const [key, id, expect] of steps) {
    await page.keyboard.press(key);
    const events = await takeEvents(page);
    assert.deepEqual(brief(events), [`begin ${id}`, `set ${id}`, `end ${id}`], key);
    assert.deepEqual(sent(events), [[id, expect]], key);
    assert.equal(await value(id), expect, key);
  }
  assert.equal(await page.textContent('#filterTypeLabel'), 'LP');
  await page.keyboard.press('Control+Shift+z');
  await takeEvents(page);
  await page.keyboard.press('Control+Shift+z'); // nothing left to redo
  assert.deepEqual(await takeEvents(page), []);
});

test('undo: a preset load is one step, every parameter it changed goes back', async () => {
  await feed(page, { range: 500, depth: 2, mix: 50 });
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'next' }]);
  await feed(page, { range: 1500, depth: 3 }); // the processor's values arrive over two ticks
  await feed(page, { mix: 70 });
  await page.keyboard.press('Control+z');
  const events = await takeEvents(page);
  assert.deepEqual(sent(events).sort(), [['depth', 2], ['mix', 50], ['range', 500]]);
  assert.equal(brief(events).filter((n) => n.startsWith('begin')).length, 3);
  assert.equal(brief(events).filter((n) => n.startsWith('end')).length, 3);
});

test('keys: Enter on a focused knob opens typed entry; the menu key and Shift+F10 open the menu, arrows move in it', async () => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.url });
  await feed(page, { range: 1200, resonance: 0.707 });
  await page.focus(KNOB('range'));
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement.id === 'valueInputField');
  assert.equal(await page.inputValue('#valueInputField'), '1.20');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !window.VelmorParams.isValueEntryOpen());

  await page.focus(KNOB('resonance'));
  await page.keyboard.press('Shift+F10');
  const focusedRow = () => page.evaluate(() => (document.activeElement.closest('#contextMenu') ? document.activeElement.textContent : null));
  assert.equal(await page.getAttribute('#contextMenu', 'aria-hidden'), 'false');
  assert.equal(await focusedRow(), 'Reset to DefaultCtrl+Click');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedRow(), 'Copy Value');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  assert.equal(await focusedRow(), 'What is this?');
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'Q 0.707');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.param), 'resonance', 'focus returns to the knob');
  assert.deepEqual(await takeEvents(page), [], 'the menu keys moved nothing');

  await page.focus('#filterTypeBtn');
  await page.keyboard.press('ContextMenu');
  assert.equal(await page.getAttribute('#contextMenu', 'aria-hidden'), 'false');
  await page.keyboard.press('Escape');
  assert.equal(await page.getAttribute('#contextMenu', 'aria-hidden'), 'true');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'filterTypeBtn');
  assert.equal(await page.evaluate(() => window.VelmorParams._openSelectModalId), null);
});
