import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, feed } from '../../tools/page-harness.mjs';

let session;
before(async () => { session = await startSession({ scale: 2 }); });
after(async () => { if (session) await session.close(); });

/** Frames are driven by hand: requestAnimationFrame queues, window.__frame(ms) runs the queue. */
function manualFrames() {
  const queue = [];
  window.requestAnimationFrame = (cb) => { queue.push(cb); return queue.length; };
  window.__frame = (t) => { for (const cb of queue.splice(0)) cb(t); };
  window.__queued = () => queue.length;
}

const scopeState = (page) => page.evaluate(() => ({
  frames: SweepScope.frames, running: SweepScope.running, phase: SweepScope.sim.phase, cutoff: SweepScope.cutoff, value: SweepScope.sim.value,
}));

test('canvases: backing store at the pixel ratio, drawn in CSS pixels, and it animates', async () => {
  const page = await session.open();
  await page.waitForFunction(() => window.SweepScope && SweepScope.frames > 2);
  const sizes = await page.evaluate(() => ['scopeFilterCanvas', 'scopeLfoCanvas'].map((id) => {
    const c = document.getElementById(id);
    const box = c.parentElement.getBoundingClientRect();
    return { backing: [c.width, c.height], expect: [Math.round(box.width * 2), Math.round(box.height * 2)], css: [c.style.width, c.style.height], box: [`${box.width}px`, `${box.height}px`] };
  }));
  for (const s of sizes) {
    assert.deepEqual(s.backing, s.expect, JSON.stringify(sizes));
    s.css.forEach((v, i) => assert.ok(Math.abs(parseFloat(v) - parseFloat(s.box[i])) < 0.01, `${v} vs ${s.box[i]}`));
  }
  const pixels = () => page.evaluate(() => {
    const c = document.getElementById('scopeLfoCanvas');
    return c.toDataURL();
  });
  const a = await pixels();
  const f0 = (await scopeState(page)).frames;
  await page.waitForTimeout(300);
  assert.notEqual(await pixels(), a, 'the trace moved');
  assert.ok((await scopeState(page)).frames > f0 + 5);
  // Something bright was drawn on the response pane (the curve), not just the grid.
  const lit = await page.evaluate(() => {
    const c = document.getElementById('scopeFilterCanvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i] > 150) n++;
    return n;
  });
  assert.ok(lit > 500, `bright pixels: ${lit}`);
  assert.deepEqual(session.errors, []);
  await page.close();
});

test('loop: a 2 s stall advances the sweep by only 0.05 s; hidden stops it, visible resumes with a small step', async () => {
  const p = await session.open({ prepare: (page) => page.addInitScript(manualFrames) });
  await p.waitForFunction(() => window.SweepScope && window.__queued() > 0);
  await feed(p, { mode: 0, _effectiveLfoHz: 2, speed: 2, range: 500, depth: 2 });
  await p.evaluate(() => window.__frame(1000));
  const start = await scopeState(p);
  await p.evaluate(() => window.__frame(3000));
  const after = await scopeState(p);
  assert.ok(Math.abs(after.phase - start.phase - 0.1) < 1e-9, `phase moved ${after.phase - start.phase}`);
  // A frame sooner than a thirtieth of a second draws nothing and only asks for the next.
  await p.evaluate(() => window.__frame(3016));
  assert.equal((await scopeState(p)).frames, after.frames);
  await p.evaluate(() => window.__frame(3040));
  assert.ok(Math.abs((await scopeState(p)).phase - after.phase - 0.08) < 1e-9);

  // Hidden: the frame in flight draws, then no further frame is asked for.
  await p.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
    window.__frame(3080);
  });
  let s = await scopeState(p);
  assert.equal(s.running, false);
  assert.equal(await p.evaluate(() => window.__queued()), 0, 'no frame requested while hidden');
  const frames = s.frames;
  // Visible again: restarts from now, so the first step is small however long it was hidden.
  const resumed = await p.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
    document.dispatchEvent(new Event('visibilitychange'));
    const queued = window.__queued();
    const phase = SweepScope.sim.phase;
    window.__frame(performance.now() + 34);
    return { queued, phase };
  });
  assert.equal(resumed.queued, 1);
  const before = resumed.phase;
  s = await scopeState(p);
  assert.equal(s.running, true);
  assert.equal(s.frames, frames + 1);
  assert.ok(s.phase - before < 0.09, `resumed step ${s.phase - before}, not the capped 0.1`);
  await p.close();
});

test('a held cutoff leaves the response pane untouched while the trace scrolls on', async () => {
  const p = await session.open({ prepare: (page) => page.addInitScript(manualFrames) });
  await p.waitForFunction(() => window.SweepScope && window.__queued() > 0);
  await feed(p, { mode: 1, _effectiveLfoHz: 0.5, speed: 0.5 });
  const pictures = await p.evaluate(() => {
    let t = 1000;
    const frac = () => SweepScope.sim.phase % 1;
    // Between two clock steps (each at a quarter cycle) the held value cannot change.
    do { t += 40; window.__frame(t); } while (frac() < 0.3 || frac() > 0.8);
    const shot = () => ['scopeFilterCanvas', 'scopeLfoCanvas'].map((id) => document.getElementById(id).toDataURL());
    const a = shot();
    window.__frame(t + 40);
    return [a, shot()];
  });
  assert.equal(pictures[1][0], pictures[0][0], 'response pane unchanged');
  assert.notEqual(pictures[1][1], pictures[0][1], 'trace moved');
  await p.close();
});

test('cutoff: follows the sweep within its limits and stops at 20 kHz on the axis', async () => {
  const page = await session.open();
  await feed(page, { mode: 0, lfoWaveform: 0, _effectiveLfoHz: 4, speed: 4, range: 500, depth: 2 });
  const seen = await page.evaluate(() => new Promise((resolve) => {
    const out = [];
    const t0 = performance.now();
    const tick = () => { out.push(SweepScope.cutoff); if (performance.now() - t0 < 600) requestAnimationFrame(tick); else resolve(out); };
    requestAnimationFrame(tick);
  }));
  assert.ok(Math.min(...seen) >= 125 - 1e-6 && Math.max(...seen) <= 2000 + 1e-6, `${Math.min(...seen)}..${Math.max(...seen)}`);
  assert.ok(Math.max(...seen) / Math.min(...seen) > 4, 'it sweeps');
  await feed(page, { range: 3000, depth: 4, _effectiveLfoHz: 2 });
  await page.waitForFunction(() => SweepScope.cutoff === 20000, null, { timeout: 2000 }).catch(async (e) => {
    throw new Error(`${e.message}: ${JSON.stringify(await scopeState(page))}`);
  });
  await page.close();
});

test('nothing but the display\'s own parts and its screws has a box over the display', async () => {
  // Each frame repaints every box that meets the display (an engine without a compositor pays
  // for the whole box): the chassis, its shading and bevel and the bezel's face lie around it.
  const page = await session.open();
  await page.waitForFunction(() => window.SweepScope && SweepScope.frames > 2);
  const found = await page.evaluate(() => {
    const display = document.querySelector('.scope-display');
    const d = display.getBoundingClientRect();
    // An element's box as far as the boxes that clip it let it show.
    const shown = (e) => {
      let r = e.getBoundingClientRect();
      r = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      for (let a = e.parentElement; a; a = a.parentElement) {
        if (getComputedStyle(a).overflow === 'visible') continue;
        const c = a.getBoundingClientRect();
        r = { left: Math.max(r.left, c.left), top: Math.max(r.top, c.top), right: Math.min(r.right, c.right), bottom: Math.min(r.bottom, c.bottom) };
      }
      return r;
    };
    const paints = (e) => {
      const s = getComputedStyle(e);
      return s.backgroundImage !== 'none' || s.backgroundColor !== 'rgba(0, 0, 0, 0)' || s.boxShadow !== 'none'
        || ['Top', 'Right', 'Bottom', 'Left'].some((k) => parseFloat(s[`border${k}Width`]) > 0)
        || [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '')
        || ['::before', '::after'].some((p) => getComputedStyle(e, p).content !== 'none');
    };
    const meets = (r) => r.left < d.right && r.right > d.left && r.top < d.bottom && r.bottom > d.top && r.right > r.left && r.bottom > r.top;
    const others = [...document.querySelectorAll('body *')]
      .filter((e) => !e.contains(display) && !display.contains(e) && getComputedStyle(e).visibility !== 'hidden' && meets(shown(e)) && paints(e))
      .map((e) => e.className);
    const pseudo = (sel, which) => getComputedStyle(document.querySelector(sel), which);
    return {
      others,
      chassisEdges: [pseudo('.plugin-container', '::before').display, pseudo('.plugin-container', '::after').display],
      bezel: [pseudo('.scope-bezel', '::before').content, pseudo('.scope-bezel', '::after').content, getComputedStyle(document.querySelector('.scope-bezel')).boxShadow],
      drawnScrews: document.querySelectorAll('.scope-screw.drawn').length,
      bands: ['.scope-bezel-around', '.chassis-surface', '.chassis-shade-around'].map((s) => document.querySelector(s).children.length),
    };
  });
  assert.deepEqual(found.others.filter((c) => !/\bscope-screw\b/.test(c)), []);
  assert.deepEqual(found.chassisEdges, ['none', 'none']);
  assert.deepEqual(found.bezel, ['none', 'none', 'none']);
  assert.equal(found.drawnScrews, 4);
  assert.deepEqual(found.bands, [4, 4, 4]);
  await page.close();
});

test('a document without the scope canvases runs nothing and fails nothing', async () => {
  const page = await session.open();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setContent('<!DOCTYPE html><html><body><p>no scope</p></body></html>');
  await page.addScriptTag({ url: `${session.url}js/sweep-scope.js` });
  assert.equal(await page.evaluate(() => window.SweepScope), null);
  assert.deepEqual(errors, []);
  await page.close();
});
