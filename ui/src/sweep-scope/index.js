// Vezed Idezi: draws the filter sweep on the two scope canvases from VelmorParams.values,
// one animation frame at a time, and stops while the document is hidden.
import { createSimulation, readSettings, advance } from './simulation.js';
import { sweptCutoff } from './response.js';
import { createFilterPane, createLfoPane, FONT } from './panes.js';
import { drawAroundDisplay } from './surroundings.js';
import { drawScrews } from './screws.js';
import { EDITOR_SHOWN_EVENT } from '../presence.js';

// Every drawn frame repaints the whole display through the page, which costs several
// milliseconds in an engine that paints without a compositor; 30 pictures a second keep the
// sweep fluid at half that cost. Frames in between only ask for the next one.
export const FRAME_INTERVAL_MS = 1000 / 30;
const EARLY_MS = 4; // a frame this close to its slot is drawn, so 60 Hz displays draw every other one

/** Starts the scope on a document; returns its handle, or null when the canvases are missing. */
export function startSweepScope(doc, win, random = Math.random) {
  const filterCanvas = doc.getElementById('scopeFilterCanvas');
  const lfoCanvas = doc.getElementById('scopeLfoCanvas');
  if (!filterCanvas || !lfoCanvas) return null;

  const panes = [[createFilterPane(doc, filterCanvas), filterCanvas], [createLfoPane(doc, lfoCanvas), lfoCanvas]];
  const now = () => win.performance.now();
  const scope = { sim: createSimulation(random), cutoff: 0, frames: 0, running: false };
  let needsSize = true;
  let last = 0;
  let pending = 0;

  const display = filterCanvas.closest('.scope-display');
  function size() {
    const ratio = win.devicePixelRatio || 1;
    const glass = display ? display.getBoundingClientRect() : null;
    for (const [pane, canvas] of panes) {
      const box = canvas.parentElement.getBoundingClientRect();
      const frame = glass ? { width: glass.width, height: glass.height, top: box.top - glass.top } : undefined;
      pane.resize(box.width, box.height, ratio, frame);
    }
  }

  function frame(t) {
    if (!scope.running) return;
    const time = typeof t === 'number' ? t : now();
    if (time - last < FRAME_INTERVAL_MS - EARLY_MS) {
      pending = win.requestAnimationFrame(frame);
      return;
    }
    const dt = (time - last) / 1000;
    last = time;
    if (needsSize) {
      needsSize = false;
      size();
    }
    const settings = readSettings(win.VelmorParams);
    advance(scope.sim, settings, dt);
    scope.cutoff = sweptCutoff(settings.range, settings.depth, scope.sim.value);
    panes[0][0].draw(settings, scope.cutoff);
    panes[1][0].draw(scope.sim, settings);
    scope.frames++;
    if (offScreen()) {
      scope.running = false; // a covered, minimised or hidden editor costs nothing
      return;
    }
    pending = win.requestAnimationFrame(frame);
  }

  // The page's own visibility, and the editor's: hosts often hide a plug-in window without
  // telling the page (the editor does).
  const offScreen = () => doc.hidden || (win.VelmorParams !== undefined && win.VelmorParams.editorShown === false);

  scope.start = () => {
    if (scope.running) return;
    scope.running = true;
    last = now();
    pending = win.requestAnimationFrame(frame);
  };

  /** Holds the picture still until the next start (the cost measurements compare with it). */
  scope.stop = () => {
    scope.running = false;
    win.cancelAnimationFrame(pending);
  };

  win.addEventListener('resize', () => { needsSize = true; });
  // A pane laid out anew (fonts arriving, a zoom) is measured again too.
  if (typeof win.ResizeObserver === 'function') {
    const observer = new win.ResizeObserver(() => { needsSize = true; });
    for (const [, canvas] of panes) observer.observe(canvas.parentElement);
  }
  doc.addEventListener('visibilitychange', () => { if (!offScreen()) scope.start(); });
  win.addEventListener(EDITOR_SHOWN_EVENT, () => { if (!offScreen()) scope.start(); });
  // Axis labels drawn before the face arrived are redrawn once it has.
  if (doc.fonts && typeof doc.fonts.load === 'function') {
    doc.fonts.load(FONT).then(() => { for (const [pane] of panes) pane.staticDirty = true; }, () => {});
  }
  drawAroundDisplay(doc, display);
  drawScrews(doc, doc.querySelectorAll('.scope-screw'));
  scope.start();
  return scope;
}

(function () {
  if (typeof window === 'undefined' || typeof document === 'undefined') return;
  const run = () => { window.SweepScope = startSweepScope(document, window); };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', run, { once: true });
  else run();
})();
