import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, feed } from '../../tools/page-harness.mjs';

let session;
before(async () => { session = await startSession(); });
after(async () => { if (session) await session.close(); });

/** What an update from the processor changes in the panel's markup. */
const mutationsOf = (page, values) => page.evaluate((v) => {
  const observer = new MutationObserver(() => {});
  observer.observe(document.body, { subtree: true, attributes: true, childList: true, characterData: true });
  window.VelmorParams.updateFromNative(v);
  const records = observer.takeRecords();
  observer.disconnect();
  return records.map((r) => (r.type === 'attributes' ? `${r.target.id || r.target.className}@${r.attributeName}` : r.type));
}, values);

test('the engine readings alone restyle nothing but the LED they drive', async () => {
  const page = await session.open();
  await feed(page, { mode: 0, _envelopeLevel: 0.1, _effectiveLfoHz: 1 });
  assert.deepEqual(await mutationsOf(page, { _envelopeLevel: 0.2 }), []);
  assert.deepEqual(await mutationsOf(page, { _envelopeLevel: 0.25, _effectiveLfoHz: 1 }), []);
  assert.deepEqual(await mutationsOf(page, { _effectiveLfoHz: 2 }), ['rateLed@style']);
  assert.ok((await mutationsOf(page, { range: 800 })).length > 0, 'a real change redraws');
  assert.equal(await page.textContent('#readout-range'), '800 Hz');
  // In Envelope mode a rise across 0.30 still flashes the LED.
  await feed(page, { mode: 2, _envelopeLevel: 0.1 });
  assert.ok((await mutationsOf(page, { _envelopeLevel: 0.6 })).some((m) => m === 'rateLed@class'));
  await page.close();
});
