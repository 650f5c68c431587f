// The encyclopedia's content document: loading with its fallback, and the plain shape the
// viewer works on whatever the file holds.

export const CONTENT_URL = '/vexapedia/content.json';
export const CATEGORY_ICON_FALLBACK = '\u25c7';

const isObject = (v) => !!v && typeof v === 'object' && !Array.isArray(v);
const text = (v) => (typeof v === 'string' ? v : '');

/** The document reduced to what the viewer reads; anything malformed drops out. */
export function normaliseContent(raw) {
  const doc = isObject(raw) ? raw : {};
  const categories = (Array.isArray(doc.categories) ? doc.categories : [])
    .filter((c) => isObject(c) && text(c.id))
    .map((c) => ({ id: c.id, name: text(c.name) || c.id, icon: text(c.icon) || CATEGORY_ICON_FALLBACK }));
  const entries = {};
  for (const [id, e] of Object.entries(isObject(doc.entries) ? doc.entries : {})) {
    if (!isObject(e)) continue;
    entries[id] = {
      id,
      title: text(e.title) || id,
      category: text(e.category),
      brief: text(e.brief),
      difficulty: text(e.difficulty),
      content: Array.isArray(e.content) ? e.content.filter(isObject) : [],
      related: Array.isArray(e.related) ? e.related.filter((r) => typeof r === 'string') : [],
    };
  }
  return { meta: isObject(doc.meta) ? doc.meta : {}, categories, entries };
}

export const emptyContent = () => normaliseContent(null);

/** Categories in display order with their articles in document order; empty ones left out. */
export function sidebarGroups(content) {
  return content.categories
    .map((category) => ({ category, entries: Object.values(content.entries).filter((e) => e.category === category.id) }))
    .filter((g) => g.entries.length > 0);
}

/** Whether an article matches a search query (already lower-cased and trimmed). */
export const matchesQuery = (entry, query) => !query || entry.title.toLowerCase().includes(query) || entry.brief.toLowerCase().includes(query);

function requestText(win, url) {
  if (typeof win.fetch === 'function') {
    return win.fetch(url).then((res) => {
      if (!res.ok) throw new Error(`status ${res.status}`);
      return res.text();
    });
  }
  return Promise.reject(new Error('no fetch'));
}

// Some embedded engines refuse fetch() on the app's own URL scheme; XMLHttpRequest still works there.
function requestTextByXhr(win, url) {
  return new Promise((resolve, reject) => {
    const xhr = new win.XMLHttpRequest();
    xhr.open('GET', url);
    xhr.onload = () => (xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300) ? resolve(xhr.responseText) : reject(new Error(`status ${xhr.status}`)));
    xhr.onerror = () => reject(new Error('network'));
    xhr.send();
  });
}

/** Loads and parses the document; any failure gives the empty encyclopedia. */
export function loadContent(win, url = CONTENT_URL) {
  return requestText(win, url)
    .catch((err) => (typeof win.XMLHttpRequest === 'function' && err instanceof TypeError ? requestTextByXhr(win, url) : Promise.reject(err)))
    .then((body) => normaliseContent(JSON.parse(body)))
    .catch(() => emptyContent());
}
