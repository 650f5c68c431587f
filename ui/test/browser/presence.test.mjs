import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession } from '../../tools/page-harness.mjs';

let session;
before(async () => { session = await startSession(); });
after(async () => { if (session) await session.close(); });

test('presence: a hidden editor pauses every animation and says so once; shown again, they run', async () => {
  const page = await session.open();
  // Animations that run for as long as the page does (transitions end by themselves).
  const running = () => page.evaluate(() => document.getAnimations().filter((a) => a instanceof CSSAnimation && a.playState === 'running').length);
  assert.ok(await running() > 0, 'the LED animates on a default panel');

  await page.evaluate(() => {
    window.__shownEvents = [];
    window.addEventListener('velmor-editor-shown', (e) => window.__shownEvents.push(e.detail.shown));
    VelmorParams.setEditorShown(false);
    VelmorParams.setEditorShown(false); // said twice, announced once
  });
  assert.equal(await running(), 0);
  assert.equal(await page.evaluate(() => VelmorParams.isOnScreen()), false);
  // The scope stops at its next frame and draws nothing more.
  await page.waitForFunction(() => !window.SweepScope.running);
  const frames = await page.evaluate(() => window.SweepScope.frames);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.SweepScope.frames), frames);

  await page.evaluate(() => VelmorParams.setEditorShown(true));
  assert.ok(await running() > 0);
  await page.waitForFunction((n) => window.SweepScope.running && window.SweepScope.frames > n, frames);
  assert.deepEqual(await page.evaluate(() => window.__shownEvents), [false, true]);
  assert.equal(await page.evaluate(() => VelmorParams.isOnScreen()), true);
  await page.close();
});
