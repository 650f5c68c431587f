// Runs a probe script on the built page in WebKitGTK under Xvfb (tools/webkit-probe.py)
// and returns the JSON lines it printed. Used by the WebKitGTK page tests.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtemp, writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from '../build.mjs';

const PROBE = join(dirname(fileURLToPath(import.meta.url)), 'webkit-probe.py');
const python = '/usr/bin/python3';

export const webkitAvailable = spawnSync(python, ['-c', "import gi; gi.require_version('WebKit2', '4.1'); from gi.repository import WebKit2"]).status === 0
  && spawnSync('sh', ['-c', 'command -v xvfb-run']).status === 0;

/** A recording stand-in for the native bridge, as the editor's page would see it. */
export const RECORDING_BRIDGE = `window.__events = []; window.__errors = [];
window.addEventListener('error', function (e) { window.__errors.push(String(e.message)); });
window.__JUCE__ = { backend: { emitEvent: function (name, payload) { window.__events.push([name, JSON.parse(JSON.stringify(payload))]); } } };`;

/** Builds the page, runs `probe` in it and returns every JSON object the probe printed. */
export async function runInWebKit(probe, bridge = RECORDING_BRIDGE) {
  const dir = await mkdtemp(join(tmpdir(), 'velmor-webkit-'));
  try {
    await build(join(dir, 'out'));
    await writeFile(join(dir, 'bridge.js'), bridge);
    await writeFile(join(dir, 'probe.js'), probe);
    const stdout = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x800x24', python, PROBE, join(dir, 'out'), join(dir, 'bridge.js'), join(dir, 'probe.js')], {
      encoding: 'utf8',
      timeout: 90000,
      stdio: ['ignore', 'pipe', 'ignore'],
      env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1', ...(process.getuid && process.getuid() === 0 ? { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' } : {}) },
    });
    return stdout.trim().split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
