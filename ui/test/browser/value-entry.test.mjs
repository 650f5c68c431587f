import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents, feed, brief, KNOB } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => { session = await startSession(); page = await session.open(); });
after(async () => { if (session) await session.close(); });

const entryState = () => page.evaluate(() => ({
  open: document.getElementById('valueInputModal').classList.contains('open'),
  label: document.getElementById('valueInputLabel').textContent,
  hint: document.getElementById('valueInputHint').textContent,
  field: document.getElementById('valueInputField').value,
  clamped: document.getElementById('valueInputField').classList.contains('value-input-clamped'),
  focused: document.activeElement && document.activeElement.id,
}));

async function openEntry(id) {
  await page.dblclick(KNOB(id));
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'valueInputField');
}

async function ensureClosed() {
  await page.waitForFunction(() => !document.getElementById('valueInputModal').classList.contains('open'));
}

test('value entry: label, hint and prefill come from the knob and its readout', async () => {
  const cases = [
    { id: 'range', values: { range: 500 }, label: 'Range', hint: 'Range  80 Hz  \u2013  3.00 kHz', field: '500' },
    { id: 'range', values: { range: 1200 }, label: 'Range', hint: 'Range  80 Hz  \u2013  3.00 kHz', field: '1.20' },
    { id: 'resonance', values: { resonance: 0.707 }, label: 'Resonance', hint: 'Range  Q 0.5  \u2013  Q 10.0', field: '0.7' },
    { id: 'mix', values: { mix: 50 }, label: 'Mix', hint: 'Range  0%  \u2013  100%', field: '50' },
    { id: 'output', values: { output: 25 }, label: 'Output', hint: 'Range  \u2212\u221e dB  \u2013  +12.0 dB', field: '-12.0' },
    { id: 'speed', values: { speed: 1, mode: 2 }, label: 'Speed', hint: 'Range  500 ms  \u2013  17 ms', field: '250' },
  ];
  for (const c of cases) {
    await feed(page, { mode: 0, ...c.values });
    await openEntry(c.id);
    const s = await entryState();
    assert.deepEqual({ label: s.label, hint: s.hint, field: s.field }, { label: c.label, hint: c.hint, field: c.field }, c.id);
    await page.keyboard.press('Escape');
    await ensureClosed();
    // An entry that changes nothing sends nothing: no empty gesture for the host to record.
    assert.deepEqual(brief(await takeEvents(page)), [], `cancel ${c.id}`);
  }
});

test('value entry: typed numbers are read in the unit the readout shows', async () => {
  const cases = [
    { id: 'range', values: { range: 1200 }, typed: '1.5', expect: 1500 },
    { id: 'range', values: { range: 800 }, typed: '1.2k', expect: 1200 },
    { id: 'range', values: { range: 500 }, typed: '750', expect: 750 },
    { id: 'range', values: { range: 500 }, typed: '2 kHz', expect: 2000 },
    { id: 'output', values: { output: 50 }, typed: '-6', expect: 50 * Math.pow(10, -6 / 40) },
    { id: 'output', values: { output: 50 }, typed: '6 dB', expect: 50 * Math.pow(10, 6 / 40) },
    { id: 'output', values: { output: 50 }, typed: '75', expect: 75 },
    { id: 'output', values: { output: 50 }, typed: '-inf', expect: 0 },
    { id: 'speed', values: { speed: 1, mode: 2 }, typed: '100', expect: 2.5 },
    { id: 'speed', values: { speed: 1, mode: 2 }, typed: '2 Hz', expect: 2 },
    { id: 'speed', values: { speed: 1, mode: 0 }, typed: '2.5', expect: 2.5 },
    { id: 'depth', values: { depth: 2 }, typed: '3', expect: 3 },
  ];
  for (const c of cases) {
    await feed(page, { mode: 0, ...c.values });
    await openEntry(c.id);
    await page.fill('#valueInputField', c.typed);
    await page.keyboard.press('Enter');
    await ensureClosed();
    const events = await takeEvents(page);
    assert.deepEqual(brief(events), [`begin ${c.id}`, `set ${c.id}`, `end ${c.id}`], `${c.id} "${c.typed}"`);
    const v = events.find((e) => e.name === 'setParameter').value;
    assert.ok(Math.abs(v - c.expect) < 1e-9, `${c.id} "${c.typed}": ${v} vs ${c.expect}`);
  }
});

test('value entry: Enter on the untouched prefill never moves the value', async () => {
  for (const values of [{ range: 1234.5 }, { output: 37.3 }, { speed: 0.61, mode: 2 }, { resonance: 0.707 }]) {
    await feed(page, { mode: 0, ...values });
    const id = Object.keys(values)[0];
    await openEntry(id);
    await page.keyboard.press('Enter');
    await ensureClosed();
    assert.deepEqual(brief(await takeEvents(page)), [], id);
    assert.equal(await page.evaluate((k) => window.VelmorParams.values[k], id), values[id]);
  }
});

test('value entry: an out-of-range entry is clamped, shown amber for 300 ms, then closes', async () => {
  await feed(page, { range: 500 });
  await openEntry('range');
  // Timed inside the page, so a busy machine cannot blur the 300 ms.
  const flash = await page.evaluate(() => new Promise((resolve) => {
    const modal = document.getElementById('valueInputModal');
    const field = document.getElementById('valueInputField');
    const enter = () => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    field.value = '5000';
    const t0 = performance.now();
    enter();
    const during = { open: modal.classList.contains('open'), field: field.value, clamped: field.classList.contains('value-input-clamped'), disabled: field.disabled };
    enter(); // a second Enter in the same entry does nothing
    new MutationObserver((_, obs) => {
      if (modal.classList.contains('open')) return;
      obs.disconnect();
      resolve({ during, ms: performance.now() - t0 });
    }).observe(modal, { attributes: true, attributeFilter: ['class'] });
  }));
  assert.deepEqual(flash.during, { open: true, field: '3000', clamped: true, disabled: true });
  assert.ok(flash.ms >= 295, `amber for ${flash.ms} ms`);
  const events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin range', 'set range', 'end range']);
  assert.equal(events[1].value, 3000);
  assert.equal(await page.textContent('#readout-range'), '3.00 kHz');
  assert.equal((await entryState()).clamped, false);
});

test('value entry: cancel by Escape, backdrop, a non-number, and a second entry', async () => {
  await feed(page, { range: 500, depth: 2 });
  await openEntry('range');
  await page.fill('#valueInputField', 'abc');
  await page.keyboard.press('Enter');
  await ensureClosed();
  assert.deepEqual(brief(await takeEvents(page)), []);

  await openEntry('range');
  await page.mouse.click(5, 250); // the backdrop, outside the dialog box
  await ensureClosed();
  assert.deepEqual(brief(await takeEvents(page)), []);

  await page.dblclick(KNOB('range'));
  // The backdrop covers the panel, so a second entry can only come from the page's own call.
  await page.evaluate(() => window.VelmorParams.openKnobEntry('depth'));
  await page.waitForFunction(() => document.getElementById('valueInputLabel').textContent === 'Depth' && document.activeElement.id === 'valueInputField');
  await page.keyboard.press('Escape');
  await ensureClosed();
  assert.equal(await page.evaluate(() => window.VelmorParams.isValueEntryOpen()), false);
  assert.deepEqual(brief(await takeEvents(page)), [], 'two cancelled entries change nothing');
});

test('value entry: a cancel during the amber flash closes at once', async () => {
  await feed(page, { mix: 50 });
  await openEntry('mix');
  await page.fill('#valueInputField', '150');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  assert.equal((await entryState()).open, false);
  const events = await takeEvents(page);
  assert.deepEqual(brief(events), ['begin mix', 'set mix', 'end mix']);
  assert.equal(events[1].value, 100);
});
