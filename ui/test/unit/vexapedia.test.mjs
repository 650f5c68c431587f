import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { parseInline, inlineText, wikiIds, decodeEntities } from '../../src/vexapedia/inline.js';
import { normaliseContent, sidebarGroups, matchesQuery } from '../../src/vexapedia/content.js';
import { SELECT_DIALOGS } from '../../src/markup/select-options.js';
import { renderPage } from '../../src/markup/page.js';
import { CATEGORIES, CATEGORY_OF, ALL_IDS } from '../fixtures/vexapedia-articles.mjs';

const shipped = JSON.parse(await readFile(new URL('../../src/vexapedia/content.json', import.meta.url), 'utf8'));

test('inline markup: strong, em and wiki links become nodes; anything else stays text', () => {
  assert.deepEqual(parseInline('a <strong>b <em>c</em></strong> d'), ['a ', { tag: 'strong', source: 'strong', children: ['b ', { tag: 'em', source: 'em', children: ['c'] }] }, ' d']);
  const [link] = parseInline('<span class="wiki-link" data-wiki="q-factor">Q</span>');
  assert.deepEqual([link.tag, link.id, link.children], ['wiki', 'q-factor', ['Q']]);
  const hostile = '<img src=x onerror="alert(1)"><script>alert(2)</script> &lt;b&gt; &amp; &#x2014; &bogus;';
  assert.equal(inlineText(parseInline(hostile)), '<img src=x onerror="alert(1)"><script>alert(2)</script> <b> & \u2014 &bogus;');
  assert.ok(parseInline(hostile).every((n) => typeof n === 'string'), 'no element from unknown tags');
  // Unbalanced tags: a stray close is dropped, an open one closes at the end.
  assert.equal(inlineText(parseInline('x</em> <strong>y')), 'x y');
  assert.equal(inlineText(parseInline(undefined)), '');
  assert.deepEqual(wikiIds('<span class="x wiki-link" data-wiki="a">A</span> <span class="wiki-link">no id</span> <em><span class="wiki-link" data-wiki="b">B</span></em>'), ['a', 'b']);
  assert.equal(decodeEntities('&#0; &#xD800; &#65;'), '&#0; &#xD800; A');
});

test('content: malformed documents reduce to what the viewer can show', () => {
  for (const junk of [null, 7, 'x', [], { categories: 'x', entries: [] }]) {
    assert.deepEqual(normaliseContent(junk), { meta: {}, categories: [], entries: {} });
  }
  const c = normaliseContent({
    categories: [{ id: 'a', name: 'A' }, { id: 'b', name: 'B', icon: '*' }, { name: 'no id' }, 'x'],
    entries: { one: { title: 'One', category: 'a', related: ['two', 5], content: [{ type: 'paragraph', text: 'p' }, 'junk'] }, two: null, three: { title: 'Three', category: 'zzz' } },
  });
  assert.deepEqual(c.categories.map((k) => [k.id, k.icon]), [['a', '\u25c7'], ['b', '*']]);
  assert.deepEqual(Object.keys(c.entries), ['one', 'three']);
  assert.deepEqual([c.entries.one.related, c.entries.one.content.length], [['two'], 1]);
  // Categories without articles are left out of the sidebar.
  assert.deepEqual(sidebarGroups(c).map((g) => g.category.id), ['a']);
  assert.equal(matchesQuery(c.entries.one, 'on'), true);
  assert.equal(matchesQuery(c.entries.one, 'zz'), false);
});

test('shipped content: categories and article ids as the panel expects, every link resolves', () => {
  assert.deepEqual(shipped.categories.map((c) => [c.id, c.name, c.icon]), CATEGORIES);
  const entries = Object.entries(shipped.entries);
  assert.ok(entries.length >= 10);
  const types = new Set();
  for (const [key, e] of entries) {
    assert.equal(e.id, key);
    assert.equal(e.category, CATEGORY_OF[key], `${key} in its category`);
    assert.ok(['beginner', 'intermediate', 'advanced'].includes(e.difficulty), key);
    assert.ok(typeof e.title === 'string' && e.title && typeof e.brief === 'string' && e.brief, key);
    const texts = [e.brief];
    for (const b of e.content) {
      types.add(b.type);
      if (b.text) texts.push(b.text);
      for (const item of b.items || []) texts.push(...(typeof item === 'string' ? [item] : [item.label, item.value]));
    }
    assert.equal(e.content[e.content.length - 1].type, 'tip', `${key} ends with a tip`);
    for (const id of [...texts.flatMap(wikiIds), ...e.related]) assert.ok(id in shipped.entries, `${key} links to ${id}`);
  }
  assert.deepEqual([...types].sort(), ['heading', 'list', 'paragraph', 'spec', 'tip', 'warning']);
  for (const cat of CATEGORIES) assert.ok(entries.some(([, e]) => e.category === cat[0]), `an article in ${cat[0]}`);
  const home = shipped.entries.home;
  const homeLinks = home.content.flatMap((b) => [b.text, ...(b.items || [])]).filter(Boolean).flatMap(wikiIds);
  for (const id of ['zuv1-overview', 'mode-filter', 'mode-sample-hold', 'factory-presets']) assert.ok(homeLinks.includes(id), `home links to ${id}`);
});

test('every wiki link on the panel names an article of the encyclopedia', () => {
  const page = renderPage({ css: '', script: '' });
  const ids = [...page.matchAll(/data-wiki="([^"]+)"/g)].map((m) => m[1]);
  assert.ok(ids.length >= SELECT_DIALOGS.length, `found ${ids.length}`);
  for (const id of ids) assert.ok(ALL_IDS.includes(id), id);
});
