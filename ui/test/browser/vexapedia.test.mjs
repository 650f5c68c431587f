import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, feed, centreOf, settle } from '../../tools/page-harness.mjs';
import { fixtureContent, CATEGORIES, ARTICLES } from '../fixtures/vexapedia-articles.mjs';

let session;
before(async () => { session = await startSession(); });
after(async () => { if (session) await session.close(); });

const W = (id, text) => `<span class="wiki-link" data-wiki="${id}">${text}</span>`;
// One article that uses every block type, inline markup, hostile text and a mixed related list.
const SHOWCASE = {
  id: 'control-range',
  title: 'Range <b>&</b>',
  category: 'controls',
  brief: `The <em>centre</em> of the ${W('mode-filter', 'sweep')}.`,
  difficulty: 'intermediate',
  content: [
    { type: 'paragraph', text: `A <strong>bold</strong> start with a ${W('q-factor', 'Q link')} and <img src=x onerror="window.__pwned=1">.` },
    { type: 'heading', text: 'Heading <em>two</em>' },
    { type: 'list', items: ['one', `two ${W('no-such-article', 'dead link')}`, 'three'] },
    { type: 'tip', text: 'A tip.' },
    { type: 'warning', text: 'A warning.' },
    { type: 'spec', items: [{ label: 'Range', value: '80 Hz to 3 kHz' }, { label: 'Default', value: '<strong>500</strong> Hz' }] },
    { type: 'video', text: 'never shown' },
  ],
  related: ['control-depth', 'no-such-article', 'mode-filter'],
};
const NO_VALID_RELATED = { ...fixtureContent().entries['filter-hp'], related: ['nope', 'nada'] };
const CONTENT = fixtureContent({
  'control-range': SHOWCASE,
  'filter-hp': NO_VALID_RELATED,
  'cabinet-rotating': { ...fixtureContent().entries['cabinet-rotating'], title: 'Rotating rotor cabinet' },
  'cabinet-rotor-rate': { ...fixtureContent().entries['cabinet-rotor-rate'], brief: 'How fast the <em>rotor</em> spins.' },
  'doppler-effect': { ...fixtureContent().entries['doppler-effect'], brief: `Pitch from a moving ${W('cabinet', 'rotor')}.` },
});

/** Serves a content document (or a failure) in place of the shipped one. */
const withContent = (body, { status = 200, delay = null } = {}) => (page) => page.route('**/vexapedia/content.json', async (route) => {
  if (delay) await delay;
  await route.fulfill({ status, contentType: 'application/json', body: typeof body === 'string' ? body : JSON.stringify(body) });
});
const openWith = async (body, options) => {
  const page = await session.open({ prepare: withContent(body, options) });
  if (!options || !options.delay) await page.waitForFunction(() => window.Vexapedia && window.Vexapedia.content !== null);
  return page;
};
const state = (page) => page.evaluate(() => ({
  open: Vexapedia.isOpen,
  active: document.getElementById('vexapedia-modal').classList.contains('active'),
  entry: Vexapedia.currentEntry,
  title: document.querySelector('#vexapedia-content .vexapedia-article-title')?.textContent ?? null,
  welcome: !!document.querySelector('#vexapedia-content .vexapedia-welcome'),
}));

test('an article renders every block type from DOM nodes, never from the text as markup', async () => {
  const page = await openWith(CONTENT);
  await page.evaluate(() => Vexapedia.open('control-range'));
  const view = await page.evaluate(() => {
    const a = document.querySelector('#vexapedia-content .vexapedia-article');
    const body = a.querySelector('.vexapedia-article-body');
    return {
      meta: [a.querySelector('.vexapedia-article-category').textContent, a.querySelector('.vexapedia-article-difficulty').className, a.querySelector('.vexapedia-article-difficulty').textContent],
      title: a.querySelector('h1').textContent,
      brief: a.querySelector('.vexapedia-article-brief').innerHTML,
      blocks: [...body.children].map((el) => el.tagName.toLowerCase() + (el.className ? `.${el.className}` : '')),
      paragraph: body.querySelector(':scope > p').innerHTML,
      heading: body.querySelector('h2').innerHTML,
      items: [...body.querySelectorAll('ul > li')].map((li) => li.textContent),
      tip: body.querySelector('.vexapedia-tip > p').textContent,
      warning: body.querySelector('.vexapedia-warning > p').textContent,
      spec: [...body.querySelectorAll('dl.vexapedia-spec > *')].map((el) => `${el.tagName}:${el.innerHTML}`),
      images: document.querySelectorAll('#vexapedia-content img').length,
      pwned: window.__pwned === 1,
      related: [document.querySelector('.vexapedia-related-title').textContent, ...[...document.querySelectorAll('.vexapedia-related-link')].map((l) => `${l.dataset.entry}:${l.textContent}`)],
    };
  });
  assert.deepEqual(view.meta, ['Controls', 'vexapedia-article-difficulty diff-intermediate', 'intermediate']);
  assert.equal(view.title, 'Range <b>&</b>');
  assert.equal(view.brief, 'The <em>centre</em> of the <span class="wiki-link" data-wiki="mode-filter" role="link" tabindex="0">sweep</span>.');
  assert.deepEqual(view.blocks, ['p', 'h2', 'ul', 'div.vexapedia-tip', 'div.vexapedia-warning', 'dl.vexapedia-spec']);
  assert.equal(view.paragraph, 'A <strong>bold</strong> start with a <span class="wiki-link" data-wiki="q-factor" role="link" tabindex="0">Q link</span> and &lt;img src=x onerror="window.__pwned=1"&gt;.');
  assert.equal(view.heading, 'Heading <em>two</em>');
  assert.deepEqual(view.items, ['one', 'two dead link', 'three']);
  assert.deepEqual([view.tip, view.warning], ['A tip.', 'A warning.']);
  assert.deepEqual(view.spec, ['DT:Range', 'DD:80 Hz to 3 kHz', 'DT:Default', 'DD:<strong>500</strong> Hz']);
  assert.equal(view.images, 0);
  assert.equal(view.pwned, false);
  assert.deepEqual(view.related, ['Related Topics', 'control-depth:Title control-depth', 'mode-filter:Title mode-filter']);

  // Related links and wiki links inside the article open their articles; a dead link does nothing.
  await page.click('.vexapedia-related-link[data-entry="control-depth"]');
  assert.equal((await state(page)).entry, 'control-depth');
  await page.evaluate(() => Vexapedia.showEntry('control-range'));
  await page.click('#vexapedia-content .wiki-link[data-wiki="q-factor"]');
  assert.deepEqual(await state(page), { open: true, active: true, entry: 'q-factor', title: 'Title q-factor', welcome: false });
  await page.evaluate(() => Vexapedia.showEntry('control-range'));
  await page.click('#vexapedia-content .wiki-link[data-wiki="no-such-article"]');
  assert.equal((await state(page)).entry, 'control-range');
  // Keyboard: Enter on a focused wiki link follows it.
  await page.focus('#vexapedia-content .wiki-link[data-wiki="mode-filter"]');
  await page.keyboard.press('Enter');
  assert.equal((await state(page)).entry, 'mode-filter');

  // A related list naming no article still shows its title, with no links.
  await page.evaluate(() => Vexapedia.showEntry('filter-hp'));
  assert.deepEqual(await page.evaluate(() => [document.querySelector('.vexapedia-related-title')?.textContent, document.querySelectorAll('.vexapedia-related-link').length]), ['Related Topics', 0]);
  // An unknown id changes nothing.
  assert.equal(await page.evaluate(() => Vexapedia.showEntry('nope')), false);
  assert.equal((await state(page)).entry, 'filter-hp');
  assert.deepEqual(session.errors, []);
  await page.close();
});

test('sidebar: categories in order, collapsed, toggled by their headers; a link shows its article', async () => {
  const page = await openWith(CONTENT);
  await page.click('#vexapediaBtn');
  const sidebar = () => page.evaluate(() => [...document.querySelectorAll('#vexapedia-sidebar .vexapedia-category')].map((c) => ({
    id: c.dataset.category,
    expanded: c.classList.contains('expanded'),
    hidden: c.hidden,
    visibleLinks: [...c.querySelectorAll('.vexapedia-entry-link')].filter((l) => l.offsetParent !== null).map((l) => l.dataset.entry),
    icon: c.querySelector('.vexapedia-category-icon').textContent,
    name: c.querySelector('.vexapedia-category-header').textContent,
  })));
  let cats = await sidebar();
  assert.deepEqual(cats.map((c) => [c.id, c.icon, c.name]), CATEGORIES.map(([id, name, icon]) => [id, icon, `${icon}${name}`]));
  // The chip opened home, which expanded its own category only.
  assert.deepEqual(cats.filter((c) => c.expanded).map((c) => c.id), ['zuv1']);
  assert.equal(await page.getAttribute('.vexapedia-entry-link.active', 'data-entry'), 'home');
  await page.click('[data-category="theory"] .vexapedia-category-header');
  cats = await sidebar();
  assert.deepEqual(cats.find((c) => c.id === 'theory').visibleLinks, ARTICLES.theory);
  await page.click('.vexapedia-entry-link[data-entry="q-factor"]');
  assert.equal((await state(page)).title, 'Title q-factor');
  assert.equal(await page.getAttribute('.vexapedia-entry-link.active', 'data-entry'), 'q-factor');
  await page.click('[data-category="theory"] .vexapedia-category-header');
  assert.equal((await sidebar()).find((c) => c.id === 'theory').expanded, false);
  await page.close();
});

test('search: matching titles and briefs, their categories shown and expanded; clearing keeps expansion', async () => {
  const page = await openWith(CONTENT);
  await page.evaluate(() => Vexapedia.open());
  const visible = () => page.evaluate(() => [...document.querySelectorAll('.vexapedia-category')].filter((c) => !c.hidden).map((c) => `${c.dataset.category}${c.classList.contains('expanded') ? '+' : ''}:${[...c.querySelectorAll('.vexapedia-entry-link')].filter((l) => !l.hidden).map((l) => l.dataset.entry).join(',')}`));
  await page.fill('#vexapedia-search-input', '  ROTOR ');
  assert.deepEqual(await visible(), ['controls+:cabinet-rotating,cabinet-rotor-rate', 'theory+:doppler-effect']);
  // A hostile query is only a string.
  await page.fill('#vexapedia-search-input', '<img src=x onerror=alert(1)>');
  assert.deepEqual(await visible(), []);
  await page.fill('#vexapedia-search-input', '');
  const all = await visible();
  assert.equal(all.length, CATEGORIES.length);
  assert.ok(all.includes(`controls+:${ARTICLES.controls.join(',')}`), 'still expanded, every link back');
  assert.ok(all.includes(`modes:${ARTICLES.modes.join(',')}`), 'others stay collapsed');
  await page.close();
});

test('"What is this?" opens the article of every control, by value where it has several', async () => {
  const page = await openWith(CONTENT);
  const whatIs = async (selector) => {
    const at = await centreOf(page, selector);
    await page.mouse.click(at.x, at.y, { button: 'right' });
    await page.getByRole('menuitem', { name: 'What is this?' }).click();
    const s = await state(page);
    await page.keyboard.press('Escape');
    assert.equal(s.open && s.active, true, selector);
    return s.entry;
  };
  const cases = [
    [{ mode: 0 }, '.knob[data-param="range"]', 'control-range'],
    [{ mode: 0 }, '.knob[data-param="depth"]', 'control-depth'],
    [{ mode: 0 }, '.knob[data-param="speed"]', 'control-speed'],
    [{ mode: 0 }, '.knob[data-param="resonance"]', 'control-resonance'],
    [{ mode: 2 }, '.knob[data-param="sensitivity"]', 'control-sensitivity'],
    [{ mode: 2 }, '.knob[data-param="attack"]', 'control-attack'],
    [{ mode: 0 }, '.knob[data-param="mix"]', 'control-mix'],
    [{ mode: 0 }, '.knob[data-param="output"]', 'control-output'],
    [{ mode: 0 }, '.mode-btn[data-mode="1"]', 'mode-filter'],
    [{ mode: 1 }, '.mode-btn[data-mode="0"]', 'mode-sample-hold'],
    [{ mode: 2 }, '.mode-btn[data-mode="2"]', 'mode-envelope'],
    [{}, '#bypassBtn', 'control-power'],
    [{ filterType: 0 }, '#filterTypeBtn', 'filter-lp'],
    [{ filterType: 1 }, '#filterTypeBtn', 'filter-bp'],
    [{ filterType: 2 }, '#filterTypeBtn', 'filter-hp'],
    [{ filterType: 3 }, '#filterTypeBtn', 'filter-notch'],
    [{ filterType: 4 }, '#filterTypeBtn', 'filter-peak'],
    [{ mode: 0 }, '#lfoWaveformBtn', 'lfo-waveform'],
    [{}, '#tempoSyncBtn', 'tempo-sync'],
    [{}, '#qualityBtn', 'control-quality'],
    [{ cabinet: 0 }, '#cabinetBtn', 'cabinet-direct'],
    [{ cabinet: 2 }, '#cabinetBtn', 'cabinet-rotating'],
    [{}, '#otaBtn', 'ota-model'],
  ];
  for (const [values, selector, article] of cases) {
    await feed(page, values);
    assert.equal(await whatIs(selector), article, `${selector} with ${JSON.stringify(values)}`);
  }
  // Inside the Cabinet dialog: its radios and sliders.
  await feed(page, { cabinet: 1, cabinet2mic: 1 });
  await page.click('#cabinetBtn');
  await settle(page);
  for (const [selector, article] of [
    ['[data-cabinet-mode="2"]', 'cabinet-rotating'],
    ['[data-cabinet-mic="0"]', 'cabinet-2mic'],
    ['#cabinetRateSlider', 'cabinet-rotor-rate'],
    ['#cabinetMicSpacingSlider', 'cabinet-mic-spacing'],
    ['#cabinetMicAngleSlider', 'cabinet-mic-angle'],
  ]) assert.equal(await whatIs(selector), article, selector);
  assert.deepEqual(session.errors, []);
  await page.close();
});

test('Escape closes only the encyclopedia; wiki links anywhere open it; keys stay out of the panel', async () => {
  const page = await openWith(CONTENT);
  // From a select dialog's wiki link: the dialog stays open beneath.
  await page.click('#filterTypeBtn');
  await settle(page);
  await page.click('#filterType-modal .wiki-link');
  let s = await state(page);
  assert.equal(s.open, true);
  const selectOpen = () => page.evaluate(() => VelmorParams._openSelectModalId);
  assert.equal(await selectOpen(), 'filterType-modal');
  await page.keyboard.press('Escape');
  assert.equal((await state(page)).open, false);
  assert.equal(await selectOpen(), 'filterType-modal', 'the dialog beneath stays');
  await page.keyboard.press('Escape');
  assert.equal(await selectOpen(), null);

  // A wiki link elsewhere on the page closes the select dialog and the menu, then opens.
  await page.evaluate(() => {
    const span = document.createElement('span');
    span.dataset.wiki = 'sample-and-hold';
    span.id = 'looseLink';
    span.textContent = 'S&H';
    document.querySelector('.corner-brand').appendChild(span);
  });
  await page.click('#qualityBtn');
  await settle(page);
  await page.evaluate(() => document.getElementById('looseLink').click());
  s = await state(page);
  assert.equal(s.entry, 'sample-and-hold');
  assert.equal(await selectOpen(), null);
  // A data-wiki naming no article is ignored.
  await page.keyboard.press('Escape');
  await page.evaluate(() => { document.getElementById('looseLink').dataset.wiki = 'nothing-here'; document.getElementById('looseLink').click(); });
  assert.equal((await state(page)).open, false);

  // While it is open, no key reaches the panel's shortcuts (no power toggle, no preset step).
  await page.evaluate(() => { window.__events.length = 0; Vexapedia.open('home'); });
  for (const key of [' ', 'ArrowRight', 'ArrowLeft']) await page.keyboard.press(key);
  await page.evaluate(() => document.activeElement.blur());
  for (const key of [' ', 'ArrowRight']) await page.keyboard.press(key);
  assert.deepEqual(await page.evaluate(() => window.__events.map((e) => e.name)), []);
  // Tab stays inside; the close button and the backdrop close it and focus goes back.
  await page.focus('#bypassBtn').catch(() => {});
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.getElementById('vexapedia-modal').contains(document.activeElement)), true);
  await page.click('#vexapedia-close');
  assert.equal((await state(page)).open, false);
  await page.evaluate(() => Vexapedia.open());
  await page.mouse.click(8, 8);
  assert.equal((await state(page)).open, false);
  // Reopening shows the pane as it was.
  await page.evaluate(() => Vexapedia.open());
  assert.equal((await state(page)).entry, 'home');
  await page.close();
});

test('loading: before the content arrives the chip shows the welcome block; afterwards it opens home', async () => {
  let release;
  const delay = new Promise((r) => { release = r; });
  const page = await openWith(CONTENT, { delay });
  await page.click('#vexapediaBtn');
  assert.deepEqual(await state(page), { open: true, active: true, entry: null, title: null, welcome: true });
  await page.keyboard.press('Escape');
  release();
  await page.waitForFunction(() => Vexapedia.content !== null);
  await page.click('#vexapediaBtn');
  assert.equal((await state(page)).entry, 'home');
  await page.close();
});

test('loading: a missing or broken document leaves an empty encyclopedia that still opens', async () => {
  for (const [body, options] of [['not json {', {}], ['', { status: 404 }], ['{"entries": 5}', {}]]) {
    const page = await openWith(body, options);
    await page.click('#vexapediaBtn');
    assert.deepEqual(await state(page), { open: true, active: true, entry: null, title: null, welcome: true });
    assert.equal(await page.evaluate(() => document.querySelectorAll('#vexapedia-sidebar > *').length), 0);
    await page.evaluate(() => VelmorParams._openVexapedia('range'));
    assert.equal((await state(page)).welcome, true);
    await page.close();
  }
  assert.deepEqual(session.errors, []);
});

test('the shipped content loads from its route and its home article opens from the chip', async () => {
  const page = await session.open();
  await page.waitForFunction(() => window.Vexapedia && Vexapedia.content !== null);
  await page.click('#vexapediaBtn');
  const s = await state(page);
  assert.equal(s.entry, 'home');
  assert.ok(s.title && s.title.length > 3);
  assert.deepEqual(session.misses, []);
  await page.close();
});
