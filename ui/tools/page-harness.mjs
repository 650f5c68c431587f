// Builds the page into a temporary folder, serves it under the editor's routes,
// and opens it in Debian's Chromium with a recording stand-in for the native bridge.
// Used by the browser tests and the screenshot tool.
import http from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { build, ROUTES as BUILD_ROUTES } from '../build.mjs';

export const VIEW = { width: 1100, height: 510 };

/** The editor's resource routes: path -> [file under the build folder, MIME type]. */
export const ROUTES = Object.fromEntries(BUILD_ROUTES.map((r) => [r.route, [r.file, r.mime]]));

function serve(dir) {
  const misses = [];
  const server = http.createServer(async (req, res) => {
    let path = req.url;
    if (path === '' || path === '/') path = '/index.html';
    const route = ROUTES[path];
    if (!route) {
      misses.push(path);
      res.writeHead(404).end();
      return;
    }
    const body = await readFile(join(dir, route[0]));
    res.writeHead(200, { 'content-type': route[1] }).end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, misses, url: `http://127.0.0.1:${server.address().port}/` })));
}

/** Stand-in for the native bridge: records every event in window.__events. */
function fakeBackend() {
  window.__events = [];
  window.__JUCE__ = {
    backend: {
      emitEvent(name, payload) {
        window.__events.push({ name, payload: JSON.parse(JSON.stringify(payload)), t: performance.now() });
      },
    },
  };
}

/**
 * Starts everything once per test file. `session.open()` gives a fresh page at
 * 1100 x 510 that has finished start-up ("uiReady" sent).
 */
/** Builds into a temporary folder and serves it; `close()` stops and removes everything. */
export async function serveBuild() {
  const dir = await mkdtemp(join(tmpdir(), 'velmor-ui-'));
  await build(join(dir, 'out'));
  const { server, misses, url } = await serve(join(dir, 'out'));
  return {
    dir,
    url,
    misses,
    async close() {
      await new Promise((r) => server.close(r));
      await rm(dir, { recursive: true, force: true });
    },
  };
}

export async function startSession({ scale = 1 } = {}) {
  const served = await serveBuild();
  const { dir, misses, url } = served;
  // A fresh profile folder per session, so nothing carries over between runs.
  const context = await chromium.launchPersistentContext(join(dir, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: VIEW,
    deviceScaleFactor: scale,
  });
  const errors = [];
  return {
    url,
    misses,
    errors,
    /** `prepare(page)` runs before the page loads (init scripts, routes). */
    async open({ backend = true, prepare = null } = {}) {
      const page = await context.newPage();
      page.setDefaultTimeout(5000);
      page.on('pageerror', (e) => errors.push(String(e)));
      if (backend) await page.addInitScript(fakeBackend);
      if (prepare) await prepare(page);
      await page.goto(url);
      await page.evaluate(() => document.fonts.ready);
      return page;
    },
    async close() {
      await context.close();
      await served.close();
    },
  };
}

/** Events recorded by the fake bridge since the last call (and clears them). */
export { fakeBackend };

export async function takeEvents(page) {
  // A payload's own `name` (a preset's) comes back as `preset`, so it never hides the event's name.
  return page.evaluate(() => window.__events.splice(0).map(({ name, payload }) => {
    const { name: preset, ...rest } = payload || {};
    return preset === undefined ? { name, ...rest } : { name, ...rest, preset };
  }));
}

/** Centre of an element in page coordinates. */
export async function centreOf(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  if (!box) throw new Error(`${selector} is not rendered`);
  return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
}

/** Sets cache values as the editor would, then forgets the events that caused. */
export async function feed(page, values) {
  await page.evaluate((v) => window.VelmorParams.updateFromNative(v), values);
  await takeEvents(page);
}

/** A readable summary of events: "begin range", "set range 500", "end range". */
export function brief(events) {
  return events.map((e) => {
    if (e.name === 'beginGesture') return `begin ${e.paramId}`;
    if (e.name === 'endGesture') return `end ${e.paramId}`;
    if (e.name === 'setParameter') return `set ${e.paramId}`;
    return e.action ? `${e.name} ${e.action}` : e.name;
  });
}

/** Waits until every finite animation (dialog slide-ins, fades) has finished, so boxes hold still. */
export async function settle(page) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running' || a.effect.getTiming().iterations === Infinity));
}

/** The selector of a knob by its parameter ID. */
export const KNOB = (id) => `.knob[data-param="${id}"]`;

/** The values of the setParameter events for one parameter, in order. */
export const setsOf = (events, id) => events.filter((e) => e.name === 'setParameter' && e.paramId === id).map((e) => e.value);
