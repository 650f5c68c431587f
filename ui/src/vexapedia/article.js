// One article built as DOM: meta row, title, brief, the body blocks and the related links.
import { appendInline } from './inline.js';

const el = (doc, tag, className, textContent) => {
  const node = doc.createElement(tag);
  if (className) node.className = className;
  if (textContent !== undefined) node.textContent = textContent;
  return node;
};
const inline = (doc, tag, className, source) => appendInline(doc, el(doc, tag, className), source);
const items = (block) => (Array.isArray(block.items) ? block.items : []);

const BLOCKS = {
  paragraph: (doc, b) => inline(doc, 'p', '', b.text),
  heading: (doc, b) => inline(doc, 'h2', '', b.text),
  list: (doc, b) => {
    const ul = el(doc, 'ul');
    for (const item of items(b)) ul.appendChild(inline(doc, 'li', '', item));
    return ul;
  },
  tip: (doc, b) => {
    const box = el(doc, 'div', 'vexapedia-tip');
    box.appendChild(inline(doc, 'p', '', b.text));
    return box;
  },
  warning: (doc, b) => {
    const box = el(doc, 'div', 'vexapedia-warning');
    box.appendChild(inline(doc, 'p', '', b.text));
    return box;
  },
  spec: (doc, b) => {
    const dl = el(doc, 'dl', 'vexapedia-spec');
    for (const row of items(b)) {
      if (!row || typeof row !== 'object') continue;
      dl.appendChild(inline(doc, 'dt', '', row.label));
      dl.appendChild(inline(doc, 'dd', '', row.value));
    }
    return dl;
  },
};

/** A body block as an element, or null for a type the viewer does not know. */
export function renderBlock(doc, block) {
  const make = Object.prototype.hasOwnProperty.call(BLOCKS, block && block.type) ? BLOCKS[block.type] : null;
  return make ? make(doc, block) : null;
}

export function renderArticle(doc, content, entry) {
  const article = el(doc, 'article', 'vexapedia-article');
  const meta = el(doc, 'div', 'vexapedia-article-meta');
  const category = content.categories.find((c) => c.id === entry.category);
  meta.appendChild(el(doc, 'span', 'vexapedia-article-category', category ? category.name : entry.category));
  if (entry.difficulty) meta.appendChild(el(doc, 'span', `vexapedia-article-difficulty diff-${entry.difficulty.replace(/[^a-z0-9-]/gi, '')}`, entry.difficulty));
  article.appendChild(meta);
  article.appendChild(el(doc, 'h1', 'vexapedia-article-title', entry.title));
  if (entry.brief) article.appendChild(inline(doc, 'p', 'vexapedia-article-brief', entry.brief));
  const body = el(doc, 'div', 'vexapedia-article-body');
  for (const block of entry.content) {
    const node = renderBlock(doc, block);
    if (node) body.appendChild(node);
  }
  article.appendChild(body);
  if (entry.related.length > 0) {
    const related = el(doc, 'section', 'vexapedia-related');
    related.appendChild(el(doc, 'h3', 'vexapedia-related-title', 'Related Topics'));
    const list = el(doc, 'div', 'vexapedia-related-links');
    for (const id of entry.related) {
      const target = content.entries[id];
      if (!target) continue;
      const link = el(doc, 'button', 'vexapedia-related-link', target.title);
      link.type = 'button';
      link.dataset.entry = id;
      list.appendChild(link);
    }
    related.appendChild(list);
    article.appendChild(related);
  }
  return article;
}
