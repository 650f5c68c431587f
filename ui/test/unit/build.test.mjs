import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, stat, readdir } from 'node:fs/promises';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, ROUTES } from '../../build.mjs';

const BUILD = join(dirname(fileURLToPath(import.meta.url)), '../../build.mjs');
const FILES = ROUTES.map((r) => r.file).sort();

async function list(dir, prefix = '') {
  const out = [];
  for (const e of await readdir(join(dir, prefix), { withFileTypes: true })) {
    const rel = prefix ? `${prefix}/${e.name}` : e.name;
    if (e.isDirectory()) out.push(...(await list(dir, rel)));
    else out.push(rel);
  }
  return out.sort();
}

test('build: exactly the editor\'s files, byte-identical on every run, rewritten only when changed', async () => {
  const dir = await mkdtemp(join(tmpdir(), 'velmor-build-'));
  try {
    const first = await build(join(dir, 'a'));
    assert.deepEqual(first.written.slice().sort(), FILES);
    assert.deepEqual(await list(join(dir, 'a')), FILES);
    const before = (await stat(join(dir, 'a', 'plugin-ui.html'))).mtimeMs;
    const again = await build(join(dir, 'a'));
    assert.deepEqual(again.written, []);
    assert.equal((await stat(join(dir, 'a', 'plugin-ui.html'))).mtimeMs, before);
    await build(join(dir, 'b'));
    for (const f of FILES) assert.ok((await readFile(join(dir, 'a', f))).equals(await readFile(join(dir, 'b', f))), f);

    const html = await readFile(join(dir, 'a', 'plugin-ui.html'), 'utf8');
    const at = (s) => html.indexOf(s);
    assert.ok(at('<style>') < at('<div class="plugin-container"') && at('<div class="plugin-container"') < at('<script>'));
    assert.ok(at('<script>') < at('<script src="/js/vexapedia.js"></script>') && at('<script src="/js/vexapedia.js"></script>') < at('<script src="/js/sweep-scope.js"></script>'));
    assert.match(html, /<html lang="en">/);
    assert.match(html, /<meta charset="UTF-8">/);
    assert.match(html, /<title>VELMOR Devuru V\/O<\/title>/);
    // Nothing is fetched but the editor's own root-relative routes.
    const refs = [...html.matchAll(/(?:src|href)="([^"]+)"|url\(['"]?([^'")]+)/g)].map((m) => m[1] || m[2]).filter((u) => !/^(data:|#|%23)/.test(u));
    assert.deepEqual([...new Set(refs)].sort(), ['/fonts/BarlowCondensed-Light.woff2', '/fonts/BarlowCondensed-Medium.woff2', '/fonts/BarlowCondensed-Regular.woff2', '/fonts/BarlowCondensed-SemiBold.woff2', '/fonts/Oswald-Variable.woff2', '/js/sweep-scope.js', '/js/vexapedia.js']);
    JSON.parse(await readFile(join(dir, 'a', 'vexapedia/content.json'), 'utf8'));
    const woff2 = await readFile(join(dir, 'a', 'fonts/Oswald-Variable.woff2'));
    assert.equal(woff2.subarray(0, 4).toString('latin1'), 'wOF2');
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

test('build: a missing output folder argument fails with a non-zero exit', () => {
  const r = spawnSync(process.execPath, [BUILD], { encoding: 'utf8' });
  assert.notEqual(r.status, 0);
  assert.match(r.stderr, /usage/);
});
