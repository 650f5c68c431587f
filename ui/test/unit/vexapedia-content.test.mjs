// The encyclopedia's content checked against what the product does: its structure, its links, and
// every range, default, unit, choice, preset name, shortcut and CPU figure an article quotes, read
// from the sources that define them (the page's tables, the processor's parameter table, the
// factory bank, the README's measurements).
//
// Conventions the articles follow so that their numbers can be checked:
// - a "spec" (label and value) block with `param` describes that parameter; its rows "Range",
//   "Default", "Unit" and "Choices" are checked, and in a choice parameter's block every other row
//   is named by a choice;
// - a factory preset is named as <em class="preset">Name</em>;
// - a "spec" block with `keys` ("page", "knob" or "mode") lists keys as "Ctrl+S / Cmd+S";
// - a "spec" block with `cpu` ("modes" or "cases") quotes the README's Performance tables.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  PARAMETER, INITIAL_VALUES, KNOB_CONFIG, CABINET_RATE, CABINET_SLIDERS, MODE_NAMES, FILTER_TYPE_OPTIONS, FILTER_TYPE_LONG,
  TEMPO_SYNC_OPTIONS, QUALITY_OPTIONS, QUALITY_NAMES, LFO_WAVEFORM_OPTIONS, LFO_WAVEFORM_LONG, CABINET_OPTIONS,
  CABINET_LONG, OTA_OPTIONS, OTA_LONG,
} from '../../src/tables.js';
import { formatKnob, FORMATTERS } from '../../src/formatters.js';
import { getParamStrategy } from '../../src/strategies.js';
import { shortcutFor } from '../../src/shortcuts.js';
import { KnobController, KEY_STEP } from '../../src/knob.js';
import { modeForKey } from '../../src/controls.js';
import { paramToArticle } from '../../src/wiki.js';
import { SELECT_DIALOGS } from '../../src/markup/select-options.js';
import { build } from '../../build.mjs';

const UI = join(dirname(fileURLToPath(import.meta.url)), '../..');
const REPO = join(UI, '..');
const CONTENT_PATH = join(UI, 'src/vexapedia/content.json');
const source = (path) => readFile(join(REPO, path), 'utf8');

// UTF-8 throughout: the page reads the document with fetch, which decodes JSON as UTF-8 whatever the route's headers say.
const content = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(await readFile(CONTENT_PATH)));
const entries = Object.values(content.entries);

// The sidebar's fixed layout: categories and their articles, in display order.
const LAYOUT = [
  ['zuv1', 'ZUV-1', '\u25c7', ['home', 'zuv1-overview', 'signal-flow-zuv1', 'from-blueprint-to-plugin']],
  ['modes', 'Modes', '\u25ce', ['mode-filter', 'mode-envelope', 'mode-sample-hold']],
  ['controls', 'Controls', '\u25ef', [
    'control-range', 'control-resonance', 'control-speed', 'control-depth', 'control-mix', 'control-output',
    'control-sensitivity', 'control-attack', 'control-quality', 'control-power', 'ota-model', 'cabinet', 'cabinet-direct',
    'cabinet-rotating', 'cabinet-2mic', 'cabinet-mic-spacing', 'cabinet-mic-angle', 'cabinet-rotor-rate', 'lfo-waveform']],
  ['filter-types', 'Filter Types', '\u2240', ['filter-lp', 'filter-bp', 'filter-hp', 'filter-notch', 'filter-peak']],
  ['sync', 'Tempo Sync', '\u2669', ['tempo-sync']],
  ['theory', 'Theory', '\u25b3', [
    'tempo-sync-explained', 'state-variable-filter', 'pedal-svf', 'ota-bandwidth', 'lfo-modulation', 'sample-and-hold',
    'avalanche-noise', 'gaussian-noise', 'tpt-discretisation', 'ota-amplifier', 'q-factor', 'box-muller-transform',
    'jfet-junction-fet', 'sh-droop', 'halfband-filter', 'asymmetric-capacitor-model', 'trapezoidal-integration',
    'frequency-pre-warping', 'equal-power-crossfade', 'denormal-numbers', 'doppler-effect']],
  ['history', 'History', '\u2761', ['zuv1-hardware', 'filter-designer', 'notable-player', 'rotary-speaker-cabinet']],
  ['presets', 'Presets', '\u2726', ['factory-presets']],
  ['workflow', 'Workflow', '\u2318', ['keyboard-shortcuts', 'performance']],
];
const BLOCK_FIELDS = {
  paragraph: ['text'], heading: ['text'], tip: ['text'], warning: ['text'], list: ['items'], spec: ['items'],
};

/** Every marked-up text of an article, with where it sits. */
function* texts(article) {
  yield [article.brief, 'brief'];
  for (const [i, b] of article.content.entries()) {
    if (typeof b.text === 'string') yield [b.text, `block ${i}`];
    if (b.type === 'list') for (const item of b.items) yield [item, `block ${i}`];
    if (b.type === 'spec') for (const row of b.items) yield [`${row.label}: ${row.value}`, `block ${i}`];
  }
}
const plain = (markup) => markup.replace(/<[^>]*>/g, '');
const numbers = (text) => [...plain(text).matchAll(/\d+(?:\.\d+)?/g)].map((m) => Number(m[0]));
const labelledBlocks = (pred) => entries.flatMap((a) => a.content.filter((b) => b.type === 'spec' && pred(b)).map((b) => [a, b]));

test('content: categories, articles and their order, difficulties, and the shape of every article', () => {
  assert.deepEqual(Object.keys(content).sort(), ['categories', 'entries', 'meta']);
  assert.deepEqual(content.categories, LAYOUT.map(([id, name, icon]) => ({ id, name, icon })));
  assert.deepEqual(Object.keys(content.entries), LAYOUT.flatMap(([, , , ids]) => ids));
  assert.equal(content.meta.totalEntries, 60);

  const counts = { beginner: 0, intermediate: 0, advanced: 0 };
  for (const [category, , , ids] of LAYOUT) {
    for (const id of ids) {
      const a = content.entries[id];
      assert.equal(a.id, id);
      assert.equal(a.category, category, id);
      assert.ok(a.difficulty in counts, `${id}: difficulty`);
      counts[a.difficulty] += 1;
      assert.ok(typeof a.title === 'string' && a.title && !/[<>]/.test(a.title), `${id}: plain title`);
      assert.ok(typeof a.brief === 'string' && plain(a.brief).length >= 20, `${id}: brief`);
      for (const [i, b] of a.content.entries()) {
        assert.ok(b.type in BLOCK_FIELDS, `${id} block ${i}: type ${b.type}`);
        for (const f of BLOCK_FIELDS[b.type]) assert.ok(b[f] !== undefined, `${id} block ${i}: ${f}`);
        if (b.type === 'list') assert.ok(b.items.length >= 2 && b.items.every((s) => typeof s === 'string' && s), `${id} block ${i}`);
        if (b.type === 'spec') assert.ok(b.items.length >= 1 && b.items.every((r) => typeof r.label === 'string' && typeof r.value === 'string' && r.label && r.value), `${id} block ${i}`);
      }
      // An opening paragraph that answers "what does this do to my sound", a body, a closing tip.
      assert.ok(a.content.length >= 3, `${id}: too short`);
      assert.equal(a.content[0].type, 'paragraph', `${id}: opens with a paragraph`);
      assert.ok(plain(a.content[0].text).length >= 120, `${id}: opening paragraph too thin`);
      assert.ok(a.content.slice(1, -1).some((b) => b.type !== 'tip'), `${id}: body`);
      assert.equal(a.content.at(-1).type, 'tip', `${id}: ends with a tip`);
    }
  }
  assert.deepEqual(counts, { beginner: 27, intermediate: 19, advanced: 14 });

  const e = content.entries['tempo-sync-explained'];
  assert.equal(e.difficulty, 'intermediate');
  assert.deepEqual(e.related, ['tempo-sync', 'control-speed', 'lfo-modulation']);
  assert.deepEqual(e.content.map((b) => b.type), ['paragraph', 'heading', 'paragraph', 'spec', 'heading', 'paragraph', 'tip']);
  const home = [...texts(content.entries.home)].map(([t]) => t).join(' ');
  for (const id of ['zuv1-overview', 'mode-filter', 'mode-sample-hold', 'factory-presets']) assert.ok(home.includes(`data-wiki="${id}"`), id);
});

test('content: markup is only strong, em and wiki links, and every link and related id resolves', () => {
  for (const a of entries) {
    for (const [text, where] of texts(a)) {
      for (const [tag] of text.matchAll(/<[^>]*>/g)) {
        assert.match(tag, /^<(\/?(strong|em|span)|em class="preset"|span class="wiki-link" data-wiki="[a-z0-9-]+")>$/, `${a.id} ${where}: ${tag}`);
      }
      assert.equal((text.match(/<span/g) || []).length, (text.match(/<\/span>/g) || []).length, `${a.id} ${where}`);
      assert.ok(!/&(?![a-z]+;|#\d+;)/.test(text), `${a.id} ${where}: bare ampersand`);
      for (const [, id] of text.matchAll(/data-wiki="([^"]+)"/g)) assert.ok(id in content.entries, `${a.id} ${where}: link to ${id}`);
    }
    assert.ok(Array.isArray(a.related) && a.related.length >= 1, `${a.id}: related`);
    assert.equal(new Set(a.related).size, a.related.length, `${a.id}: related repeats`);
    for (const id of a.related) assert.ok(id in content.entries && id !== a.id, `${a.id}: related ${id}`);
  }
  // Links from the select dialogs, and "What is this?" for every parameter and value.
  for (const d of SELECT_DIALOGS) {
    for (const text of [d.subtitle, ...d.options.map((o) => o.desc)]) {
      for (const [, id] of String(text).matchAll(/\[\[[^|\]]+\|([^\]]+)\]\]/g)) assert.ok(id in content.entries, `${d.id}: ${id}`);
    }
  }
  for (const param of Object.keys(INITIAL_VALUES).filter((k) => !k.startsWith('_')).concat('home')) {
    for (const v of [0, 1, 2, 3, 4, 7]) {
      const id = paramToArticle(param, { ...INITIAL_VALUES, mode: Math.min(v, 2), filterType: v, cabinet: Math.min(v, 2) });
      assert.ok(id in content.entries, `${param}=${v}: ${id}`);
    }
  }
});

/** The host's ranges, defaults and choice names by parameter id (the page's build prints them from the C++ table). */
function hostParameters() {
  return Object.fromEntries(Object.entries(PARAMETER).map(([id, p]) => [id, {
    choices: p.kind === 'choice' ? p.choices : null, minimum: p.min, maximum: p.max, defaultValue: p.default,
  }]));
}

const SWITCH_NAMES = (id) => [[0, 1].map((v) => getParamStrategy(id).format(v))];
const PAGE_CHOICES = {
  mode: [MODE_NAMES], filterType: [FILTER_TYPE_OPTIONS, FILTER_TYPE_LONG], tempoSync: [TEMPO_SYNC_OPTIONS],
  quality: [QUALITY_OPTIONS, QUALITY_NAMES], lfoWaveform: [LFO_WAVEFORM_OPTIONS, LFO_WAVEFORM_LONG],
  cabinet: [CABINET_OPTIONS, CABINET_LONG], otaModel: [OTA_OPTIONS, OTA_LONG],
  bypass: SWITCH_NAMES('bypass'), cabinet2mic: SWITCH_NAMES('cabinet2mic'),
};
const slider = (id) => CABINET_SLIDERS.find((s) => s.param === id);
/** A continuous parameter as the page knows it: range, default and the unit its readout shows. */
const PAGE_REALS = {
  ...Object.fromEntries(Object.entries(KNOB_CONFIG).map(([id, c]) => [id, {
    min: c.min, max: c.max, default: c.default, unit: formatKnob(id, c.default, { mode: 0 }).replace(/[\d.+\u2212-]/g, '').trim(),
  }])),
  cabinetRate: { ...CABINET_RATE, unit: FORMATTERS.rotorRate(1).replace(/[\d.]/g, '').trim() },
  cabinetMicSpacing: { min: slider('cabinetMicSpacing').min, max: slider('cabinetMicSpacing').max, default: INITIAL_VALUES.cabinetMicSpacing, unit: FORMATTERS.degrees(0).replace(/[\d.]/g, '') },
  cabinetMicAngle: { min: slider('cabinetMicAngle').min, max: slider('cabinetMicAngle').max, default: INITIAL_VALUES.cabinetMicAngle, unit: FORMATTERS.degrees(0).replace(/[\d.]/g, '') },
};

test('content: every quoted range, default, unit and choice matches the page\'s tables and the processor', async () => {
  const host = hostParameters();
  const beats = Object.fromEntries([...(await source('dsp/TempoSync.cpp')).matchAll(/case (\d+):\s*return ([\d.]+);/g)].map((m) => [Number(m[1]), Number(m[2])]));
  const qualityFactor = (i) => SELECT_DIALOGS.find((d) => d.param === 'quality').options[i].name.match(/\d+\u00d7/)[0];
  const described = new Set();

  for (const [a, block] of labelledBlocks((b) => b.param !== undefined)) {
    const id = block.param;
    const where = `${a.id} (${id})`;
    assert.ok(id in INITIAL_VALUES, `${where}: unknown parameter`);
    const real = PAGE_REALS[id];
    const lists = PAGE_CHOICES[id];
    assert.ok(real || lists, where);
    const rows = Object.fromEntries(block.items.map((r) => [r.label, r.value]));
    if ('Default' in rows) described.add(id);

    if (real) {
      assert.ok('Range' in rows && 'Default' in rows && 'Unit' in rows, `${where}: Range, Default and Unit rows`);
      assert.deepEqual(numbers(rows.Range).slice(0, 2), [real.min, real.max], `${where}: range`);
      assert.equal(numbers(rows.Default)[0], real.default, `${where}: default`);
      assert.equal(real.default, INITIAL_VALUES[id], `${where}: page default`);
      assert.ok(rows.Unit.includes(real.unit), `${where}: unit ${real.unit}`);
      // The page and the processor agree on what the article quotes.
      assert.deepEqual([host[id].minimum, host[id].maximum, host[id].defaultValue], [real.min, real.max, real.default], `${where}: host`);
      continue;
    }
    const names = [...lists, ...(host[id].choices ? [host[id].choices] : [])];
    const def = INITIAL_VALUES[id];
    if ('Default' in rows) assert.ok(names.some((n) => rows.Default.startsWith(n[def])), `${where}: default ${rows.Default}`);
    if ('Choices' in rows) assert.ok(names.some((n) => n.join(', ') === rows.Choices), `${where}: choices ${rows.Choices}`);
    for (const { label, value } of block.items.filter((r) => !['Default', 'Choices', 'Range', 'Unit'].includes(r.label))) {
      const index = names.map((n) => n.indexOf(label)).find((i) => i >= 0);
      assert.ok(index !== undefined, `${where}: "${label}" names no choice`);
      if (id === 'tempoSync' && index > 0) assert.equal(numbers(value)[0], beats[index], `${where}: beats for ${label}`);
      if (id === 'quality') assert.ok(value.startsWith(qualityFactor(index)), `${where}: ${label} is ${qualityFactor(index)}`);
    }
  }
  // Every knob, switch and choice except the mode (three articles of their own) has its range or
  // choices and its default quoted somewhere.
  const all = Object.keys(INITIAL_VALUES).filter((k) => !k.startsWith('_') && k !== 'mode');
  assert.deepEqual(all.filter((id) => !described.has(id)), []);
  for (const id of Object.keys(KNOB_CONFIG)) {
    assert.ok(content.entries[`control-${id}`].content.some((b) => b.param === id), `control-${id} describes ${id}`);
  }
});

test('content: every quoted factory preset exists, and the factory article lists each under its category', async () => {
  // Each bank row opens with its name and category: { "Classic Auto-Wah", "Filter", { .speed = … } ….
  const bank = new Map([...(await source('presets/FactoryBank.cpp')).matchAll(/\{ "([^"]+)", "([^"]+)", \{/g)].map((m) => [m[1], m[2]]));
  assert.equal(bank.size, 41);
  for (const a of entries) {
    for (const [text, where] of texts(a)) {
      for (const [, name] of text.matchAll(/<em class="preset">([^<]*)<\/em>/g)) assert.ok(bank.has(name), `${a.id} ${where}: "${name}"`);
    }
  }
  const listed = new Map();
  let heading = null;
  for (const b of content.entries['factory-presets'].content) {
    if (b.type === 'heading') heading = b.text;
    for (const [text] of texts({ brief: '', content: [b] })) {
      for (const [, name] of text.matchAll(/<em class="preset">([^<]*)<\/em>/g)) if (b.type !== 'tip') listed.set(name, heading);
    }
  }
  assert.deepEqual([...listed.keys()].sort(), [...bank.keys()].sort());
  for (const [name, category] of bank) assert.equal(listed.get(name), category, name);
});

/** "Ctrl+S / Cmd+S" as key events. */
const KEY_NAMES = { Space: ' ', Esc: 'Escape', Enter: 'Enter', Home: 'Home', End: 'End', Tab: 'Tab', '\u2190': 'ArrowLeft', '\u2192': 'ArrowRight', '\u2191': 'ArrowUp', '\u2193': 'ArrowDown' };
function keyEvents(label) {
  return label.split(' / ').map((combo) => {
    const parts = combo.split('+');
    const key = parts.pop();
    const e = { ctrlKey: parts.includes('Ctrl'), metaKey: parts.includes('Cmd'), shiftKey: parts.includes('Shift'), altKey: parts.includes('Alt') };
    assert.ok(parts.every((m) => ['Ctrl', 'Cmd', 'Shift', 'Alt'].includes(m)), label);
    const name = KEY_NAMES[key] ?? (/^[A-Z]$/.test(key) ? key.toLowerCase() : null);
    assert.ok(name, `${label}: unknown key ${key}`);
    return { ...e, key: name, code: name === ' ' ? 'Space' : '', target: { tagName: 'DIV' }, defaultPrevented: false };
  });
}
const NO_STATE = { vexapediaOpen: false, valueEntryOpen: false, selectOpen: false, saveOpen: false, browserOpen: false, knobFocused: false };
/** What a focused knob does with a key: handled or not, and the step it took. */
function knobKey(e) {
  let handled = false;
  let target = null;
  const knob = Object.assign(Object.create(KnobController.prototype), {
    config: KNOB_CONFIG.mix, currentNorm: () => 0.5, oneGesture: (v) => { target = v; }, element: { blur() {} },
  });
  knob.onKeyDown({ ...e, preventDefault() { handled = true; }, stopPropagation() {} });
  return { handled, step: target === null ? null : Math.abs(target - 50) / 100 };
}

test('content: every shortcut an article lists is one the page handles', () => {
  const tables = labelledBlocks((b) => b.keys !== undefined);
  assert.deepEqual([...new Set(tables.map(([, b]) => b.keys))].sort(), ['knob', 'mode', 'page']);
  for (const [a, block] of tables) {
    for (const { label, value } of block.items) {
      for (const e of keyEvents(label)) {
        const where = `${a.id}: ${label}`;
        if (block.keys === 'page') assert.ok(shortcutFor(e, NO_STATE), where);
        if (block.keys === 'mode') assert.ok(modeForKey(e.key, 0) !== null, where);
        if (block.keys === 'knob') {
          const { handled, step } = knobKey(e);
          assert.ok(handled, where);
          const quoted = value.match(/([\d.]+) %/);
          if (quoted && step !== null) assert.equal(Number(quoted[1]) / 100, KEY_STEP[e.shiftKey ? 1 : 0], where);
        }
      }
    }
  }
  // A key combination named anywhere else must be a page shortcut too.
  for (const a of entries) {
    for (const [text, where] of texts(a)) {
      for (const [combo] of plain(text).matchAll(/\b(?:Ctrl|Cmd)\+[A-Z]\b/g)) {
        for (const e of keyEvents(combo)) assert.ok(shortcutFor(e, NO_STATE), `${a.id} ${where}: ${combo}`);
      }
    }
  }
});

test('content: CPU figures and latencies are the README\'s', async () => {
  const readme = await source('README.md');
  const modes = new Map([...readme.matchAll(/^\| (Off|Eco|Standard|High) \| (Filter|Sample\/Hold|Envelope) \| (Authentic|Smooth) \| ([\d.]+) % [^|]*\| ([\d.]+) % /gm)]
    .map((m) => [`${m[1]} \u00b7 ${m[2]} \u00b7 ${m[3]}`, [Number(m[4]), Number(m[5])]]));
  assert.equal(modes.size, 24);
  const cases = [...readme.matchAll(/^\| ([A-Z][^|]*?) \| ([\d.]+) % \(/gm)].map((m) => [m[1], Number(m[2])]);
  const figures = new Set([...readme.matchAll(/(\d+\.\d+) %/g)].map((m) => m[1]));
  const latency = readme.match(/constant (\d+)-sample latency/)[1];

  for (const [a, block] of labelledBlocks((b) => b.cpu !== undefined)) {
    for (const { label, value } of block.items) {
      if (block.cpu === 'modes') assert.deepEqual(numbers(value), modes.get(label), `${a.id}: ${label}`);
      else {
        const row = cases.find(([name]) => name.startsWith(label.split(' (')[0]));
        assert.ok(row, `${a.id}: ${label}`);
        assert.deepEqual(numbers(value), [row[1]], `${a.id}: ${label}`);
      }
    }
  }
  for (const a of entries) {
    for (const [text, where] of texts(a)) {
      const t = plain(text);
      for (const [, n] of t.matchAll(/(\d+\.\d{2,3}) %/g)) assert.ok(figures.has(n), `${a.id} ${where}: ${n} %`);
      for (const [, n] of t.matchAll(/(\d+)[- ]samples?\b/g)) {
        // A delay in samples is the reported latency; other sample counts are the README's (its benchmark blocks).
        if (/laten|\blate\b|delay/i.test(t)) assert.equal(n, latency, `${a.id} ${where}: ${n} samples late`);
        else assert.ok(new RegExp(`${n}[- ]sample`).test(readme), `${a.id} ${where}: ${n} samples`);
      }
    }
  }
});

test('content: the built page carries the content document unchanged', async () => {
  const dir = await mkdtemp(join(tmpdir(), 'velmor-vexapedia-'));
  try {
    await build(dir);
    const built = await readFile(join(dir, 'vexapedia/content.json'));
    assert.ok(built.equals(await readFile(CONTENT_PATH)));
    assert.deepEqual(Object.keys(JSON.parse(built.toString('utf8')).entries).length, 60);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
