import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const TOOL = join(dirname(fileURLToPath(import.meta.url)), '../../tools/screenshot.mjs');

test('screenshot: the tool saves a 1100 x 510 picture of the panel for a person to look at', async (t) => {
  const out = join(tmpdir(), 'velmor-panel.png');
  const r = spawnSync(process.execPath, [TOOL, out], { encoding: 'utf8', timeout: 60000 });
  assert.equal(r.status, 0, r.stderr);
  const png = await readFile(out);
  assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1100, 510]);
  t.diagnostic(`panel picture: ${out}`);
});
