import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents, feed } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => { session = await startSession(); page = await session.open(); });
after(async () => { if (session) await session.close(); });

const DEFAULTS = { mode: 0, bypass: 0, range: 500, speed: 1, tempoSync: 0, filterType: 0, output: 50, quality: 2, lfoWaveform: 0, cabinet: 0, otaModel: 0, _effectiveLfoHz: 1, _envelopeLevel: 0 };

const panel = () => page.evaluate(() => {
  const t = (id) => document.getElementById(id).textContent;
  const cls = (sel, c) => document.querySelector(sel).classList.contains(c);
  return {
    range: t('readout-range'),
    speed: t('readout-speed'),
    output: t('readout-output'),
    scope: t('scopeLfoLabel'),
    envelope: cls('.plugin-container', 'envelope-active'),
    speedLocked: cls('.knob[data-param="speed"]', 'sync-locked'),
    waveDisabled: cls('#lfoWaveformBtn', 'mode-disabled'),
    syncDisabled: document.getElementById('tempoSyncBtn').getAttribute('aria-disabled'),
    checked: [...document.querySelectorAll('.mode-btn')].filter((b) => b.getAttribute('aria-checked') === 'true').map((b) => b.textContent),
    power: [cls('#bypassBtn', 'active'), document.getElementById('bypassBtn').getAttribute('aria-checked')].join(),
    led: document.getElementById('rateLed').style.animationDuration,
    ledEnvelope: cls('#rateLed', 'envelope-mode'),
  };
});

test('updateFromNative: redraws readouts, mode rules, power and LED', async () => {
  const cases = [
    { set: { range: 1200 }, expect: { range: '1.20 kHz' } },
    { set: { range: 999.4 }, expect: { range: '999 Hz' } },
    { set: { output: 0.4 }, expect: { output: '\u2212\u221e dB' } },
    { set: { output: 25 }, expect: { output: '-12.0 dB' } },
    { set: { output: 100 }, expect: { output: '+12.0 dB' } },
    { set: { mode: 2, tempoSync: 5 }, expect: { speed: '250 ms', speedLocked: false, envelope: true, waveDisabled: true, syncDisabled: 'true', scope: 'ENV', checked: ['Envelope'], ledEnvelope: true, led: '' } },
    { set: { mode: 0, tempoSync: 5 }, expect: { speed: '1/4', speedLocked: true, envelope: false, waveDisabled: false, syncDisabled: 'false', scope: 'LFO', checked: ['Filter'] } },
    { set: { mode: 1, speed: 0.5 }, expect: { speed: '0.50 Hz', scope: 'S/H', checked: ['Sample/Hold'] } },
    { set: { bypass: 1 }, expect: { power: 'false,false' } },
    { set: { bypass: 0 }, expect: { power: 'true,true' } },
    { set: { _effectiveLfoHz: 0.05 }, expect: { led: '10s' } },
    { set: { _effectiveLfoHz: 40 }, expect: { led: '0.05s' } },
    { set: { _effectiveLfoHz: 4 }, expect: { led: '0.25s' } },
  ];
  for (const c of cases) {
    await feed(page, DEFAULTS);
    await feed(page, c.set);
    const got = await panel();
    for (const [k, v] of Object.entries(c.expect)) assert.deepEqual(got[k], v, `${JSON.stringify(c.set)} -> ${k}`);
  }
});

test('updateFromNative: unknown keys and malformed payloads change nothing and never throw', async () => {
  await feed(page, DEFAULTS);
  const before = await page.evaluate(() => JSON.stringify(window.VelmorParams.values));
  const result = await page.evaluate(() => {
    const vp = window.VelmorParams;
    const bad = [null, undefined, 'range', 42, [1, 2], { unknownParam: 3, __proto__: { range: 9 } }, { range: 'abc' }, { range: NaN }, { range: Infinity }, { range: {} }, { range: null }, { constructor: 1, toString: 2 }];
    for (const p of bad) vp.updateFromNative(p);
    return { keys: Object.keys(vp.values).length, hasUnknown: 'unknownParam' in vp.values };
  });
  assert.deepEqual(result, { keys: 22, hasUnknown: false });
  assert.equal(await page.evaluate(() => JSON.stringify(window.VelmorParams.values)), before);
  assert.deepEqual(session.errors, []);
  assert.deepEqual(await takeEvents(page), []);
});

test('chips: short label, lit state and aria-label follow the cache; out-of-list shows the first label, lit', async () => {
  const chip = (id, label) => page.evaluate(([b, l]) => {
    const btn = document.getElementById(b);
    return [document.getElementById(l).textContent, btn.classList.contains('active'), btn.getAttribute('aria-label')];
  }, [id, label]);
  await feed(page, DEFAULTS);
  assert.deepEqual(await chip('filterTypeBtn', 'filterTypeLabel'), ['LP', false, 'Filter type, currently Low Pass. Click to cycle']);
  assert.deepEqual(await chip('qualityBtn', 'qualityLabel'), ['Std', true, 'Quality (oversampling depth), currently Std. Click to choose.']);
  await feed(page, { filterType: 7, quality: 0, cabinet: 2, otaModel: 1, lfoWaveform: 4, tempoSync: 6 });
  assert.deepEqual(await chip('filterTypeBtn', 'filterTypeLabel'), ['LP', true, 'Filter type, currently Low Pass. Click to cycle']);
  assert.deepEqual(await chip('qualityBtn', 'qualityLabel'), ['Off', false, 'Quality (oversampling depth), currently Off. Click to choose.']);
  assert.deepEqual(await chip('cabinetBtn', 'cabinetLabel'), ['Rot.F', true, 'Cabinet (output stage), currently Rotating (Full). Click to choose.']);
  assert.deepEqual(await chip('otaBtn', 'otaLabel'), ['Smooth', true, 'OTA model, currently Smooth. Click to choose.']);
  assert.deepEqual(await chip('lfoWaveformBtn', 'lfoWaveformLabel'), ['Rnd', true, 'LFO waveform, currently Random. Click to choose']);
  assert.deepEqual(await chip('tempoSyncBtn', 'syncLabel'), ['1/8', true, 'Tempo sync division, currently 1/8. Click to cycle']);
});

test('envelope pulses: the LED flashes once per rise across 0.30, only in Envelope mode', async () => {
  for (const [mode, expected] of [[2, 2], [0, 0]]) {
    await feed(page, { ...DEFAULTS, mode });
    const pulses = await page.evaluate((levels) => {
      const vp = window.VelmorParams;
      let n = 0;
      const original = vp._pulseLed;
      vp._pulseLed = function () { n++; original.call(this); };
      for (const l of levels) vp.updateFromNative({ _envelopeLevel: l });
      vp._pulseLed = original;
      return n;
    }, [0.1, 0.5, 0.6, 0.2, 0.4]);
    assert.equal(pulses, expected, `mode ${mode}`);
  }
});

test('presets: lists and current name reach the header chip; bad lists count as empty', async () => {
  const got = await page.evaluate(() => {
    const vp = window.VelmorParams;
    vp.setFactoryPresets([{ name: 'Classic Auto-Wah', category: 'Classic' }, { name: 'A Very Long Preset Name That Will Not Fit', category: 'X' }]);
    vp.setUserPresets(['Mine']);
    vp.setCurrentPreset('A Very Long Preset Name That Will Not Fit');
    const name = document.getElementById('presetName');
    const chip = document.getElementById('presetSelector');
    const r = { type: vp.currentPresetType, cut: name.scrollWidth > name.clientWidth, width: name.getBoundingClientRect().width, aria: chip.getAttribute('aria-label') };
    vp.setCurrentPreset('Mine');
    r.userType = vp.currentPresetType;
    vp.setFactoryPresets(null);
    vp.setUserPresets('x');
    r.lists = [vp.factoryPresets.length, vp.userPresets.length];
    return r;
  });
  assert.deepEqual(got, { type: 'factory', cut: true, width: 120, aria: 'Preset browser, currently A Very Long Preset Name That Will Not Fit', userType: 'user', lists: [0, 0] });
});
