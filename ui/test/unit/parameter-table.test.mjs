import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { generateParameters } from '../../tools/parameters.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '../../..');

test('a parameter changed in the C++ table shows up on the page, and the page restates none of it', async () => {
  // A copy of the tree with Range's maximum and default changed in the table only.
  const scratch = mkdtempSync(join(tmpdir(), 'velmor-table-'));
  try {
    for (const dir of ['params', 'tools/paramtable', 'ui/src']) cpSync(join(ROOT, dir), join(scratch, dir), { recursive: true });
    const header = join(scratch, 'params/Parameters.h');
    const before = readFileSync(header, 'utf8');
    const after = before.replace('.minimum = 80.0f, .maximum = 3000.0f, .skew = 0.3f, .defaultValue = 500.0f', '.minimum = 80.0f, .maximum = 4000.0f, .skew = 0.3f, .defaultValue = 600.0f')
      .replace('.choices = { "Off", "Eco", "Standard", "High" }', '.choices = { "Off", "Eco", "Standard", "Ultra" }');
    assert.notEqual(after, before, 'the fixture found the rows to change');
    writeFileSync(header, after);
    assert.equal(generateParameters({ root: scratch, out: join(scratch, 'ui/src/generated/parameters.js') }), true);
    assert.equal(generateParameters({ root: scratch, out: join(scratch, 'ui/src/generated/parameters.js') }), false, 'made once');

    const page = await import(pathToFileURL(join(scratch, 'ui/src/tables.js')).href);
    assert.deepEqual([page.KNOB_CONFIG.range.min, page.KNOB_CONFIG.range.max, page.KNOB_CONFIG.range.default], [80, 4000, 600]);
    assert.equal(page.INITIAL_VALUES.range, 600);
    assert.deepEqual(page.KNOB_UNITS.find((u) => u.id === 'range').scale, ['80', '4k']);
    assert.deepEqual([...page.QUALITY_NAMES], ['Off', 'Eco', 'Standard', 'Ultra']);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
