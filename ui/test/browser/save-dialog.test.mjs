import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => {
  session = await startSession();
  page = await session.open();
  await page.evaluate(() => {
    const vp = window.VelmorParams;
    vp.setFactoryPresets([{ name: 'Classic Auto-Wah', category: 'Filter' }, { name: 'Funk Wah', category: 'Filter' }]);
    vp.setUserPresets(['Mine', 'Say "Hi" <b>']);
    vp.setCurrentPreset('Classic Auto-Wah');
  });
  await takeEvents(page);
});
after(async () => {
  if (session) {
    assert.deepEqual(session.errors, []);
    await session.close();
  }
});

const state = () => page.evaluate(() => {
  const m = document.getElementById('saveModal');
  const notice = document.getElementById('saveModalNotice');
  return {
    open: m.classList.contains('open'),
    hidden: m.getAttribute('aria-hidden'),
    shown: getComputedStyle(m).display !== 'none',
    focused: document.activeElement.id,
    notice: notice.hidden ? null : notice.textContent,
    button: document.getElementById('modalSave').textContent,
  };
});

async function openSave() {
  await page.click('#savePresetBtn');
  assert.equal((await state()).focused, 'presetNameInput');
}

test('save dialog: static markup, opened by the chip and by Ctrl+S with an empty field', async () => {
  const markup = await page.evaluate(() => {
    const m = document.getElementById('saveModal');
    const input = document.getElementById('presetNameInput');
    return [
      m.className, m.getAttribute('role'), m.getAttribute('aria-modal'), m.getAttribute('aria-labelledby'), m.getAttribute('aria-hidden'),
      document.getElementById('saveModalTitle').textContent, document.getElementById('saveModalClose').getAttribute('aria-label'),
      input.className, input.placeholder, input.maxLength,
      document.getElementById('modalCancel').textContent, document.getElementById('modalSave').textContent,
    ];
  });
  assert.deepEqual(markup, ['modal-overlay save-modal', 'dialog', 'true', 'saveModalTitle', 'true', 'Save Preset', 'Close save dialog', 'modal-input', 'Enter preset name...', 32, 'Cancel', 'Save']);
  assert.equal((await state()).shown, false);

  for (const how of ['Cancel', 'close', 'backdrop', 'Escape in the field', 'Escape on a button']) {
    await openSave();
    await page.keyboard.type('half typed');
    if (how === 'Cancel') await page.click('#modalCancel');
    else if (how === 'close') await page.click('#saveModalClose');
    else if (how === 'backdrop') await page.mouse.click(15, 15);
    else if (how === 'Escape in the field') await page.keyboard.press('Escape');
    else { await page.focus('#modalCancel'); await page.keyboard.press('Escape'); }
    assert.deepEqual(await state(), { open: false, hidden: 'true', shown: false, focused: 'savePresetBtn', notice: null, button: 'Save' }, how);
  }
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Control+s');
  const opened = await state();
  assert.equal(opened.open, true);
  assert.equal(opened.hidden, 'false');
  assert.equal(await page.inputValue('#presetNameInput'), '', 'the field starts empty');
  // Keys in the dialog do not reach the panel behind it.
  await page.focus('#modalCancel');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press(' ');
  await page.keyboard.press('Escape');
  assert.deepEqual(await takeEvents(page), []);
});

test('save dialog: the name is trimmed, empty names keep it open, and the field holds 32 characters', async () => {
  const cases = [
    { typed: '', commit: 'Enter', saved: null },
    { typed: '     ', commit: 'button', saved: null },
    { typed: '  Night Drive  ', commit: 'Enter', saved: 'Night Drive' },
    { typed: 'x'.repeat(40), commit: 'button', saved: 'x'.repeat(32) },
    { typed: `  ${'y'.repeat(31)}zzzz`, commit: 'Enter', saved: 'y'.repeat(30) },
    { typed: 'Funk Wah', commit: 'Enter', saved: 'Funk Wah' },
  ];
  for (const c of cases) {
    await openSave();
    await page.keyboard.type(c.typed);
    if (c.commit === 'Enter') await page.keyboard.press('Enter');
    else await page.click('#modalSave');
    const s = await state();
    const events = await takeEvents(page);
    if (c.saved === null) {
      assert.equal(s.open, true, `${JSON.stringify(c.typed)} keeps the dialog open`);
      assert.equal(s.focused, 'presetNameInput');
      assert.deepEqual(events, []);
      await page.keyboard.press('Escape');
      continue;
    }
    assert.equal(s.open, false, c.typed);
    assert.deepEqual(events, [{ name: 'loadPreset', action: 'saveUser', preset: c.saved }]);
    const chip = await page.evaluate(() => [document.getElementById('presetName').textContent, document.getElementById('presetSelector').getAttribute('aria-label'), window.VelmorParams.currentPresetType]);
    assert.deepEqual(chip, [c.saved, `Preset browser, currently ${c.saved}`, 'user']);
  }
  // Saved names join the user list once, beside a factory namesake.
  assert.deepEqual(await page.evaluate(() => window.VelmorParams.userPresets), ['Mine', 'Say "Hi" <b>', 'Night Drive', 'x'.repeat(32), 'y'.repeat(30), 'Funk Wah']);
});

test('save dialog: a name that is already a user preset is announced, and Save reads Replace', async () => {
  await openSave();
  const steps = [
    ['Min', null, 'Save'],
    ['e', 'Replaces your preset "Mine"', 'Replace'],
    [' ', 'Replaces your preset "Mine"', 'Replace'],
    ['s', null, 'Save'],
  ];
  for (const [key, notice, button] of steps) {
    await page.keyboard.type(key);
    const s = await state();
    assert.deepEqual([s.notice, s.button], [notice, button], JSON.stringify(await page.inputValue('#presetNameInput')));
  }
  await page.fill('#presetNameInput', 'mine');
  assert.equal((await state()).notice, null, 'names match exactly');
  await page.fill('#presetNameInput', 'Classic Auto-Wah');
  assert.equal((await state()).notice, null, 'a factory name alone replaces nothing');
  await page.fill('#presetNameInput', 'Say "Hi" <b>');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('saveModalNotice').textContent, document.querySelectorAll('#saveModal b').length]), ['Replaces your preset "Say "Hi" <b>"', 0]);
  await page.click('#modalSave');
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'saveUser', preset: 'Say "Hi" <b>' }]);
  assert.equal(await page.evaluate(() => window.VelmorParams.userPresets.filter((n) => n === 'Say "Hi" <b>').length), 1, 'replaced in place');

  // The next opening starts clean.
  await openSave();
  assert.deepEqual(await state(), { open: true, hidden: 'false', shown: true, focused: 'presetNameInput', notice: null, button: 'Save' });
  await page.keyboard.press('Escape');
});
