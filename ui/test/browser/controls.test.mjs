import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents, feed, brief, centreOf } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => {
  session = await startSession();
  page = await session.open();
});
after(async () => { if (session) await session.close(); });

const MODE_BTN = (m) => `.mode-btn[data-mode="${m}"]`;
const focusedLabel = () => page.evaluate(() => {
  const a = document.activeElement;
  return a.dataset.param ? `${a.dataset.param}${a.dataset.mode !== undefined ? a.dataset.mode : ''}` : a.id || a.tagName;
});

test('mode selector: click and keys commit one gesture each and move focus in panel order', async () => {
  await feed(page, { mode: 0 });
  await page.click(MODE_BTN(2));
  let events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin mode', 'set mode', 'end mode']);
  assert.equal(events[1].value, 2);

  await page.focus(MODE_BTN(0));
  await feed(page, { mode: 0 });
  const steps = [['ArrowRight', 2], ['ArrowDown', 1], ['ArrowRight', 0], ['ArrowLeft', 1], ['ArrowUp', 2], ['Home', 0], ['End', 1]];
  for (const [key, mode] of steps) {
    await page.keyboard.press(key);
    events = await takeEvents(page);
    assert.deepEqual(brief(events), ['begin mode', 'set mode', 'end mode'], `${key}: no preset switch, one gesture`);
    assert.equal(events[1].value, mode, key);
    assert.equal(await focusedLabel(), `mode${mode}`, key);
  }
  const tabStops = await page.$$eval('.mode-btn', (bs) => bs.map((b) => b.tabIndex));
  assert.deepEqual(tabStops, [-1, -1, 0]);
  // Re-picking the current mode changes nothing, so the host hears nothing.
  for (const key of ['Enter', ' ']) {
    await page.keyboard.press(key);
    assert.deepEqual(brief(await takeEvents(page)), [], `${JSON.stringify(key)} on the current mode`);
  }
  for (const key of ['Enter', ' ']) {
    await page.focus(MODE_BTN(2));
    await page.keyboard.press(key);
    assert.deepEqual(brief(await takeEvents(page)), ['begin mode', 'set mode', 'end mode'], `${JSON.stringify(key)} commits only`);
    await feed(page, { mode: 0 });
  }
});

test('power: click, Space and Enter each flip bypass once; Space on a focused knob does nothing', async () => {
  await feed(page, { bypass: 0 });
  await page.click('#bypassBtn');
  let events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin bypass', 'set bypass', 'end bypass']);
  assert.equal(events[1].value, 1);
  assert.equal(await page.getAttribute('#bypassBtn', 'aria-checked'), 'false');

  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press(' ');
  events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin bypass', 'set bypass', 'end bypass']);
  assert.equal(events[1].value, 0);

  await page.focus('#bypassBtn');
  for (const key of [' ', 'Enter']) {
    await page.keyboard.press(key);
    assert.deepEqual(brief(await takeEvents(page)), ['begin bypass', 'set bypass', 'end bypass'], `${JSON.stringify(key)} on the focused button`);
  }

  await page.focus('.knob[data-param="range"]');
  await page.keyboard.press(' ');
  assert.deepEqual(await takeEvents(page), []);
});

test('shortcuts: arrows step presets, Escape unfocuses, Ctrl+S clicks save', async () => {
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'next' }, { name: 'loadPreset', action: 'prev' }]);
  const saved = await page.evaluate(() => {
    let n = 0;
    document.getElementById('savePresetBtn').addEventListener('click', () => n++, { once: true });
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true }));
    return n;
  });
  assert.equal(saved, 1);
  await page.evaluate(() => window.VelmorParams.closeSaveModal()); // the click opened the save dialog
  await page.focus('#filterTypeBtn');
  await page.keyboard.press('Escape');
  assert.equal(await focusedLabel(), 'BODY');
});

test('Tab order: header chips, knobs in rack order with the checked mode, power, footer chips; a locked Speed is skipped', async () => {
  const walk = async () => {
    await page.evaluate(() => document.activeElement.blur());
    const seen = [];
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press('Tab');
      seen.push(await focusedLabel());
    }
    // Tab continues from wherever focus last was; read one full cycle from the first stop.
    const start = seen.indexOf('vexapediaBtn');
    return seen.slice(start, start + 20);
  };
  // Outside Envelope mode the dimmed Envelope column is no stop.
  await feed(page, { mode: 1, tempoSync: 0 });
  const order = ['vexapediaBtn', 'presetSelector', 'savePresetBtn', 'range', 'depth', 'speed', 'resonance', 'mode1', 'mix', 'output', 'bypass', 'filterType', 'lfoWaveform', 'tempoSync', 'quality', 'cabinet', 'otaModel'];
  assert.deepEqual((await walk()).slice(0, order.length), order);
  await feed(page, { mode: 2 });
  const envelope = ['mode2', 'sensitivity', 'attack', 'mix'];
  const inEnvelope = await walk();
  assert.deepEqual(inEnvelope.slice(inEnvelope.indexOf('mode2'), inEnvelope.indexOf('mode2') + 4), envelope);
  await feed(page, { mode: 0, tempoSync: 3 });
  const locked = await walk();
  assert.equal(locked.includes('speed'), false);
  assert.equal(locked[5], 'resonance');
  await feed(page, { mode: 0, tempoSync: 0 });
});

test('context menu: items, placement inside the view, reset and paste as one gesture, nothing on the chassis', async () => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.url });
  await page.mouse.click(316, 300, { button: 'right' }); // bare chassis between two columns
  assert.equal(await page.getAttribute('#contextMenu', 'aria-hidden'), 'true');

  await feed(page, { range: 1200, mix: 50 });
  const p = await centreOf(page, '.knob[data-param="output"]');
  await page.mouse.click(p.x, p.y, { button: 'right' });
  const menu = await page.evaluate(() => {
    const m = document.getElementById('contextMenu');
    const r = m.getBoundingClientRect();
    return { open: m.classList.contains('open'), items: [...m.children].map((c) => c.textContent || '—'), right: r.right, bottom: r.bottom };
  });
  assert.equal(menu.open, true);
  assert.deepEqual(menu.items, ['Reset to DefaultCtrl+Click', 'Copy Value', 'Paste Value', '—', 'What is this?']);
  assert.ok(menu.right <= 1100 - 4 && menu.bottom <= 510 - 4, `kept inside: ${menu.right}, ${menu.bottom}`);
  await page.keyboard.press('Escape');
  assert.equal(await page.getAttribute('#contextMenu', 'aria-hidden'), 'true');

  const r = await centreOf(page, '.knob[data-param="range"]');
  await page.mouse.click(r.x, r.y, { button: 'right' });
  await page.click('text=Copy Value');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '1.20 kHz');
  await feed(page, { range: 500 });
  await page.mouse.click(r.x, r.y, { button: 'right' });
  await page.click('text=Paste Value');
  await page.waitForFunction(() => window.__events.length >= 3);
  let events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin range', 'set range', 'end range']);
  assert.equal(events[1].value, 1200);

  const chip = await centreOf(page, '#filterTypeBtn');
  await feed(page, { filterType: 3 });
  await page.mouse.click(chip.x, chip.y, { button: 'right' });
  await page.click('text=Reset to Default');
  events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin filterType', 'set filterType', 'end filterType']);
  assert.equal(events[1].value, 0);
  assert.equal(await page.textContent('#filterTypeLabel'), 'LP');

  await page.evaluate(() => navigator.clipboard.writeText('bypassed'));
  const power = await centreOf(page, '#bypassBtn');
  await page.mouse.click(power.x, power.y, { button: 'right' });
  await page.click('text=Paste Value');
  await page.waitForFunction(() => window.__events.length >= 3);
  events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin bypass', 'set bypass', 'end bypass']);
  assert.equal(events[1].value, 1);
  await feed(page, { bypass: 0 });
});

test('context menu: a clipboard that is missing or refuses makes Copy and Paste do nothing, silently', async () => {
  const p = await centreOf(page, '.knob[data-param="depth"]');
  for (const stub of ['missing', 'refusing']) {
    await page.evaluate((kind) => {
      const refuse = () => Promise.reject(new DOMException('denied', 'NotAllowedError'));
      Object.defineProperty(navigator, 'clipboard', { configurable: true, value: kind === 'missing' ? undefined : { readText: refuse, writeText: refuse } });
    }, stub);
    for (const item of ['Copy Value', 'Paste Value']) {
      await page.mouse.click(p.x, p.y, { button: 'right' });
      await page.click(`text=${item}`);
      await page.waitForTimeout(50);
    }
  }
  assert.deepEqual(await takeEvents(page), []);
  assert.deepEqual(session.errors, []);
});

test('tooltips: appear after 500 ms above the control with name, value and range', async () => {
  await feed(page, { mode: 0, range: 500 });
  await page.mouse.move(10, 10);
  const tip = () => page.evaluate(() => {
    const t = document.querySelector('.velmor-tooltip');
    const r = t.getBoundingClientRect();
    return { visible: t.classList.contains('visible'), lines: [...t.children].map((c) => c.textContent), bottom: r.bottom, arrow: t.dataset.arrow };
  });
  const sh = await centreOf(page, '.mode-btn[data-mode="1"]');
  // The delay is timed inside the page, from the pointer's arrival to the tooltip showing.
  const shown = page.evaluate(() => new Promise((resolve) => {
    const btn = document.querySelector('.mode-btn[data-mode="1"]');
    const tipEl = document.querySelector('.velmor-tooltip');
    let t0 = 0;
    btn.addEventListener('pointerenter', () => { t0 = performance.now(); }, { once: true });
    new MutationObserver((_, obs) => {
      if (!tipEl.classList.contains('visible')) return;
      obs.disconnect();
      resolve(performance.now() - t0);
    }).observe(tipEl, { attributes: true, attributeFilter: ['class'] });
  }));
  await page.mouse.move(sh.x, sh.y);
  const delay = await shown;
  assert.ok(delay >= 495, `shown after ${delay} ms`);
  const t = await tip();
  assert.deepEqual(t.lines, ['Mode', 'Sample/Hold', '3 modes']);
  const top = (await page.locator('.mode-btn[data-mode="1"]').boundingBox()).y;
  assert.ok(Math.abs(t.bottom - (top - 12)) < 1.5, `12 px above: ${t.bottom} vs ${top}`);
  assert.equal(t.arrow, 'bottom');

  const f = await centreOf(page, '.mode-btn[data-mode="0"]');
  await page.mouse.move(f.x, f.y);
  await page.waitForTimeout(600);
  assert.deepEqual((await tip()).lines, ['Mode', 'Filter (current)', '3 modes']);

  const k = await centreOf(page, '.knob[data-param="range"]');
  await page.mouse.move(k.x, k.y);
  await page.waitForTimeout(600);
  assert.deepEqual((await tip()).lines, ['Range', '500 Hz', '80 Hz \u2013 3.00 kHz']);
  await page.mouse.down();
  await page.mouse.move(k.x, k.y - 40, { steps: 4 });
  const live = (await tip()).lines[1];
  await page.mouse.up();
  assert.equal(live, await page.textContent('#readout-range'), 'value line follows the drag');
  await page.mouse.move(10, 10);
  assert.equal((await tip()).visible, false);
  await takeEvents(page);
});
