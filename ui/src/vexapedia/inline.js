// Article text carries a little inline markup: <strong>, <em> and wiki links
// (<span class="wiki-link" data-wiki="id">term</span>). It is parsed here into a small tree and
// built with DOM calls; anything else in the text stays visible as text, never as markup.

const TAG = /<(\/?)(strong|em|span)((?:\s+[\w-]+\s*=\s*"[^"<>]*")*)\s*>/gi;
const ATTR = /([\w-]+)\s*=\s*"([^"<>]*)"/g;
const NAMED = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

/** Character references in text ("&amp;", "&#8212;", "&#x2014;"); unknown ones stay as written. */
export function decodeEntities(text) {
  return text.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (m, ref) => {
    if (ref[0] === '#') {
      const code = ref[1] === 'x' || ref[1] === 'X' ? parseInt(ref.slice(2), 16) : parseInt(ref.slice(1), 10);
      return code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff) ? String.fromCodePoint(code) : m;
    }
    return Object.prototype.hasOwnProperty.call(NAMED, ref.toLowerCase()) ? NAMED[ref.toLowerCase()] : m;
  });
}

function attributesOf(text) {
  const out = {};
  for (const [, name, value] of text.matchAll(ATTR)) out[name.toLowerCase()] = decodeEntities(value);
  return out;
}

/**
 * Parses inline markup into nodes: strings, and { tag: 'strong' | 'em', children } or
 * { tag: 'wiki', id, children }. Unbalanced closing tags are dropped; open ones close at the end.
 */
export function parseInline(source) {
  const text = typeof source === 'string' ? source : source == null ? '' : String(source);
  const root = { tag: 'root', children: [] };
  const stack = [root];
  let at = 0;
  const pushText = (t) => { if (t) stack[stack.length - 1].children.push(decodeEntities(t)); };
  for (const m of text.matchAll(TAG)) {
    pushText(text.slice(at, m.index));
    at = m.index + m[0].length;
    const [, closing, rawName, rawAttrs] = m;
    const name = rawName.toLowerCase();
    if (closing) {
      const i = stack.findLastIndex((n) => n.source === name);
      if (i > 0) stack.length = i;
      continue;
    }
    let node;
    if (name === 'span') {
      const a = attributesOf(rawAttrs);
      const isWiki = typeof a.class === 'string' && a.class.split(/\s+/).includes('wiki-link') && a['data-wiki'];
      node = isWiki ? { tag: 'wiki', id: a['data-wiki'], children: [] } : { tag: 'span', children: [] };
    } else {
      node = { tag: name, children: [] };
    }
    node.source = name;
    stack[stack.length - 1].children.push(node);
    stack.push(node);
  }
  pushText(text.slice(at));
  return root.children;
}

/** The text a reader sees, markup removed (for tests and search helpers). */
export const inlineText = (nodes) => nodes.map((n) => (typeof n === 'string' ? n : inlineText(n.children))).join('');

/** Builds the nodes into a parent element. */
export function appendInline(doc, parent, source) {
  const build = (into, nodes) => {
    for (const n of nodes) {
      if (typeof n === 'string') {
        into.appendChild(doc.createTextNode(n));
        continue;
      }
      let el;
      if (n.tag === 'wiki') {
        el = doc.createElement('span');
        el.className = 'wiki-link';
        el.dataset.wiki = n.id;
        el.setAttribute('role', 'link');
        el.tabIndex = 0;
      } else {
        el = doc.createElement(n.tag === 'span' ? 'span' : n.tag);
      }
      build(el, n.children);
      into.appendChild(el);
    }
  };
  build(parent, parseInline(source));
  return parent;
}

/** Every wiki link id in a text. */
export function wikiIds(source) {
  const ids = [];
  const walk = (nodes) => { for (const n of nodes) if (typeof n !== 'string') { if (n.tag === 'wiki') ids.push(n.id); walk(n.children); } };
  walk(parseInline(source));
  return ids;
}
