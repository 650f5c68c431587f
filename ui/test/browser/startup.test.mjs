import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents, VIEW } from '../../tools/page-harness.mjs';

let session;
before(async () => { session = await startSession(); });
after(async () => { if (session) await session.close(); });

test('start-up: the page loads only its own routes and ends with "uiReady"', async () => {
  const page = await session.open();
  const events = await takeEvents(page);
  assert.deepEqual(events.map((e) => e.name), ['uiReady']);
  assert.deepEqual(session.misses, []);
  assert.deepEqual(session.errors, []);
  const faces = await page.evaluate(() => [...document.fonts].filter((f) => f.status === 'loaded').map((f) => `${f.family} ${f.weight}`));
  assert.ok(faces.some((f) => f.startsWith('Oswald')), `Oswald loaded: ${faces}`);
  await page.close();
});

test('start-up: VelmorParams holds the fixed value table with its defaults', async () => {
  const page = await session.open();
  const values = await page.evaluate(() => window.VelmorParams.values);
  assert.deepEqual(Object.keys(values).sort(), [
    '_effectiveLfoHz', '_envelopeLevel', 'attack', 'bypass', 'cabinet', 'cabinet2mic', 'cabinetMicAngle', 'cabinetMicSpacing',
    'cabinetRate', 'depth', 'filterType', 'lfoWaveform', 'mix', 'mode', 'otaModel', 'output', 'quality', 'range', 'resonance',
    'sensitivity', 'speed', 'tempoSync',
  ]);
  assert.equal(values.range, 500);
  assert.equal(values.quality, 2);
  assert.equal(values.cabinetMicSpacing, 180);
  await page.close();
});

test('layout: the panel fits 1100 x 510 exactly and nothing overflows', async () => {
  const page = await session.open();
  const report = await page.evaluate(({ width, height }) => {
    const out = [];
    const root = document.querySelector('.plugin-container').getBoundingClientRect();
    if (root.width !== width || root.height !== height) out.push(`container ${root.width}x${root.height}`);
    for (const el of document.querySelectorAll('.plugin-container *')) {
      if (el.closest('.value-input-modal')) continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) continue;
      if (r.left < -0.5 || r.top < -0.5 || r.right > width + 0.5 || r.bottom > height + 0.5) out.push(`${el.className || el.tagName} at ${r.left},${r.top},${r.right},${r.bottom}`);
    }
    // Columns may not run out at the bottom (knob scale labels may reach sideways into the gaps).
    for (const el of document.querySelectorAll('.rack-section, .main-panel')) {
      if (el.scrollHeight > el.clientHeight + 1) out.push(`column overflows: ${el.className}`);
    }
    for (const el of document.querySelectorAll('.value-readout, .chip-label, .mode-btn, .footer-chip')) {
      if (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1) out.push(`text overflows: ${el.className}`);
    }
    const doc = document.scrollingElement;
    if (doc.scrollWidth > width || doc.scrollHeight > height) out.push('document scrolls');
    return out;
  }, VIEW);
  assert.deepEqual(report, []);
  await page.close();
});
