import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents, feed, brief, settle } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => { session = await startSession(); page = await session.open(); });
after(async () => { if (session) await session.close(); });

const openId = () => page.evaluate(() => window.VelmorParams._openSelectModalId);
const isHidden = (id) => page.$eval(`#${id}`, (m) => m.classList.contains('hidden'));
const focusedOption = () => page.evaluate(() => {
  const a = document.activeElement;
  return a.classList.contains('select-modal-option') ? a.querySelector('.select-modal-name-text').textContent : a.id || a.className;
});
async function closeAll() {
  await page.evaluate(() => window.VelmorParams.closeSelectModal());
  await page.waitForTimeout(20);
  await takeEvents(page);
}

test('list dialogs: each chip opens its dialog with the current option selected and focused', async () => {
  const cases = [
    ['filterTypeBtn', 'filterType-modal', { filterType: 3 }, 'NOTCH', 5],
    ['lfoWaveformBtn', 'lfoWaveform-modal', { lfoWaveform: 1 }, 'SIN', 5],
    ['tempoSyncBtn', 'tempoSync-modal', { tempoSync: 7 }, '1/16', 8],
    ['qualityBtn', 'quality-modal', { quality: 2 }, 'Standard', 4],
    ['otaBtn', 'otaModel-modal', { otaModel: 1 }, 'Smooth', 2],
  ];
  for (const [chip, modal, values, code, count] of cases) {
    await feed(page, { mode: 0, ...values });
    await page.click(`#${chip}`);
    await page.waitForFunction((m) => document.activeElement.closest(`#${m}`), modal);
    assert.equal(await openId(), modal);
    assert.equal(await focusedOption(), code, modal);
    const marks = await page.$$eval(`#${modal} .select-modal-option`, (os) => os.map((o) => `${o.getAttribute('role')}:${o.getAttribute('aria-selected')}:${o.tabIndex}`));
    assert.equal(marks.length, count);
    assert.equal(marks.filter((m) => m === 'option:true:0').length, 1, modal);
    assert.equal(await page.$eval(`#${modal} .select-modal-options`, (l) => [l.getAttribute('role'), l.getAttribute('aria-labelledby')].join()), `listbox,${modal}-title`);
    await page.keyboard.press('Escape');
    assert.equal(await isHidden(modal), true, `Escape closes ${modal}`);
    await page.waitForFunction((c) => document.activeElement.id === c, chip);
  }
  await takeEvents(page);
});

test('list dialogs: keys move the focus without committing; Enter and Space commit once and close after 130 ms', async () => {
  await feed(page, { tempoSync: 7, bypass: 0, filterType: 0 });
  await page.click('#tempoSyncBtn');
  await page.waitForFunction(() => document.activeElement.classList.contains('select-modal-option'));
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedOption(), 'FREE');
  await page.keyboard.press('ArrowUp');
  assert.equal(await focusedOption(), '1/16');
  await page.keyboard.press('Home');
  assert.equal(await focusedOption(), 'FREE');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await takeEvents(page), [], 'moving commits nothing');
  // The closing delay is timed inside the page, from the commit to the dialog hiding.
  const closing = await page.evaluate(() => new Promise((resolve) => {
    const modal = document.getElementById('tempoSync-modal');
    const t0 = performance.now();
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    const shownAfterCommit = !modal.classList.contains('hidden');
    new MutationObserver((_, obs) => {
      if (!modal.classList.contains('hidden')) return;
      obs.disconnect();
      resolve({ shownAfterCommit, ms: performance.now() - t0 });
    }).observe(modal, { attributes: true, attributeFilter: ['class'] });
  }));
  assert.equal(closing.shownAfterCommit, true, 'the new selection shows before the dialog goes');
  assert.ok(closing.ms >= 125, `closed after ${closing.ms} ms`);
  let events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin tempoSync', 'set tempoSync', 'end tempoSync']);
  assert.equal(events[1].value, 0);
  assert.equal(await page.textContent('#syncLabel'), 'Free');

  await page.click('#filterTypeBtn');
  await page.waitForFunction(() => document.activeElement.classList.contains('select-modal-option'));
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press(' ');
  events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin filterType', 'set filterType', 'end filterType'], 'Space commits only, power untouched');
  assert.equal(events[1].value, 1);
  await page.waitForTimeout(200);
});

test('list dialogs: reopening within the closing delay keeps it open; backdrop closes, the box does not', async () => {
  await page.click('#qualityBtn');
  await page.waitForFunction(() => document.activeElement.classList.contains('select-modal-option'));
  await page.click('#quality-modal .select-modal-option[data-value="3"]');
  await page.evaluate(() => window.VelmorParams.openSelectModal('quality-modal'));
  await page.waitForTimeout(250);
  assert.equal(await openId(), 'quality-modal');
  assert.equal(await isHidden('quality-modal'), false);
  assert.equal(await page.textContent('#qualityLabel'), 'High');
  await settle(page);
  const box = await page.locator('#quality-modal .select-modal-dialog').boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height - 6); // inside the box, below the options
  await page.mouse.click(box.x + box.width / 2, box.y + 8);
  assert.equal(await isHidden('quality-modal'), false);
  await page.mouse.click(20, 20);
  assert.equal(await isHidden('quality-modal'), true);
  const events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin quality', 'set quality', 'end quality']);
  await page.click('#otaBtn');
  await page.click('#otaModel-modal .select-modal-close');
  assert.equal(await isHidden('otaModel-modal'), true);
});

test('list dialogs: the arrows never load a preset under an open dialog; Wave and Sync stay shut in Envelope mode', async () => {
  await page.click('#filterTypeBtn');
  await page.waitForFunction(() => document.activeElement.classList.contains('select-modal-option'));
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual(await takeEvents(page), []);
  await closeAll();
  await feed(page, { mode: 2 });
  await page.click('#lfoWaveformBtn', { force: true });
  assert.equal(await openId(), null);
  await page.click('#tempoSyncBtn', { force: true });
  assert.equal(await openId(), null);
  await feed(page, { mode: 0 });
});

test('cabinet dialog: cards, radios and sub-strip states follow the cache and commit one gesture each', async () => {
  await feed(page, { cabinet: 0, cabinet2mic: 0 });
  await page.click('#cabinetBtn');
  const state = () => page.evaluate(() => ({
    direct: document.getElementById('cabinetCardDirect').getAttribute('aria-pressed'),
    rotating: document.getElementById('cabinetCardRotating').getAttribute('aria-pressed'),
    strip: document.getElementById('cabinetSubstrip').classList.contains('disabled'),
    modes: [...document.querySelectorAll('[data-cabinet-mode]')].map((r) => r.getAttribute('aria-checked') + r.tabIndex),
    mics: [...document.querySelectorAll('[data-cabinet-mic]')].map((r) => r.getAttribute('aria-checked') + r.tabIndex),
    monoRows: ['cabinetMicSpacingRow', 'cabinetMicAngleRow'].map((id) => document.getElementById(id).classList.contains('row-disabled-mono')),
    stripOpacity: getComputedStyle(document.getElementById('cabinetSubstrip')).pointerEvents,
    focus: document.activeElement.dataset.cabinetMode || document.activeElement.id,
    chip: document.getElementById('cabinetLabel').textContent,
  }));
  let s = await state();
  assert.deepEqual([s.direct, s.rotating, s.strip, s.stripOpacity, s.modes, s.monoRows], ['true', 'false', true, 'none', ['false-1', 'false-1'], [true, true]]);

  await page.click('#cabinetCardRotating');
  await page.waitForFunction(() => document.activeElement.dataset.cabinetMode === '1');
  s = await state();
  assert.deepEqual([s.rotating, s.strip, s.modes, s.chip], ['true', false, ['true0', 'false-1'], 'Rot.S']);
  let events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin cabinet', 'set cabinet', 'end cabinet']);
  assert.equal(events[1].value, 1);

  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight'); // wraps from Full to Subtle
  events = await takeEvents(page);
  assert.deepEqual(events.filter((e) => e.name === 'setParameter').map((e) => e.value), [2, 1]);
  assert.equal(brief(events).length, 6);

  await page.click('[data-cabinet-mic="1"]');
  events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin cabinet2mic', 'set cabinet2mic', 'end cabinet2mic']);
  s = await state();
  assert.deepEqual([s.mics, s.monoRows], [['false-1', 'true0'], [false, false]]);

  await feed(page, { cabinet: 0 }); // the processor moves it while the dialog is open
  s = await state();
  assert.deepEqual([s.direct, s.strip, s.chip], ['true', true, 'Direct']);
  await page.keyboard.press('Escape');
  assert.equal(await isHidden('cabinet-modal'), true);
});

test('cabinet sliders: skewed rate, gesture per drag or key run, no thumb jump while held', async () => {
  await feed(page, { cabinet: 1, cabinet2mic: 1, cabinetRate: 6.8, cabinetMicSpacing: 180 });
  await page.click('#cabinetBtn');
  await settle(page);
  const ratePos = await page.$eval('#cabinetRateSlider', (s) => Number(s.value));
  assert.ok(Math.abs(ratePos - 0.86) < 0.01, `6.8 Hz sits near 0.86: ${ratePos}`);
  assert.equal(await page.textContent('#cabinetRateValue'), '6.80 Hz');

  await page.focus('#cabinetMicSpacingSlider');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  let events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin cabinetMicSpacing', 'set cabinetMicSpacing', 'end cabinetMicSpacing', 'begin cabinetMicSpacing', 'set cabinetMicSpacing', 'end cabinetMicSpacing']);
  assert.ok(Math.abs(events[4].value - 179.8) < 1e-9);
  assert.equal(await page.textContent('#cabinetMicSpacingValue'), '179.8\u00b0');

  const box = await page.locator('#cabinetMicSpacingSlider').boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width * 0.5, y);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.3, y, { steps: 3 });
  const held = await page.$eval('#cabinetMicSpacingSlider', (s) => s.value);
  await page.evaluate(() => window.VelmorParams.updateFromNative({ cabinetMicSpacing: 150 }));
  assert.equal(await page.$eval('#cabinetMicSpacingSlider', (s) => s.value), held, 'thumb stays under the hand');
  await page.mouse.up();
  events = await takeEvents(page);
  const names = brief(events);
  assert.equal(names.filter((n) => n === 'begin cabinetMicSpacing').length, 1);
  assert.equal(names.filter((n) => n === 'end cabinetMicSpacing').length, 1);
  await feed(page, { cabinetMicSpacing: 150 });
  assert.equal(await page.$eval('#cabinetMicSpacingSlider', (s) => s.value), '150', 'follows the processor once released');

  const rate = await page.locator('#cabinetRateSlider').boundingBox();
  await page.mouse.dblclick(rate.x + rate.width * 0.86, rate.y + rate.height / 2);
  await page.waitForFunction(() => document.getElementById('valueInputLabel').textContent === 'Cabinet Rate');
  assert.equal(await page.textContent('#valueInputHint'), 'Range  0.1 Hz  \u2013  10 Hz');
  await page.fill('#valueInputField', '12');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#valueInputField'), '10.0');
  await page.waitForFunction(() => !document.getElementById('valueInputModal').classList.contains('open'));
  events = await takeEvents(page);
  assert.deepEqual(brief(events).slice(-3), ['begin cabinetRate', 'set cabinetRate', 'end cabinetRate']);
  assert.equal(events.at(-2).value, 10);
  assert.equal(await page.textContent('#cabinetRateValue'), '10.0 Hz');
  await closeAll();
});

test('focus trap: Tab wraps inside an open dialog; Escape closes only the topmost layer', async () => {
  await feed(page, { filterType: 0, cabinet: 1, cabinet2mic: 1 });
  await page.click('#filterTypeBtn');
  await page.waitForFunction(() => document.activeElement.classList.contains('select-modal-option'));
  const where = () => page.evaluate(() => {
    const a = document.activeElement;
    return a.closest('#filterType-modal') ? (a.className.split(' ')[0]) : `outside:${a.id || a.tagName}`;
  });
  // Focusable in order: close button, the subtitle's wiki link, the selected option.
  await page.keyboard.press('Tab');
  assert.equal(await where(), 'select-modal-close', 'Tab on the last wraps to the first');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await where(), 'select-modal-option', 'Shift+Tab on the first wraps to the last');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await where(), 'wiki-link');
  await page.keyboard.press('Escape');
  assert.equal(await isHidden('filterType-modal'), true);

  await page.click('#cabinetBtn');
  await settle(page);
  await page.dblclick('#cabinetRateSlider');
  await page.waitForFunction(() => document.activeElement.id === 'valueInputField');
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#valueInputModal', (m) => m.classList.contains('open')), false);
  assert.equal(await isHidden('cabinet-modal'), false, 'the dialog under the entry stays open');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cabinetRateSlider', 'focus returns to the slider');
  await page.keyboard.press('Escape');
  assert.equal(await isHidden('cabinet-modal'), true);
  await takeEvents(page);
});

test('every dialog commit: one gesture with the picked index, chip redrawn', async () => {
  const cases = [
    ['filterTypeBtn', 'filterType-modal .select-modal-option[data-value="4"]', 'filterType', 4, '#filterTypeLabel', 'Peak'],
    ['lfoWaveformBtn', 'lfoWaveform-modal .select-modal-option[data-value="2"]', 'lfoWaveform', 2, '#lfoWaveformLabel', 'Sqr'],
    ['tempoSyncBtn', 'tempoSync-modal .select-modal-option[data-value="6"]', 'tempoSync', 6, '#syncLabel', '1/8'],
    ['qualityBtn', 'quality-modal .select-modal-option[data-value="1"]', 'quality', 1, '#qualityLabel', 'Eco'],
    ['otaBtn', 'otaModel-modal .select-modal-option[data-value="1"]', 'otaModel', 1, '#otaLabel', 'Smooth'],
    ['cabinetBtn', 'cabinetCardRotating', 'cabinet', null, '#cabinetLabel', 'Rot.F'], // already rotating: keeps Full, nothing to send
    ['cabinetBtn', 'cabinetCardDirect', 'cabinet', 0, '#cabinetLabel', 'Direct'],
  ];
  for (const [chip, target, param, value, label, text] of cases) {
    await feed(page, { mode: 0, filterType: 0, lfoWaveform: 0, tempoSync: 0, quality: 2, otaModel: 0, cabinet: 2 });
    await page.click(`#${chip}`);
    await settle(page);
    await page.click(`#${target}`);
    const events = await takeEvents(page);
    if (value === null) assert.deepEqual(brief(events), [], target);
    else {
      assert.deepEqual(brief(events), [`begin ${param}`, `set ${param}`, `end ${param}`], target);
      assert.equal(events[1].value, value, target);
    }
    assert.equal(await page.textContent(label), text, target);
    await closeAll();
  }
});
