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
const root = join(ui, '..');
const SOURCES = ['params/Parameters.h', 'tools/paramtable/ParameterTableMain.cpp'];
export const GENERATED = join(ui, 'src/generated/parameters.js');

const stampOf = () => {
  const hash = createHash('sha256');
  for (const file of SOURCES) hash.update(readFileSync(join(root, file)));
  return `// source ${hash.digest('hex')}\n`;
};

/** Writes the module unless it is already made from these sources; returns whether it wrote. */
export function generateParameters() {
  const stamp = stampOf();
  try {
    if (readFileSync(GENERATED, 'utf8').startsWith(stamp)) return false;
  } catch {
    // not made yet
  }
  const scratch = mkdtempSync(join(tmpdir(), 'velmor-parameters-'));
  try {
    const printer = join(scratch, 'print');
    execFileSync(process.env.CXX || 'c++', ['-std=c++20', '-I', root, '-o', printer, join(root, SOURCES[1])], { stdio: ['ignore', 'inherit', 'inherit'] });
    const text = execFileSync(printer, { encoding: 'utf8' });
    mkdirSync(dirname(GENERATED), { recursive: true });
    writeFileSync(GENERATED, stamp + text);
    return true;
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) generateParameters();
