// The panel as a musician uses it: real pointer and keyboard input in Chromium, and
// what reaches the host for each act.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents, centreOf, feed, brief, settle, KNOB, setsOf as sets } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => { session = await startSession(); page = await session.open(); });
after(async () => { if (session) await session.close(); });

const near = (a, b, eps, msg) => assert.ok(Math.abs(a - b) <= eps, `${msg}: ${a} vs ${b}`);
const value = (id) => page.evaluate((k) => window.VelmorParams.values[k], id);
const wheelIdle = () => page.waitForTimeout(180);

async function calm() {
  await page.mouse.up();
  for (const k of ['Shift', 'Control', 'Alt']) await page.keyboard.up(k);
  await page.evaluate(() => {
    const vp = window.VelmorParams;
    if (vp.isValueEntryOpen()) vp._valueInputAbort();
    vp.closeSelectModal();
    vp.closeContextMenu();
  });
  // A closing dialog hands the focus back on the next frame; take it off after that.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.evaluate(() => { if (document.activeElement) document.activeElement.blur(); });
  await feed(page, { range: 500, mix: 50, depth: 2, resonance: 0.707, output: 50, mode: 0, tempoSync: 0, bypass: 0, filterType: 0, quality: 2, cabinet: 0, cabinet2mic: 0, cabinetRate: 6.8 });
  await page.waitForTimeout(150);
  await takeEvents(page);
}

async function typeEntry(id, text) {
  await page.dblclick(KNOB(id));
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'valueInputField');
  await page.fill('#valueInputField', text);
  // Watched from inside the page: on a busy machine the flash may be over before we could look.
  await page.evaluate(() => {
    const field = document.getElementById('valueInputField');
    window.__flashSeen = false;
    window.__flashWatch = new MutationObserver(() => { if (field.classList.contains('value-input-clamped')) window.__flashSeen = true; });
    window.__flashWatch.observe(field, { attributes: true, attributeFilter: ['class'] });
  });
  await page.keyboard.press('Enter');
  const flash = await page.evaluate(() => {
    window.__flashWatch.disconnect();
    return window.__flashSeen || document.getElementById('valueInputField').classList.contains('value-input-clamped');
  });
  await page.waitForFunction(() => !document.getElementById('valueInputModal').classList.contains('open'));
  return flash;
}

test('wheel: Shift+wheel arriving as a horizontal scroll fine-tunes; touchpad deltas move in proportion', async () => {
  await calm();
  const p = await centreOf(page, KNOB('mix'));
  await page.mouse.move(p.x, p.y);
  await page.keyboard.down('Shift');
  await page.mouse.wheel(40, 0); // what WebKitGTK makes of Shift and one notch down
  await page.keyboard.up('Shift');
  await wheelIdle();
  assert.deepEqual(sets(await takeEvents(page), 'mix').map((v) => +v.toFixed(6)), [49]);
  for (let i = 0; i < 10; i++) await page.mouse.wheel(0, -4); // a light touchpad swipe: 40 px in all
  await wheelIdle();
  near(await value('mix'), 54, 1e-6, 'ten 4 px deltas make one notch');
});

test('typed and pasted numbers: a decimal comma is a decimal point; nothing is cut short', async () => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.url });
  await calm();
  for (const [id, text, expect] of [['depth', '2,5', 2.5], ['depth', '0,75', 0.75], ['resonance', '1,25', 1.25]]) {
    await typeEntry(id, text);
    near(await value(id), expect, 1e-9, `${id} "${text}"`);
  }
  await page.evaluate(() => navigator.clipboard.writeText('3,5 oct'));
  const k = await centreOf(page, KNOB('depth'));
  await page.mouse.click(k.x, k.y, { button: 'right' });
  await page.click('text=Paste Value');
  await page.waitForFunction(() => window.VelmorParams.values.depth === 3.5);
  await typeEntry('depth', '1,234.5'); // refused, never read as 1.234
  near(await value('depth'), 3.5, 1e-9, 'an ambiguous number is refused');
  await page.evaluate(() => window.VelmorParams._openCabinetRateInput());
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'valueInputField');
  await page.fill('#valueInputField', '0,75');
  await page.keyboard.press('Enter');
  near(await value('cabinetRate'), 0.75, 1e-9, 'rotor rate "0,75"');
});

test('typed values beyond the shown unit clamp to the nearest end, with the amber flash', async () => {
  const cases = [
    ['range', '3.5', 3000], ['range', '4', 3000], ['range', '1e9', 3000], ['range', '40', 80],
    ['output', '13', 100], ['output', '1e9', 100], ['mix', '2e1', 20],
  ];
  for (const [id, text, expect] of cases) {
    await calm();
    const flashed = await typeEntry(id, text);
    near(await value(id), expect, 1e-9, `${id} "${text}"`);
    assert.equal(flashed, expect !== 20, `${id} "${text}" flashes amber when clamped`);
  }
});

test('cabinet dialog: dimmed controls take no keys, no gestures and no Tab stop', async () => {
  await calm();
  await page.click('#cabinetBtn');
  await settle(page);
  const stops = async () => {
    await page.focus('#cabinet-modal .select-modal-close');
    const seen = [];
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press('Tab');
      seen.push(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent.trim().slice(0, 12)));
    }
    return seen;
  };
  let seen = await stops();
  for (const id of ['cabinetRateSlider', 'cabinetMicSpacingSlider', 'Single', 'Subtle']) assert.equal(seen.includes(id), false, `Direct: ${id} in ${seen}`);
  const focusable = await page.evaluate(() => { const s = document.getElementById('cabinetRateSlider'); s.focus(); return document.activeElement === s; });
  assert.equal(focusable, false);
  await page.keyboard.press('ArrowRight');
  assert.deepEqual((await takeEvents(page)).filter((e) => e.paramId === 'cabinetRate'), []);

  await feed(page, { cabinet: 1, cabinet2mic: 0 });
  seen = await stops();
  assert.equal(seen.includes('cabinetRateSlider'), true, `Rotating: ${seen.join('|')}`);
  assert.equal(seen.includes('cabinetMicSpacingSlider'), false, 'one microphone: Spread is dimmed');
  await page.focus('#cabinetRateSlider');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual(brief(await takeEvents(page)), ['begin cabinetRate', 'set cabinetRate', 'end cabinetRate']);

  // The Wave and Sync chips, dimmed in Envelope mode, leave the Tab order and open no menu.
  await calm();
  await feed(page, { mode: 2 });
  for (const chip of ['#lfoWaveformBtn', '#tempoSyncBtn']) {
    assert.equal(await page.$eval(chip, (b) => [b.tabIndex, b.getAttribute('aria-disabled')].join()), '-1,true', chip);
    const w = await centreOf(page, chip);
    await page.mouse.click(w.x, w.y, { button: 'right' });
    assert.equal(await page.getAttribute('#contextMenu', 'aria-hidden'), 'true', chip);
  }
  await feed(page, { mode: 0 });
  assert.deepEqual(await page.$$eval('#lfoWaveformBtn, #tempoSyncBtn', (bs) => bs.map((b) => b.tabIndex)), [0, 0]);
});

test('the Envelope column, dimmed outside Envelope mode, takes no keys, no pointer and no Tab stop', async () => {
  await calm();
  // Tab on from Depth through the panel, past the scope column and into the Envelope column.
  const knobsReached = async () => {
    await page.focus(KNOB('depth'));
    const seen = [];
    for (let i = 0; i < 24; i++) {
      await page.keyboard.press('Tab');
      seen.push(await page.evaluate(() => document.activeElement.dataset.param || document.activeElement.id));
    }
    return seen;
  };
  // [mode, Sense and Attack reachable]
  for (const [mode, live] of [[0, false], [1, false], [2, true]]) {
    await feed(page, { mode });
    const seen = await knobsReached();
    for (const id of ['sensitivity', 'attack']) assert.equal(seen.includes(id), live, `mode ${mode}: ${id} in ${seen.join('|')}`);
    await takeEvents(page);
    const focused = await page.evaluate((sel) => { const k = document.querySelector(sel); k.focus(); return document.activeElement === k; }, KNOB('sensitivity'));
    assert.equal(focused, live, `mode ${mode}: Sense takes the focus`);
    if (focused) await page.keyboard.press('ArrowUp');
    const c = await centreOf(page, KNOB('attack'));
    await page.mouse.move(c.x, c.y);
    await page.mouse.wheel(0, -100);
    await wheelIdle();
    const touched = (await takeEvents(page)).filter((e) => ['sensitivity', 'attack'].includes(e.paramId)).map((e) => e.paramId);
    assert.deepEqual([...new Set(touched)].sort(), live ? ['attack', 'sensitivity'] : [], `mode ${mode}`);
  }
  await feed(page, { mode: 0 });
});

test('arrow keys never replace the sound: after a knob click or drag, power, a focused card, an open dialog', async () => {
  await calm();
  const r = await centreOf(page, KNOB('range'));
  await page.mouse.click(r.x, r.y);
  await page.keyboard.press('ArrowLeft');
  const events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin range', 'set range', 'end range'], 'the clicked knob takes the key');
  await page.mouse.move(r.x, r.y);
  await page.mouse.down();
  await page.mouse.move(r.x, r.y - 30, { steps: 3 });
  await page.mouse.up();
  await takeEvents(page);
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(brief(await takeEvents(page)), ['begin range', 'set range', 'end range'], 'after a drag too');

  await page.click('#bypassBtn');
  await takeEvents(page);
  for (const key of ['ArrowLeft', 'ArrowRight']) await page.keyboard.press(key);
  assert.deepEqual(await takeEvents(page), [], 'after clicking power');

  await page.click('#cabinetBtn');
  await settle(page);
  await page.focus('#cabinetCardDirect');
  for (const key of ['ArrowLeft', 'ArrowRight']) await page.keyboard.press(key);
  assert.deepEqual(await takeEvents(page), [], 'on a focused cabinet card');
  await calm();
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'next' }], 'with nothing focused, the arrows still step presets');
});

test('Space and Enter activate the focused button; power only toggles with no button focused', async () => {
  await calm();
  await page.focus('#filterTypeBtn');
  await page.keyboard.press(' ');
  await settle(page);
  assert.equal(await page.evaluate(() => window.VelmorParams._openSelectModalId), 'filterType-modal');
  await page.focus('#filterType-modal .select-modal-close');
  await page.keyboard.press(' ');
  assert.equal(await page.evaluate(() => window.VelmorParams._openSelectModalId), null);
  await page.focus('#qualityBtn');
  await page.keyboard.press('Enter');
  await settle(page);
  assert.equal(await page.evaluate(() => window.VelmorParams._openSelectModalId), 'quality-modal');
  assert.deepEqual((await takeEvents(page)).filter((e) => e.paramId === 'bypass'), [], 'power untouched');
});

test('gestures: a wheel with an arrow key, or a wheel during a drag, is one host gesture', async () => {
  await calm();
  const p = await centreOf(page, KNOB('mix'));
  await page.focus(KNOB('mix'));
  await page.mouse.move(p.x, p.y);
  await page.mouse.wheel(0, -100);
  await page.keyboard.press('ArrowUp'); // within the wheel burst's 100 ms
  await wheelIdle();
  const times = await page.evaluate(() => window.__events.map((e) => `${e.name} ${Math.round(e.t)}`));
  let names = brief(await takeEvents(page));
  assert.deepEqual(names, ['begin mix', 'set mix', 'set mix', 'end mix'], times.join(', '));

  await page.mouse.down();
  await page.mouse.move(p.x, p.y - 10);
  await page.mouse.wheel(0, -100);
  await page.mouse.move(p.x, p.y - 20);
  await wheelIdle();
  await page.mouse.move(p.x, p.y - 30);
  await page.mouse.up();
  names = brief(await takeEvents(page));
  assert.deepEqual([names[0], names.at(-1)], ['begin mix', 'end mix']);
  assert.equal(names.filter((n) => n.startsWith('begin')).length, 1, names.join());
  assert.equal(names.filter((n) => n.startsWith('end')).length, 1, names.join());
});

test('edits that change nothing send nothing', async () => {
  await calm();
  await feed(page, { mix: 100 });
  const p = await centreOf(page, KNOB('mix'));
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.move(p.x, p.y - 120, { steps: 12 }); // held past the top
  await page.mouse.up();
  await page.focus(KNOB('mix'));
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('End');
  await page.mouse.wheel(0, -100);
  await wheelIdle();
  assert.deepEqual(await takeEvents(page), [], 'at the maximum');

  await page.keyboard.down('Control');
  const r = await centreOf(page, KNOB('range'));
  await page.mouse.click(r.x, r.y); // Ctrl-click at the default
  await page.keyboard.up('Control');
  await page.click('.mode-btn[data-mode="0"]'); // the current mode
  await page.click('#filterTypeBtn');
  await settle(page);
  await page.click('#filterType-modal .select-modal-option[data-value="0"]'); // the current option
  await page.waitForTimeout(200);
  await page.click('#cabinetBtn');
  await settle(page);
  await page.click('#cabinetCardDirect'); // the current card
  assert.deepEqual(await takeEvents(page), [], 'no gesture around a non-change');

  await calm();
  await feed(page, { mix: 90 });
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.move(p.x, p.y - 120, { steps: 12 });
  await page.mouse.up();
  const events = await takeEvents(page);
  assert.deepEqual(sets(events, 'mix').slice(-1), [100]);
  assert.equal(sets(events, 'mix').filter((v) => v === 100).length, 1, 'the maximum is sent once');
});

test('double-click on the rotor-rate track opens the entry on the rate before the click', async () => {
  await calm();
  await feed(page, { cabinet: 1, cabinetRate: 6.8 });
  await page.click('#cabinetBtn');
  await settle(page);
  const box = await page.locator('#cabinetRateSlider').boundingBox();
  await page.mouse.dblclick(box.x + 8, box.y + box.height / 2); // far from the thumb
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'valueInputField');
  assert.equal(await page.inputValue('#valueInputField'), '6.80');
  await page.keyboard.press('Escape');
  near(await value('cabinetRate'), 6.8, 1e-9, 'Escape leaves the rate from before the click');
  const events = await takeEvents(page);
  assert.equal(sets(events, 'cabinetRate').at(-1) ?? 6.8, 6.8, 'the host ends at that rate too');
});

test('copy then paste on the same control changes nothing; every label the panel shows pastes', async () => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.url });
  const menu = async (selector, item) => {
    const c = await centreOf(page, selector);
    await page.mouse.click(c.x, c.y, { button: 'right' });
    await page.click(`#contextMenu >> text=${item}`);
  };
  for (const [id, v] of [['resonance', 0.707], ['range', 1234.5], ['output', 37.3], ['depth', 1.2345]]) {
    await calm();
    await feed(page, { [id]: v });
    await menu(KNOB(id), 'Copy Value');
    await menu(KNOB(id), 'Paste Value');
    await page.waitForTimeout(100);
    assert.deepEqual(await takeEvents(page), [], `${id} ${v}: ${await page.evaluate(() => navigator.clipboard.readText())}`);
    assert.equal(await value(id), v);
  }
  const labels = [['#tempoSyncBtn', '4 Bars', 'tempoSync', 1], ['#qualityBtn', 'Std', 'quality', 2], ['.mode-btn[data-mode="0"]', 'S/H', 'mode', 1],
    ['#filterTypeBtn', 'Low Pass', 'filterType', 0], ['#cabinetBtn', 'Rot.F', 'cabinet', 2]];
  for (const [selector, text, id, expect] of labels) {
    await calm();
    await feed(page, { quality: 0, filterType: 3 });
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await menu(selector, 'Paste Value');
    await page.waitForFunction(([k, x]) => window.VelmorParams.values[k] === x, [id, expect]);
  }
});

test('a keyboard-opened Cabinet dialog takes the focus', async () => {
  await calm();
  await page.focus('#cabinetBtn');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('cabinet-modal').contains(document.activeElement));
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.getElementById('cabinet-modal').contains(document.activeElement)), true);
});

test('look: every list option visible at 1100 x 510, scope labels legible and clear of the screws, readouts clamped', async () => {
  await calm();
  for (const id of ['filterType', 'lfoWaveform', 'tempoSync', 'quality', 'otaModel']) {
    await page.evaluate((m) => window.VelmorParams.openSelectModal(`${m}-modal`), id);
    await settle(page);
    const cut = await page.evaluate((m) => {
      const list = document.querySelector(`#${m}-modal .select-modal-options`).getBoundingClientRect();
      return [...document.querySelectorAll(`#${m}-modal .select-modal-option`)].filter((o) => {
        const r = o.getBoundingClientRect();
        return r.top < list.top - 0.5 || r.bottom > list.bottom + 0.5 || r.bottom > innerHeight;
      }).map((o) => o.dataset.value);
    }, id);
    assert.deepEqual(cut, [], `${id}: options cut off`);
    await page.evaluate(() => window.VelmorParams.closeSelectModal());
  }
  const scope = await page.evaluate(() => {
    const lum = (c) => { const v = c / 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    const L = ([r, g, b]) => 0.2126 * lum(r) + 0.7152 * lum(g) + 0.0722 * lum(b);
    const screws = [...document.querySelectorAll('.scope-screw')].map((s) => s.getBoundingClientRect());
    const bg = [5, 11, 19]; // the display glass at its lightest
    return [...document.querySelectorAll('.scope-pane-label')].map((l) => {
      const r = l.getBoundingClientRect();
      const [cr, cg, cb, a = 1] = getComputedStyle(l).color.match(/[\d.]+/g).map(Number);
      const fg = [cr, cg, cb].map((c, i) => c * a + bg[i] * (1 - a));
      const ratio = (L(fg) + 0.05) / (L(bg) + 0.05);
      return { text: l.textContent, ratio, overlaps: screws.some((s) => s.left < r.right && s.right > r.left && s.top < r.bottom && s.bottom > r.top) };
    });
  });
  for (const l of scope) {
    assert.equal(l.overlaps, false, `${l.text} under a screw`);
    assert.ok(l.ratio >= 3, `${l.text} contrast ${l.ratio.toFixed(2)}`);
  }
  await feed(page, { range: 99999, output: -50, depth: 1e6 });
  assert.deepEqual(await page.evaluate(() => ['range', 'output', 'depth'].map((id) => document.getElementById(`readout-${id}`).textContent)), ['3.00 kHz', '\u2212\u221e dB', '4.0 oct']);
  await feed(page, { cabinetRate: 50, cabinetMicSpacing: 999 });
  assert.deepEqual(await page.evaluate(() => ['cabinetRateValue', 'cabinetMicSpacingValue'].map((id) => document.getElementById(id).textContent)), ['10.0 Hz', '180.0\u00b0']);
});

test('the reset hint names this platform\'s key, and only on controls where the click resets', async () => {
  await calm();
  const hint = async (selector) => {
    const c = await centreOf(page, selector);
    await page.mouse.click(c.x, c.y, { button: 'right' });
    const text = await page.evaluate(() => { const s = document.querySelector('#contextMenu .velmor-context-menu-shortcut'); return s ? s.textContent : null; });
    await page.keyboard.press('Escape');
    return text;
  };
  assert.equal(await hint(KNOB('range')), 'Ctrl+Click');
  for (const sel of ['#filterTypeBtn', '#bypassBtn', '.mode-btn[data-mode="0"]']) assert.equal(await hint(sel), null, sel);
});

test('Speed under tempo sync shows the division the engine runs, and the tooltip says why it is locked', async () => {
  await calm();
  await feed(page, { tempoSync: 5, mode: 0, speed: 3, _effectiveLfoHz: 2 });
  assert.equal(await page.textContent('#readout-speed'), '1/4');
  const s = await centreOf(page, KNOB('speed'));
  await page.mouse.move(s.x, s.y);
  await page.waitForFunction(() => document.querySelector('.velmor-tooltip').classList.contains('visible'));
  const lines = await page.$$eval('.velmor-tooltip > div', (ds) => ds.map((d) => d.textContent));
  assert.deepEqual(lines, ['Speed', '1/4 \u00b7 2.0 Hz', 'Locked to host tempo \u2014 set Sync to Free']);
  await page.mouse.down();
  await page.mouse.move(s.x, s.y - 40, { steps: 4 });
  await page.mouse.up();
  assert.deepEqual(await takeEvents(page), [], 'still no input');
  await page.mouse.move(5, 5);
  await feed(page, { tempoSync: 0 });
});

test('a knob taken by the pointer shows its focus halo only once a key is used on it', async () => {
  await calm();
  const halo = () => page.$eval(KNOB('depth'), (k) => getComputedStyle(k).boxShadow !== 'none');
  const p = await centreOf(page, KNOB('depth'));
  await page.mouse.click(p.x, p.y);
  assert.equal(await halo(), false);
  await page.keyboard.press('ArrowUp');
  assert.equal(await halo(), true);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await halo(), true, 'reached by Tab');
});
