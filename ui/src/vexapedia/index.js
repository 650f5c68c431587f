// Encyclopedia viewer. Registers itself on window at once (so the header chip can open it while
// the content is still loading) and fills itself in when the content document has arrived.
import { createVexapedia } from './viewer.js';
import { loadContent } from './content.js';

(function () {
  if (typeof window === 'undefined' || typeof document === 'undefined') return;
  const viewer = createVexapedia(document, window);
  window.Vexapedia = viewer;
  const start = () => loadContent(window).then((content) => viewer.install(content));
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})();
