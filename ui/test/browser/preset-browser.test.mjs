import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, takeEvents } from '../../tools/page-harness.mjs';

let session;
let page;
before(async () => { session = await startSession(); page = await session.open(); });
after(async () => {
  if (session) {
    assert.deepEqual(session.errors, []);
    await session.close();
  }
});

const FACTORY = [
  { name: 'Classic Auto-Wah', category: 'Filter' },
  { name: 'Funk Wah', category: 'Filter' },
  { name: 'Robot Voice', category: 'Sample/Hold' },
  'Plain Entry',
  { name: 'Sub Sweep', category: 'Filter' },
  { name: 'Soft Touch', category: 'Envelope' },
];
const HOSTILE = ['Say "Hi"', '<b>bold</b>', 'Tom & Jerry', 'Funk Wah'];

/** Puts lists, the current preset and the stored favourites in place as the editor and an earlier session would. */
async function setLists({ factory = FACTORY, user = HOSTILE, current = 'Classic Auto-Wah', favorites, storedRaw } = {}) {
  await page.evaluate(({ factory, user, current, favorites, storedRaw }) => {
    const vp = window.VelmorParams;
    vp.closePresetModal();
    if (storedRaw !== undefined) localStorage.setItem('velmor_zuv1_favorites', storedRaw);
    else if (favorites) localStorage.setItem('velmor_zuv1_favorites', JSON.stringify(favorites));
    else localStorage.removeItem('velmor_zuv1_favorites');
    vp.setFactoryPresets(factory);
    vp.setUserPresets(user);
    vp.currentPresetType = 'factory';
    vp.setCurrentPreset(current);
  }, { factory, user, current, favorites, storedRaw });
  await takeEvents(page);
}

async function openBrowser() {
  await page.click('#presetSelector');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'preset-search');
}

/** The browser as text: each section's header and its rows, with marks for user rows, stars and selection. */
const sections = () => page.evaluate(() => {
  const m = document.getElementById('preset-load-modal');
  if (!m) return null;
  return [...m.querySelectorAll('.preset-modal-body > *')].filter((s) => s.style.display !== 'none').map((s) => {
    if (!s.classList.contains('preset-category')) return `[${s.className}] ${s.textContent}`;
    const rows = [...s.querySelectorAll('.preset-item')].filter((r) => r.style.display !== 'none').map((r) => {
      const marks = (r.classList.contains('user-preset-item') ? 'u' : '') + (r.querySelector('.preset-fav-btn.favorited') ? '*' : '') + (r.classList.contains('selected') ? '>' : '');
      return `${marks ? `${marks} ` : ''}${r.querySelector('.preset-item-name').textContent}`;
    });
    const empty = s.querySelector('.preset-empty');
    return [s.querySelector('.preset-category-header').textContent, ...rows, ...(empty ? [`(${empty.textContent})`] : [])];
  });
});

const stored = () => page.evaluate(() => localStorage.getItem('velmor_zuv1_favorites'));
const isOpen = () => page.evaluate(() => !!document.getElementById('preset-load-modal'));
const rowSel = (section, name) => page.locator(`#preset-load-modal ${section} .preset-item`).filter({ has: page.locator('.preset-item-name', { hasText: name }) }).first();

test('browser: structure and sections from the given lists', async () => {
  const cases = [
    {
      what: 'both lists empty',
      lists: { factory: [], user: [], current: 'Default' },
      expect: ['[preset-empty] No presets available'],
      footer: false,
    },
    {
      what: 'factory only, with a stale favourite',
      lists: { user: [], favorites: ['Gone Preset'] },
      expect: [
        ['My Presets', '(No saved presets yet \u2014 dial in a sound and hit + in the corner to save it here.)'],
        ['Filter', '> Classic Auto-Wah', 'Funk Wah', 'Sub Sweep'],
        ['Sample/Hold', 'Robot Voice'],
        ['Factory', 'Plain Entry'],
        ['Envelope', 'Soft Touch'],
      ],
      footer: false,
    },
    {
      what: 'user presets, favourites in stored order, a user preset named like a factory one',
      lists: { current: 'Funk Wah', favorites: ['Tom & Jerry', 'Gone Preset', 'Robot Voice', 'Tom & Jerry'] },
      expect: [
        ['\u2605 Favorites', 'u* Tom & Jerry', '* Robot Voice'],
        ['My Presets', 'u Say "Hi"', 'u <b>bold</b>', 'u* Tom & Jerry', 'u Funk Wah'],
        ['Filter', 'Classic Auto-Wah', '> Funk Wah', 'Sub Sweep'],
        ['Sample/Hold', '* Robot Voice'],
        ['Factory', 'Plain Entry'],
        ['Envelope', 'Soft Touch'],
      ],
      footer: true,
    },
  ];
  for (const c of cases) {
    await setLists(c.lists);
    await openBrowser();
    assert.deepEqual(await sections(), c.expect, c.what);
    assert.equal(await page.locator('#preset-reset-btn').count(), c.footer ? 1 : 0, c.what);
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false, c.what);
  }

  await setLists({ current: 'Funk Wah' });
  await page.evaluate(() => { window.VelmorParams.currentPresetType = 'user'; });
  await openBrowser();
  const shape = await page.evaluate(() => {
    const m = document.getElementById('preset-load-modal');
    const a = (sel, ...names) => { const el = m.querySelector(sel); return el ? names.map((n) => el.getAttribute(n)) : null; };
    const bold = [...m.querySelectorAll('.user-preset-item')].find((r) => r.dataset.presetName === '<b>bold</b>');
    return {
      overlay: [m.className, m.getAttribute('role'), m.getAttribute('aria-modal'), m.getAttribute('aria-labelledby')],
      box: m.firstElementChild.className,
      title: document.getElementById('preset-load-title').textContent,
      close: a('#preset-load-close', 'aria-label'),
      prev: [m.querySelector('#preset-modal-prev').textContent, ...a('#preset-modal-prev', 'title', 'aria-label')],
      next: [m.querySelector('#preset-modal-next').textContent, ...a('#preset-modal-next', 'title', 'aria-label')],
      search: a('#preset-search', 'placeholder', 'aria-label'),
      reset: [m.querySelector('#preset-reset-btn').textContent, ...a('#preset-reset-btn', 'aria-label')],
      boldRow: [bold.querySelector('.preset-fav-btn').dataset.favName, bold.querySelector('.preset-rename-btn').textContent, bold.querySelector('.preset-rename-btn').dataset.renameName, bold.querySelector('.preset-delete-btn').dataset.deleteName, bold.querySelectorAll('b').length],
      selected: [...m.querySelectorAll('.preset-item.selected')].map((r) => `${r.dataset.presetName}:${r.classList.contains('user-preset-item')}`),
    };
  });
  assert.deepEqual(shape, {
    overlay: ['modal-overlay open', 'dialog', 'true', 'preset-load-title'],
    box: 'modal-content preset-load-modal',
    title: 'Load Preset',
    close: ['Close'],
    prev: ['\u25c0', 'Previous preset', 'Previous preset'],
    next: ['\u25b6', 'Next preset', 'Next preset'],
    search: ['Search presets...', 'Search presets'],
    reset: ['Reset User Presets', 'Reset all user presets'],
    boldRow: ['<b>bold</b>', '\u270e', '<b>bold</b>', '<b>bold</b>', 0],
    selected: ['Funk Wah:true'],
  }, 'the user preset sharing a factory name is the selected one');
  await page.keyboard.press('Escape');
});

test('browser: opening scrolls the current row into view, then focuses the search; closing gives the focus back', async () => {
  const many = Array.from({ length: 30 }, (_, i) => ({ name: `Preset ${String(i).padStart(2, '0')}`, category: i < 15 ? 'A' : 'B' }));
  await setLists({ factory: many, user: [], current: 'Preset 27' });
  await page.focus('#presetSelector');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement.id === 'preset-search');
  const seen = await page.evaluate(() => {
    const body = document.querySelector('.preset-modal-body').getBoundingClientRect();
    const row = document.querySelector('.preset-item.selected').getBoundingClientRect();
    return row.top >= body.top && row.bottom <= body.bottom;
  });
  assert.equal(seen, true);
  for (const how of ['close', 'backdrop', 'Escape']) {
    if (how === 'close') await page.click('#preset-load-close');
    else if (how === 'backdrop') await page.mouse.click(20, 20);
    else await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false, how);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'presetSelector', how);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement.id === 'preset-search');
  }
  await page.keyboard.press('Escape');
  assert.deepEqual(await takeEvents(page), [], 'opening and closing send nothing');
});

test('favourites: the star persists, survives a reload, and stale or unreadable entries are tolerated', async () => {
  await setLists({ storedRaw: '{not json' });
  await openBrowser();
  assert.equal((await sections())[0][0], 'My Presets', 'unreadable favourites count as none');
  await rowSel('.user-presets', 'Tom & Jerry').locator('.preset-fav-btn').click();
  assert.equal(await stored(), JSON.stringify(['Tom & Jerry']));
  await rowSel('.preset-category:last-child', 'Soft Touch').locator('.preset-fav-btn').click();
  assert.equal(await isOpen(), true, 'starring keeps the browser open, rebuilt');
  assert.deepEqual((await sections())[0], ['\u2605 Favorites', 'u* Tom & Jerry', '* Soft Touch']);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.favName), 'Soft Touch', 'the focus stays on the star');
  assert.deepEqual(await takeEvents(page), [], 'favourites are the page\'s own');

  // A new page in the same profile reads them back; a preset that has gone is not shown but stays stored.
  const second = await session.open();
  await second.evaluate(() => {
    const vp = window.VelmorParams;
    vp.setFactoryPresets([{ name: 'Soft Touch', category: 'Envelope' }]);
    vp.setUserPresets([]);
    vp.showPresetModal();
  });
  const favs = await second.evaluate(() => [...document.querySelectorAll('.favorites-category .preset-item')].map((r) => r.dataset.presetName));
  assert.deepEqual(favs, ['Soft Touch']);
  await second.click('.favorites-category .preset-fav-btn');
  assert.equal(await second.evaluate(() => !!document.querySelector('.favorites-category')), false, 'no favourite left to show');
  assert.equal(await second.evaluate(() => localStorage.getItem('velmor_zuv1_favorites')), JSON.stringify(['Tom & Jerry']));
  await second.close();

  // Storage that refuses writes leaves the browser working, just without persistence.
  await page.keyboard.press('Escape');
  const refused = await page.evaluate(() => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = () => { throw new Error('quota'); };
    try {
      return window.VelmorParams._toggleFavorite('Robot Voice');
    } finally {
      Storage.prototype.setItem = original;
    }
  });
  assert.equal(refused, true);
});

test('search: live, case-insensitive, plain text for a hostile term, Enter loads the first visible row', async () => {
  await setLists({ favorites: ['Sub Sweep'] });
  await openBrowser();
  const cases = [
    ['wah', [['My Presets', 'u Funk Wah'], ['Filter', '> Classic Auto-Wah', 'Funk Wah']]],
    ['  "HI"  ', [['My Presets', 'u Say "Hi"']]],
    ['<b>', [['My Presets', 'u <b>bold</b>']]],
    ['&', [['My Presets', 'u Tom & Jerry']]],
    ['sweep', [['\u2605 Favorites', '* Sub Sweep'], ['Filter', '* Sub Sweep']]],
  ];
  for (const [term, expected] of cases) {
    await page.fill('#preset-search', term);
    const got = (await sections()).map((s) => s);
    assert.deepEqual(got.filter((s) => Array.isArray(s)), expected.map((s) => s), term);
  }
  const hostile = '"><img src=x onerror="window.__pwned=1">&amp;';
  await page.fill('#preset-search', hostile);
  const report = await page.evaluate(() => ({
    line: [...document.querySelectorAll('.preset-empty-search')].map((l) => l.textContent),
    injected: document.querySelectorAll('#preset-load-modal img').length,
    pwned: window.__pwned === 1,
    shownSections: [...document.querySelectorAll('.preset-category')].filter((s) => s.style.display !== 'none').length,
  }));
  assert.deepEqual(report, { line: [`No presets match "${hostile}"`], injected: 0, pwned: false, shownSections: 0 });
  await page.fill('#preset-search', '');
  const cleared = await sections();
  assert.equal(cleared.length, 6, 'every section is back');
  assert.equal(await page.locator('.preset-empty-search').count(), 0);

  // Arrow keys in the field move its cursor, not the preset.
  await page.fill('#preset-search', 'sweep');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await takeEvents(page), []);
  await page.keyboard.press('Enter');
  assert.equal(await isOpen(), false);
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'loadFactory', preset: 'Sub Sweep' }], 'the favourite row comes first');
  assert.equal(await page.textContent('#presetName'), 'Sub Sweep');
});

test('loading: a click loads the row as its kind; the chip names it; prev and next keep the browser open', async () => {
  await setLists({ current: 'Classic Auto-Wah' });
  await openBrowser();
  await rowSel('.user-presets', 'Funk Wah').click();
  assert.equal(await isOpen(), false);
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'loadUser', preset: 'Funk Wah' }]);
  assert.deepEqual(await page.evaluate(() => [window.VelmorParams.currentPresetType, document.getElementById('presetName').textContent, document.getElementById('presetSelector').getAttribute('aria-label')]),
    ['user', 'Funk Wah', 'Preset browser, currently Funk Wah']);
  // The processor's answer names the preset again; the user preset stays the current one.
  await page.evaluate(() => window.VelmorParams.setCurrentPreset('Funk Wah'));
  assert.equal(await page.evaluate(() => window.VelmorParams.currentPresetType), 'user');

  await openBrowser();
  await rowSel('.user-presets', 'Say "Hi"').click();
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'loadUser', preset: 'Say "Hi"' }]);

  // Steps run over factory then user names and wrap; the selection follows.
  await page.evaluate(() => { window.VelmorParams.setCurrentPreset('Soft Touch'); });
  await openBrowser();
  await page.click('#preset-modal-next');
  await page.focus('#preset-modal-next');
  await page.keyboard.press(']');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('[');
  await page.click('#preset-modal-prev');
  assert.equal(await isOpen(), true);
  assert.deepEqual((await takeEvents(page)).map((e) => `${e.action} ${e.preset}`), [
    'loadUser Say "Hi"', 'loadUser <b>bold</b>', 'loadUser Tom & Jerry', 'loadUser <b>bold</b>', 'loadUser Say "Hi"', 'loadFactory Soft Touch',
  ]);
  assert.deepEqual(await page.$$eval('.preset-item.selected', (rs) => rs.map((r) => r.dataset.presetName)), ['Soft Touch']);
  await page.click('#preset-modal-prev');
  await page.click('#preset-modal-prev');
  assert.deepEqual((await takeEvents(page)).map((e) => e.preset), ['Sub Sweep', 'Plain Entry']);

  // From the last user preset, next wraps to the first factory preset.
  await page.evaluate(() => { const vp = window.VelmorParams; vp.currentPreset = 'Funk Wah'; vp.currentPresetType = 'user'; });
  await page.click('#preset-modal-next');
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'loadFactory', preset: 'Classic Auto-Wah' }]);
  // A name in neither list: next is the first, previous the second-last, as the processor steps.
  await page.evaluate(() => window.VelmorParams.setCurrentPreset('Default'));
  await page.click('#preset-modal-next');
  await page.evaluate(() => window.VelmorParams.setCurrentPreset('Default'));
  await page.click('#preset-modal-prev');
  assert.deepEqual((await takeEvents(page)).map((e) => e.preset), ['Classic Auto-Wah', 'Tom & Jerry']);

  // Enter on a focused row loads it; panel keys do not act behind the browser.
  await rowSel('.preset-category:last-child', 'Soft Touch').focus();
  await page.keyboard.press(' ');
  assert.equal(await isOpen(), false);
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'loadFactory', preset: 'Soft Touch' }], 'Space loaded the row and did not switch the power');
});

/** Clicks a button inside the page and times how long it stays in its confirming state. */
const timeConfirming = (selector) => page.evaluate((sel) => new Promise((resolve) => {
  const btn = document.querySelector(sel);
  btn.click();
  const t0 = performance.now();
  const first = [btn.className, btn.textContent];
  new MutationObserver((_, obs) => {
    if (btn.classList.contains('confirming')) return;
    obs.disconnect();
    resolve({ first, ms: performance.now() - t0, after: [btn.className, btn.textContent] });
  }).observe(btn, { attributes: true, attributeFilter: ['class'] });
}), selector);

test('reset: the first click asks for 4 s, a second click within them sends one reset and closes', async () => {
  await setLists();
  await openBrowser();
  const t = await timeConfirming('#preset-reset-btn');
  assert.deepEqual(t.first, ['preset-reset-btn confirming', 'Click again to confirm']);
  assert.deepEqual(t.after, ['preset-reset-btn', 'Reset User Presets']);
  assert.ok(t.ms >= 3990 && t.ms < 5000, `back to idle after ${t.ms} ms`);
  assert.deepEqual(await takeEvents(page), [], 'one click sends nothing');

  await page.click('#preset-reset-btn');
  await page.waitForTimeout(300);
  await page.click('#preset-reset-btn');
  assert.equal(await isOpen(), false);
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'resetUser' }]);
  assert.deepEqual(await page.evaluate(() => window.VelmorParams.userPresets), []);
});

test('delete: the first click asks for 4 s, the second deletes once; the current user preset gives way to the first factory one', async () => {
  await setLists({ current: 'Tom & Jerry', favorites: ['Tom & Jerry'] });
  await page.evaluate(() => { window.VelmorParams.currentPresetType = 'user'; });
  await openBrowser();
  const sel = '.user-presets .preset-item[data-preset-name="Tom & Jerry"] .preset-delete-btn';
  const t = await timeConfirming(sel);
  assert.equal(t.first[0], 'preset-delete-btn confirming');
  assert.deepEqual(t.after, ['preset-delete-btn', '\u00d7']);
  assert.ok(t.ms >= 3990 && t.ms < 5000, `back to idle after ${t.ms} ms`);
  assert.deepEqual(await takeEvents(page), []);

  // Arming a second row disarms the first.
  await rowSel('.user-presets', 'Say "Hi"').locator('.preset-delete-btn').click();
  await rowSel('.user-presets', 'Tom & Jerry').locator('.preset-delete-btn').click();
  assert.deepEqual(await page.$$eval('.preset-delete-btn.confirming', (bs) => bs.map((b) => b.dataset.deleteName)), ['Tom & Jerry']);
  await rowSel('.user-presets', 'Tom & Jerry').locator('.preset-delete-btn').click();
  assert.deepEqual(await takeEvents(page), [
    { name: 'loadPreset', action: 'deleteUser', preset: 'Tom & Jerry' },
    { name: 'loadPreset', action: 'loadFactory', preset: 'Classic Auto-Wah' },
  ]);
  assert.equal(await isOpen(), true, 'the browser stays, rebuilt');
  assert.deepEqual((await sections()).slice(0, 2), [['My Presets', 'u Say "Hi"', 'u <b>bold</b>', 'u Funk Wah'], ['Filter', '> Classic Auto-Wah', 'Funk Wah', 'Sub Sweep']]);
  assert.equal(await stored(), JSON.stringify(['Tom & Jerry']), 'the stale favourite stays stored');

  // Deleting the user namesake of the current factory preset loads nothing.
  await page.evaluate(() => { window.VelmorParams.currentPresetType = 'factory'; window.VelmorParams.setCurrentPreset('Funk Wah'); });
  await rowSel('.user-presets', 'Funk Wah').locator('.preset-delete-btn').click();
  await rowSel('.user-presets', 'Funk Wah').locator('.preset-delete-btn').click();
  assert.deepEqual(await takeEvents(page), [{ name: 'loadPreset', action: 'deleteUser', preset: 'Funk Wah' }]);
  await page.keyboard.press('Escape');
});

test('rename: Enter or leaving the field sends the trimmed name; the star follows only an accepted rename', async () => {
  await setLists({ current: 'Say "Hi"', favorites: ['Say "Hi"', '<b>bold</b>'] });
  await page.evaluate(() => { window.VelmorParams.currentPresetType = 'user'; window.VelmorParams.setCurrentPreset('Say "Hi"'); });
  await openBrowser();
  const rename = async (name, keys) => {
    await rowSel('.user-presets', name).locator('.preset-rename-btn').click();
    const input = page.locator('.preset-rename-input');
    assert.equal(await input.inputValue(), name);
    assert.equal(await input.evaluate((i) => [i === document.activeElement, i.selectionStart, i.selectionEnd, i.maxLength].join()), `true,0,${name.length},50`);
    await keys(input);
  };

  // Nothing to send: the same name, spaces only, or Escape; keys in the field go no further.
  for (const [typed, how] of [['Say "Hi"', 'Enter'], ['   ', 'Enter'], ['Other', 'Escape']]) {
    await rename('Say "Hi"', async (input) => {
      await input.fill(typed);
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press(how);
    });
    assert.equal(await isOpen(), true, how);
    assert.deepEqual(await takeEvents(page), [], `${JSON.stringify(typed)} ${how}`);
  }

  // Accepted: the page shows the new name at once, and the star follows the processor's answer.
  await rename('Say "Hi"', async (input) => { await input.fill('  Say <"Bye"> & go  '); await page.keyboard.press('Enter'); });
  assert.deepEqual(await takeEvents(page), [{ name: 'renameUserPreset', oldName: 'Say "Hi"', newName: 'Say <"Bye"> & go' }]);
  assert.deepEqual(await page.evaluate(() => [window.VelmorParams.userPresets[0], document.getElementById('presetName').textContent]), ['Say <"Bye"> & go', 'Say <"Bye"> & go']);
  assert.equal(await stored(), JSON.stringify(['Say "Hi"', '<b>bold</b>']), 'no star moves before the answer');
  await page.evaluate(() => {
    const vp = window.VelmorParams;
    vp.setFactoryPresets(vp.factoryPresets);
    vp.setUserPresets(['Say <"Bye"> & go', '<b>bold</b>', 'Tom & Jerry', 'Funk Wah']);
    vp.setCurrentPreset('Say <"Bye"> & go');
  });
  assert.equal(await stored(), JSON.stringify(['Say <"Bye"> & go', '<b>bold</b>']));
  await page.waitForFunction(() => document.querySelector('.user-presets .preset-item .preset-fav-btn.favorited'));
  assert.deepEqual((await sections()).slice(0, 2), [
    ['\u2605 Favorites', 'u*> Say <"Bye"> & go', 'u* <b>bold</b>'],
    ['My Presets', 'u*> Say <"Bye"> & go', 'u* <b>bold</b>', 'u Tom & Jerry', 'u Funk Wah'],
  ]);

  // Refused (a factory name): the answer keeps the old name, and so does the star.
  await rename('<b>bold</b>', async (input) => { await input.fill('Robot Voice'); await page.click('#preset-load-title'); });
  assert.deepEqual(await takeEvents(page), [{ name: 'renameUserPreset', oldName: '<b>bold</b>', newName: 'Robot Voice' }], 'leaving the field commits');
  await page.evaluate(() => window.VelmorParams.setUserPresets(['Say <"Bye"> & go', '<b>bold</b>', 'Tom & Jerry', 'Funk Wah']));
  assert.equal(await stored(), JSON.stringify(['Say <"Bye"> & go', '<b>bold</b>']));
  await page.waitForFunction(() => document.querySelectorAll('.user-presets .preset-item').length === 4 && [...document.querySelectorAll('.user-presets .preset-item')][1].dataset.presetName === '<b>bold</b>');
  assert.deepEqual((await sections())[1], ['My Presets', 'u*> Say <"Bye"> & go', 'u* <b>bold</b>', 'u Tom & Jerry', 'u Funk Wah']);
  await page.keyboard.press('Escape');
});

test('without the bridge, the page keeps its own lists: a rename moves the star at once', async () => {
  const bare = await session.open({ backend: false });
  const got = await bare.evaluate(() => {
    const vp = window.VelmorParams;
    localStorage.setItem('velmor_zuv1_favorites', JSON.stringify(['Old']));
    vp.setUserPresets(['Old']);
    vp.renamePreset('Old', ' New ');
    return [vp.userPresets, localStorage.getItem('velmor_zuv1_favorites')];
  });
  assert.deepEqual(got, [['New'], JSON.stringify(['New'])]);
  await bare.close();
});
