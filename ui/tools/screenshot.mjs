// Saves a 1100 x 510 picture of the built panel, fed the default values and a
// factory preset list as the editor would: node tools/screenshot.mjs <out.png>
import { resolve } from 'node:path';
import { startSession } from './page-harness.mjs';
import { INITIAL_VALUES } from '../src/tables.js';

const out = process.argv[2];
if (!out) {
  console.error('usage: node tools/screenshot.mjs <out.png>');
  process.exit(2);
}

const FACTORY = [
  { name: 'Classic Auto-Wah', category: 'Classic' },
  { name: 'Slow Swell', category: 'Classic' },
  { name: 'Stepped Robot', category: 'Sample/Hold' },
  { name: 'Funk Envelope', category: 'Envelope' },
];

const session = await startSession();
try {
  const page = await session.open();
  await page.evaluate(({ values, factory }) => {
    window.VelmorParams.updateFromNative(values);
    window.VelmorParams.setFactoryPresets(factory);
    window.VelmorParams.setUserPresets([]);
    window.VelmorParams.setCurrentPreset(factory[0].name);
  }, { values: INITIAL_VALUES, factory: FACTORY });
  // Let transitions settle and catch the LED off its blink peak consistently.
  await page.waitForTimeout(400);
  await page.screenshot({ path: resolve(out) });
  console.log(`saved ${resolve(out)}`);
} catch (err) {
  console.error(`screenshot failed: ${err && err.message ? err.message : err}`);
  process.exitCode = 1;
} finally {
  await session.close();
}
