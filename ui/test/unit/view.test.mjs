import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeNative, modeView, chipView, ledPeriod } from '../../src/view-state.js';
import { INITIAL_VALUES, CHIP_BY_PARAM } from '../../src/tables.js';
import { modeForKey } from '../../src/controls.js';
import { shortcutFor } from '../../src/shortcuts.js';
import { placeMenu } from '../../src/context-menu.js';
import { placeTooltip, tooltipLines } from '../../src/tooltips.js';
import { paramToArticle } from '../../src/wiki.js';

test('merging native values: known keys, finite numbers, pulse on a rise across 0.30', () => {
  const v = { ...INITIAL_VALUES };
  assert.equal(mergeNative(v, { range: 1200, bogus: 1, mode: '2', bypass: true, speed: 'fast', depth: null }), false);
  assert.deepEqual([v.range, v.mode, v.bypass, v.speed, v.depth, 'bogus' in v], [1200, 2, 1, 1, 2, false]);
  const rises = [0.1, 0.5, 0.6, 0.2, 0.4].map((l) => mergeNative(v, { _envelopeLevel: l }));
  assert.deepEqual(rises, [false, true, false, false, true]);
  for (const junk of [null, undefined, 7, 'x', [1]]) assert.equal(mergeNative(v, junk), false);
  assert.equal(Object.keys(v).length, Object.keys(INITIAL_VALUES).length);
});

test('mode rules', () => {
  const cases = [
    [{ mode: 0, tempoSync: 0 }, { envelope: false, speedLocked: false, scopeLabel: 'LFO' }],
    [{ mode: 0, tempoSync: 5 }, { envelope: false, speedLocked: true, scopeLabel: 'LFO' }],
    [{ mode: 1, tempoSync: 1 }, { envelope: false, speedLocked: true, scopeLabel: 'S/H' }],
    [{ mode: 2, tempoSync: 5 }, { envelope: true, speedLocked: false, scopeLabel: 'ENV' }],
    [{ mode: 7, tempoSync: 0 }, { envelope: false, speedLocked: false, scopeLabel: 'LFO' }],
    [{}, { envelope: false, speedLocked: false, scopeLabel: 'LFO' }],
  ];
  for (const [values, expect] of cases) {
    const got = modeView(values);
    assert.deepEqual({ envelope: got.envelope, speedLocked: got.speedLocked, scopeLabel: got.scopeLabel }, expect, JSON.stringify(values));
  }
});

test('chips and LED', () => {
  assert.deepEqual(chipView(CHIP_BY_PARAM.filterType, { filterType: 7 }), { label: 'LP', active: true, aria: 'Filter type, currently Low Pass. Click to cycle' });
  assert.equal(chipView(CHIP_BY_PARAM.quality, { quality: 2 }).active, true);
  assert.equal(chipView(CHIP_BY_PARAM.quality, { quality: 0 }).active, false);
  assert.equal(chipView(CHIP_BY_PARAM.quality, { quality: -1 }).active, false);
  const cases = [[{ _effectiveLfoHz: 0.05 }, 10], [{ _effectiveLfoHz: 40 }, 0.05], [{ _effectiveLfoHz: 2 }, 0.5], [{ speed: 4 }, 0.25], [{ _effectiveLfoHz: 0 }, 10], [{ mode: 2, _effectiveLfoHz: 2 }, null]];
  for (const [values, period] of cases) assert.equal(ledPeriod(values), period, JSON.stringify(values));
});

test('mode keys walk the panel order Filter, Envelope, Sample/Hold', () => {
  const cases = [['ArrowRight', 0, 2], ['ArrowDown', 2, 1], ['ArrowRight', 1, 0], ['ArrowLeft', 0, 1], ['ArrowUp', 2, 0], ['Home', 1, 0], ['End', 0, 1], ['Tab', 0, null]];
  for (const [key, from, to] of cases) assert.equal(modeForKey(key, from), to, `${key} from ${from}`);
});

test('document shortcuts: precedence', () => {
  const idle = { vexapediaOpen: false, valueEntryOpen: false, selectOpen: false, saveOpen: false, browserOpen: false, menuOpen: false, focus: 'none', menuParam: null };
  const body = { tagName: 'BODY' };
  const key = (k, extra = {}) => ({ key: k, target: body, ...extra });
  const cases = [
    [key('ArrowRight'), idle, 'next'], [key('ArrowLeft'), idle, 'prev'], [key(' '), idle, 'power'], [key('x', { code: 'Space' }), idle, 'power'],
    [key(' '), { ...idle, focus: 'control' }, null], [key('s', { ctrlKey: true }), idle, 'save'], [key('S', { metaKey: true }), idle, 'save'],
    [key('Escape'), idle, 'blur'], [key('Escape'), { ...idle, selectOpen: true, valueEntryOpen: true }, 'cancelEntry'],
    [key('Escape'), { ...idle, selectOpen: true }, 'closeSelect'], [key('Escape'), { ...idle, selectOpen: true, vexapediaOpen: true }, null],
    [key('Escape'), { ...idle, saveOpen: true, browserOpen: true }, 'closeSave'], [key('Escape'), { ...idle, browserOpen: true }, 'closeBrowser'],
    [key('ArrowRight', { target: { tagName: 'INPUT' } }), idle, null], [key(' ', { target: { tagName: 'INPUT' } }), idle, null],
    [key('Escape', { target: { tagName: 'INPUT' } }), { ...idle, selectOpen: true }, 'closeSelect'],
    [key('Escape', { target: { tagName: 'INPUT' } }), { ...idle, selectOpen: true, valueEntryOpen: true }, null],
    [key('Escape', { target: { tagName: 'INPUT' } }), { ...idle, saveOpen: true }, null], [key('ArrowRight', { defaultPrevented: true }), idle, null],
    [key('ArrowRight', { ctrlKey: true }), idle, null],
    // With a control focused or a dialog open, Space and the arrows stay with them.
    [key(' '), { ...idle, focus: 'presetChip' }, null], [key('ArrowLeft'), { ...idle, focus: 'control' }, null],
    [key('ArrowRight'), { ...idle, focus: 'presetChip' }, 'next'], [key('ArrowRight'), { ...idle, selectOpen: true }, null],
    [key('ArrowLeft'), { ...idle, valueEntryOpen: true }, null], [key('ArrowLeft'), { ...idle, menuOpen: true }, null],
    // Undo and redo, the menu key.
    [key('z', { ctrlKey: true }), idle, 'undo'], [key('Z', { ctrlKey: true, shiftKey: true }), idle, 'redo'], [key('y', { ctrlKey: true }), idle, 'redo'],
    [key('z', { metaKey: true }), idle, 'undo'], [key('z', { ctrlKey: true, target: { tagName: 'INPUT', type: 'text' } }), idle, null],
    [key('z', { ctrlKey: true, target: { tagName: 'INPUT', type: 'range' } }), idle, 'undo'],
    [key('ContextMenu'), { ...idle, menuParam: 'range' }, 'menu'], [key('F10', { shiftKey: true }), { ...idle, menuParam: 'mode' }, 'menu'],
    [key('ContextMenu'), idle, null], [key('F10'), { ...idle, menuParam: 'range' }, null],
  ];
  for (const [e, state, action] of cases) assert.equal(shortcutFor(e, state), action, JSON.stringify([e.key, state]));
});

test('menu and tooltip placement stay inside the view', () => {
  assert.deepEqual(placeMenu(1090, 500, 180, 120, 1100, 510), { left: 916, top: 386 });
  assert.deepEqual(placeMenu(-20, 2, 180, 120, 1100, 510), { left: 4, top: 4 });
  const above = placeTooltip({ left: 500, top: 200, width: 50, height: 50, bottom: 250 }, 120, 50, 1100);
  assert.deepEqual([above.left, above.top, above.arrow], [465, 138, 'bottom']);
  const flipped = placeTooltip({ left: 1060, top: 30, width: 30, height: 20, bottom: 50 }, 120, 50, 1100);
  assert.deepEqual([flipped.left, flipped.top, flipped.arrow], [970, 62, 'top']);
  assert.ok(flipped.arrowShift > 0, 'the arrow still points at the element');
});

test('tooltip lines and encyclopedia articles', () => {
  const values = { ...INITIAL_VALUES };
  assert.deepEqual(tooltipLines('mode', values, 1), ['Mode', 'Sample/Hold', '3 modes']);
  assert.deepEqual(tooltipLines('mode', values, 0), ['Mode', 'Filter (current)', '3 modes']);
  assert.deepEqual(tooltipLines('quality', values), ['Quality', 'Std (4\u00d7)', '4 levels \u2014 session-wide']);
  assert.deepEqual(tooltipLines('sensitivity', values), ['Sensitivity', '6.0x', '1.0x \u2013 12.0x']);
  assert.deepEqual(tooltipLines('bypass', { bypass: 1 }), ['Power', 'Bypassed', 'Active / Bypassed']);
  assert.equal(tooltipLines('nothing', values), null);
  const art = [['range', {}, 'control-range'], ['bypass', {}, 'control-power'], ['mode', { mode: 1 }, 'mode-sample-hold'], ['filterType', { filterType: 9 }, 'filter-lp'],
    ['filterType', { filterType: 3 }, 'filter-notch'], ['cabinet', { cabinet: 0 }, 'cabinet-direct'], ['cabinet', { cabinet: 2 }, 'cabinet-rotating'], ['tempoSync', {}, 'tempo-sync'], ['some-article', {}, 'some-article']];
  for (const [id, v, expect] of art) assert.equal(paramToArticle(id, v), expect, id);
});
