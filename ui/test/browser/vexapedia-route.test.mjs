// The encyclopedia's content document as WebKitGTK (the Linux editor's engine) receives it through
// the editor's resource route: fetched by the page, decoded and parsed, character for character
// the document in the sources. Skipped where WebKitGTK's Python bindings or Xvfb are missing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtemp, readFile, writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from '../../build.mjs';

const UI = join(dirname(fileURLToPath(import.meta.url)), '../..');
const PROBE = join(UI, 'tools/webkit-probe.py');
const python = '/usr/bin/python3';
const available = spawnSync(python, ['-c', "import gi; gi.require_version('WebKit2', '4.1'); from gi.repository import WebKit2"]).status === 0
  && spawnSync('sh', ['-c', 'command -v xvfb-run']).status === 0;

// Started before the page's own scripts, so the result is there when the probe runs.
const FETCH = `window.__content = { state: 'pending' };
fetch('/vexapedia/content.json').then(function (r) { return r.text(); }).then(function (text) {
  var doc = JSON.parse(text);
  window.__content = { state: 'ok', text: text, entries: Object.keys(doc.entries).length };
}, function (e) { window.__content = { state: 'error', message: String(e) }; });`;

test('vexapedia: the content document reaches WebKitGTK through its route intact and parses', { skip: !available && 'WebKitGTK or Xvfb missing' }, async () => {
  const dir = await mkdtemp(join(tmpdir(), 'velmor-vexapedia-route-'));
  try {
    await build(join(dir, 'out'));
    await writeFile(join(dir, 'bridge.js'), FETCH);
    await writeFile(join(dir, 'probe.js'), "JSON.stringify(Object.assign({ misses: '__MISSES__' }, window.__content))");
    const stdout = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x800x24', python, PROBE, join(dir, 'out'), join(dir, 'bridge.js'), join(dir, 'probe.js')], {
      encoding: 'utf8',
      timeout: 90000,
      maxBuffer: 16 * 1024 * 1024,
      stdio: ['ignore', 'pipe', 'ignore'],
      env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1', ...(process.getuid && process.getuid() === 0 ? { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' } : {}) },
    });
    const out = JSON.parse(stdout.trim().split('\n').filter((l) => l.startsWith('{')).pop());
    assert.equal(out.probeError, undefined);
    assert.equal(out.misses, '');
    assert.equal(out.state, 'ok', out.message);
    assert.equal(out.entries, 60);
    assert.equal(out.text, await readFile(join(UI, 'src/vexapedia/content.json'), 'utf8'));
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
