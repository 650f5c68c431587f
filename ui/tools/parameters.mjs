// Makes src/generated/parameters.js from the C++ parameter table: compiles the small printer in
// tools/paramtable (it includes nothing but the table) and runs it. Run by the page's build and
// before the page's tests; does nothing while the table and the printer are unchanged.
//   node tools/parameters.mjs
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const SOURCES = ['params/Parameters.h', 'tools/paramtable/ParameterTableMain.cpp'];

const stampOf = (root) => {
  const hash = createHash('sha256');
  for (const file of SOURCES) hash.update(readFileSync(join(root, file)));
  return `// source ${hash.digest('hex')}\n`;
};

/**
 * Writes the module (`out`) from the table of the source tree at `root`, unless it is already
 * made from these sources; returns whether it wrote.
 */
export function generateParameters({ root = join(ui, '..'), out = join(ui, 'src/generated/parameters.js') } = {}) {
  const stamp = stampOf(root);
  try {
    if (readFileSync(out, 'utf8').startsWith(stamp)) return false;
  } catch {
    // not made yet
  }
  const scratch = mkdtempSync(join(tmpdir(), 'velmor-parameters-'));
  try {
    const printer = join(scratch, 'print');
    execFileSync(process.env.CXX || 'c++', ['-std=c++20', '-I', root, '-o', printer, join(root, SOURCES[1])], { stdio: ['ignore', 'inherit', 'inherit'] });
    const text = execFileSync(printer, { encoding: 'utf8' });
    mkdirSync(dirname(out), { recursive: true });
    writeFileSync(out, stamp + text);
    return true;
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) generateParameters();
