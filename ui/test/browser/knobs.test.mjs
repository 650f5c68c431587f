import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents, centreOf, feed, brief, KNOB, setsOf as sets } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => { session = await startSession(); page = await session.open(); });
after(async () => { if (session) await session.close(); });

const norm = (v, min, max) => Math.log(v / min) / Math.log(max / min);
const near = (a, b, eps, msg) => assert.ok(Math.abs(a - b) <= eps, `${msg}: ${a} vs ${b}`);

async function reset() {
  await page.mouse.up();
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  await page.keyboard.up('Alt');
  await feed(page, { range: 500, mix: 50, depth: 2, mode: 0, tempoSync: 0 });
}

async function drag(id, dy, { steps = 10, modifiers = [] } = {}) {
  const c = await centreOf(page, KNOB(id));
  await page.mouse.move(c.x, c.y);
  await page.mouse.down();
  // Modifiers go down after the press: Ctrl at the press itself would be a reset click.
  for (const m of modifiers) await page.keyboard.down(m);
  for (let i = 1; i <= steps; i++) await page.mouse.move(c.x, c.y - (dy * i) / steps);
  await page.mouse.up();
  for (const m of modifiers) await page.keyboard.up(m);
}

test('knob drag: one gesture, values in plain units, sensitivity by modifier', async () => {
  const cases = [
    { modifiers: [], dy: 50, travel: 0.25 },
    { modifiers: ['Shift'], dy: 100, travel: 0.05 },
    { modifiers: ['Shift', 'Control'], dy: 100, travel: 0.005 },
  ];
  for (const c of cases) {
    await reset();
    await drag('range', c.dy, { modifiers: c.modifiers });
    const events = await takeEvents(page);
    const names = brief(events);
    assert.equal(names[0], 'begin range', c.modifiers.join('+'));
    assert.equal(names.at(-1), 'end range');
    assert.equal(names.filter((n) => n.startsWith('begin')).length, 1);
    assert.ok(names.slice(1, -1).every((n) => n === 'set range'), names.join());
    const last = sets(events, 'range').at(-1);
    near(norm(last, 80, 3000) - norm(500, 80, 3000), c.travel, 1e-6, `travel with ${c.modifiers.join('+') || 'no modifier'}`);
    const readout = await page.textContent('#readout-range');
    assert.equal(readout.endsWith('Hz'), true);
  }
});

test('knob drag: overshoot past the top accumulates before the value comes back', async () => {
  await reset();
  const c = await centreOf(page, KNOB('mix'));
  await page.mouse.move(c.x, c.y);
  await page.mouse.down();
  await page.mouse.move(c.x, c.y - 200, { steps: 10 }); // 100 px to the top, 100 px beyond
  await page.mouse.move(c.x, c.y - 110, { steps: 9 }); // 90 px back: still at the top
  const held = await page.evaluate(() => window.VelmorParams.values.mix);
  await page.mouse.move(c.x, c.y - 50, { steps: 6 }); // 150 px back: now 25 % below the top
  await page.mouse.up();
  assert.equal(held, 100);
  near(await page.evaluate(() => window.VelmorParams.values.mix), 75, 1e-9, 'after coming back');
  const names = brief(await takeEvents(page));
  assert.deepEqual([names[0], names.at(-1)], ['begin mix', 'end mix']);
});

test('knob clicks: Ctrl resets to the default, Alt goes to the midpoint, each one gesture without drag', async () => {
  const cases = [
    { id: 'range', mod: 'Control', expect: 500 },
    { id: 'range', mod: 'Alt', expect: Math.sqrt(80 * 3000) },
    { id: 'mix', mod: 'Alt', expect: 50 },
  ];
  for (const c of cases) {
    await reset();
    await feed(page, { range: 2000, mix: 10 });
    const p = await centreOf(page, KNOB(c.id));
    await page.keyboard.down(c.mod);
    await page.mouse.click(p.x, p.y);
    await page.keyboard.up(c.mod);
    const events = await takeEvents(page);
    assert.deepEqual(brief(events), [`begin ${c.id}`, `set ${c.id}`, `end ${c.id}`], `${c.mod}-click ${c.id}`);
    near(sets(events, c.id)[0], c.expect, 1e-9, `${c.mod}-click ${c.id}`);
    assert.equal(await page.$eval(KNOB(c.id), (k) => k.classList.contains('dragging')), false);
  }
});

test('knob wheel: a burst of fifteen notches is one gesture; steps by modifier', async () => {
  await reset();
  await feed(page, { mix: 0 });
  // Notches 10 ms apart, sent from inside the page so the burst timing is the page's own.
  await page.evaluate(async () => {
    const knob = document.querySelector('.knob[data-param="mix"]');
    for (let i = 0; i < 15; i++) {
      knob.dispatchEvent(new WheelEvent('wheel', { deltaY: i === 0 ? -40 : -120, bubbles: true, cancelable: true }));
      await new Promise((r) => setTimeout(r, 10));
    }
  });
  await page.waitForFunction(() => window.__events.some((e) => e.name === 'endGesture'));
  const events = await takeEvents(page);
  const names = brief(events);
  assert.equal(names.length, 17, names.join());
  assert.deepEqual([names[0], names.at(-1)], ['begin mix', 'end mix']);
  assert.deepEqual(sets(events, 'mix').slice(0, 2).map((v) => +v.toFixed(6)), [5, 10]);
  assert.equal(await page.$eval('#knobUnit-mix', (u) => u.classList.contains('active')), false);

  await feed(page, { mix: 50 });
  const p = await centreOf(page, KNOB('mix'));
  await page.mouse.move(p.x, p.y);
  await page.keyboard.down('Shift');
  await page.mouse.wheel(0, 40);
  await page.keyboard.up('Shift');
  await page.waitForTimeout(200);
  assert.deepEqual(sets(await takeEvents(page), 'mix').map((v) => +v.toFixed(6)), [49]);
});

test('knob keys: arrows, Shift, Home and End are one gesture each; the preset shortcut does not fire', async () => {
  await reset();
  await feed(page, { mix: 0 });
  await page.focus(KNOB('mix'));
  const steps = [['ArrowUp', 5], ['ArrowRight', 10], ['Shift+ArrowDown', 9], ['ArrowLeft', 4], ['End', 100], ['Home', 0]];
  for (const [key, expect] of steps) {
    await page.keyboard.press(key);
    const events = await takeEvents(page);
    assert.deepEqual(brief(events), ['begin mix', 'set mix', 'end mix'], key);
    near(sets(events, 'mix')[0], expect, 1e-9, key);
  }
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
  assert.deepEqual(await takeEvents(page), []);
});

test('knob pointer: a second pointer on a knob already held is ignored', async () => {
  await reset();
  const events = await page.evaluate(() => {
    const knob = document.querySelector('.knob[data-param="depth"]');
    const r = knob.getBoundingClientRect();
    const at = (type, id, dy) => knob.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: 'touch', isPrimary: id === 1, clientX: r.x + 27, clientY: r.y + 27 - dy, bubbles: true, cancelable: true, button: 0 }));
    window.__events.length = 0;
    at('pointerdown', 1, 0);
    at('pointerdown', 2, 0);
    at('pointermove', 2, 80);
    at('pointerup', 2, 80);
    at('pointermove', 1, 20);
    at('pointerup', 1, 20);
    return window.__events.map((e) => e.name + ':' + (e.payload.value ?? ''));
  });
  assert.equal(events.length, 3, events.join());
  assert.ok(events[0].startsWith('beginGesture') && events[2].startsWith('endGesture'));
  await takeEvents(page);
});

test('knob locked to tempo takes no pointer input; Envelope mode frees it', async () => {
  await reset();
  await feed(page, { tempoSync: 5, mode: 0, speed: 1 });
  assert.equal(await page.$eval(KNOB('speed'), (k) => [k.classList.contains('sync-locked'), k.tabIndex].join()), 'true,-1');
  const p = await centreOf(page, KNOB('speed'));
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.move(p.x, p.y - 60, { steps: 4 });
  await page.mouse.up();
  await page.mouse.wheel(0, -100);
  await page.waitForTimeout(150);
  assert.deepEqual(await takeEvents(page), []);
  await feed(page, { mode: 2 });
  assert.equal(await page.$eval(KNOB('speed'), (k) => [k.classList.contains('sync-locked'), k.tabIndex].join()), 'false,0');
  assert.equal(await page.textContent('#readout-speed'), '250 ms');
});
