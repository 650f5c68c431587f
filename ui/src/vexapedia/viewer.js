// The encyclopedia overlay: sidebar, article pane, search, open and close, and the keys and
// wiki links that reach it from anywhere in the page.
import { sidebarGroups, matchesQuery } from './content.js';
import { renderArticle } from './article.js';

export function createVexapedia(doc, win) {
  const byId = (id) => doc.getElementById(id);
  const modal = byId('vexapedia-modal');
  const sidebar = byId('vexapedia-sidebar');
  const pane = byId('vexapedia-content');
  const searchInput = byId('vexapedia-search-input');
  let returnFocus = null;

  const params = () => win.VelmorParams || null;
  const categoryEl = (id) => (sidebar ? [...sidebar.querySelectorAll('.vexapedia-category')].find((c) => c.dataset.category === id) : null);

  const viewer = {
    content: null,
    currentEntry: null,
    isOpen: false,

    hasEntry(id) {
      return !!this.content && typeof id === 'string' && Object.prototype.hasOwnProperty.call(this.content.entries, id);
    },

    open(id) {
      if (!modal) return;
      if (!this.isOpen) {
        const active = doc.activeElement;
        returnFocus = active && active !== doc.body ? active : null;
        const vp = params();
        if (vp && typeof vp.tooltipHide === 'function') vp.tooltipHide();
        modal.classList.add('active');
        modal.setAttribute('aria-hidden', 'false');
        this.isOpen = true;
      }
      if (id) this.showEntry(id);
      if (pane && !modal.contains(doc.activeElement)) pane.focus({ preventScroll: true });
    },

    close() {
      if (!modal || !this.isOpen) return;
      modal.classList.remove('active');
      modal.setAttribute('aria-hidden', 'true');
      this.isOpen = false;
      const back = returnFocus;
      returnFocus = null;
      if (back && back.isConnected && typeof back.focus === 'function') back.focus({ preventScroll: true });
    },

    showEntry(id) {
      if (!this.hasEntry(id) || !pane) return false;
      const entry = this.content.entries[id];
      this.currentEntry = id;
      if (sidebar) {
        for (const link of sidebar.querySelectorAll('.vexapedia-entry-link')) {
          const on = link.dataset.entry === id;
          link.classList.toggle('active', on);
          if (on) link.setAttribute('aria-current', 'page');
          else link.removeAttribute('aria-current');
        }
      }
      setExpanded(categoryEl(entry.category), true);
      pane.textContent = '';
      pane.appendChild(renderArticle(doc, this.content, entry));
      pane.scrollTop = 0;
      return true;
    },

    search(query) {
      if (!sidebar || !this.content) return;
      const q = String(query == null ? '' : query).toLowerCase().trim();
      for (const cat of sidebar.querySelectorAll('.vexapedia-category')) {
        let any = false;
        for (const link of cat.querySelectorAll('.vexapedia-entry-link')) {
          const entry = this.content.entries[link.dataset.entry];
          const visible = !!entry && matchesQuery(entry, q);
          link.hidden = !visible;
          any = any || visible;
        }
        cat.hidden = q !== '' && !any;
        if (q !== '' && any) setExpanded(cat, true);
      }
    },

    renderSidebar() {
      if (!sidebar || !this.content) return;
      sidebar.textContent = '';
      for (const { category, entries } of sidebarGroups(this.content)) {
        const cat = doc.createElement('div');
        cat.className = 'vexapedia-category';
        cat.dataset.category = category.id;
        const header = doc.createElement('button');
        header.type = 'button';
        header.className = 'vexapedia-category-header';
        header.setAttribute('aria-expanded', 'false');
        const icon = doc.createElement('span');
        icon.className = 'vexapedia-category-icon';
        icon.setAttribute('aria-hidden', 'true');
        icon.textContent = category.icon;
        header.append(icon, doc.createTextNode(category.name));
        const list = doc.createElement('div');
        list.className = 'vexapedia-category-items';
        for (const entry of entries) {
          const link = doc.createElement('button');
          link.type = 'button';
          link.className = 'vexapedia-entry-link';
          link.dataset.entry = entry.id;
          link.textContent = entry.title;
          list.appendChild(link);
        }
        cat.append(header, list);
        sidebar.appendChild(cat);
      }
    },

    /** Takes the loaded content and draws the sidebar. Once per page. */
    install(content) {
      this.content = content;
      this.renderSidebar();
    },
  };

  function setExpanded(cat, on) {
    if (!cat) return;
    cat.classList.toggle('expanded', on);
    const header = cat.querySelector('.vexapedia-category-header');
    if (header) header.setAttribute('aria-expanded', on ? 'true' : 'false');
  }

  /** A wiki link anywhere: close the select dialog and menu beneath, open its article. */
  function followWikiLink(e) {
    const link = e.target && e.target.closest ? e.target.closest('[data-wiki]') : null;
    if (!link || !viewer.hasEntry(link.dataset.wiki)) return false;
    e.preventDefault();
    e.stopPropagation();
    const vp = params();
    if (vp && typeof vp.closeSelectModal === 'function') vp.closeSelectModal();
    if (vp && typeof vp.closeContextMenu === 'function') vp.closeContextMenu();
    viewer.open(link.dataset.wiki);
    return true;
  }

  function bindHandlers() {
    const close = byId('vexapedia-close');
    if (close) close.addEventListener('click', () => viewer.close());
    if (modal) {
      modal.addEventListener('click', (e) => { if (e.target === modal) viewer.close(); });
      // The overlay is modal: no key pressed inside it reaches the panel's shortcuts.
      modal.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' && !e.defaultPrevented) followWikiLink(e);
        e.stopPropagation();
      });
    }
    if (searchInput) searchInput.addEventListener('input', () => viewer.search(searchInput.value));
    if (sidebar) {
      sidebar.addEventListener('click', (e) => {
        const header = e.target.closest('.vexapedia-category-header');
        if (header) {
          const cat = header.parentElement;
          setExpanded(cat, !cat.classList.contains('expanded'));
          return;
        }
        const link = e.target.closest('.vexapedia-entry-link');
        if (link) viewer.showEntry(link.dataset.entry);
      });
    }
    if (pane) {
      pane.addEventListener('click', (e) => {
        const link = e.target.closest('.vexapedia-related-link');
        if (link) viewer.showEntry(link.dataset.entry);
      });
    }
    doc.addEventListener('click', followWikiLink);
    // Escape closes the encyclopedia and nothing beneath it. Keys aimed at the panel behind the
    // open overlay (focus left on the page) are kept from it; Tab brings focus into the overlay.
    win.addEventListener('keydown', (e) => {
      if (!viewer.isOpen) return;
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopImmediatePropagation();
        viewer.close();
        return;
      }
      if (modal && !modal.contains(e.target)) {
        e.stopImmediatePropagation();
        if (e.key === 'Tab' && pane) {
          e.preventDefault();
          pane.focus({ preventScroll: true });
        }
      }
    }, true);
  }

  // Bound at once, so an overlay opened while the content is still loading closes as usual.
  bindHandlers();
  return viewer;
}
