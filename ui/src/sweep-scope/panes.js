// The scope's two canvases. Each keeps what never moves (grid, reference lines, axis labels) on
// a cached layer drawn once per size, and per frame only clears, blits that layer and draws the
// moving parts, allocating nothing.
import {
  F_MIN, F_MAX, DB_TOP, DB_BOTTOM, FREQ_TICKS, freqToX, xToFreq, filterGain, gainToDb, clampResonance, clampFilterType,
} from './response.js';
import { HISTORY_LENGTH, readoutText } from './simulation.js';
import { clamp } from '../mapping.js';
import { simplifyPolyline } from './polyline.js';
import { paintBacking, paintGlass } from './glass.js';

export const PALETTE = Object.freeze({
  glow: 'rgba(64,160,160,0.18)',
  bright: 'rgba(128,208,208,0.85)',
  fillTop: 'rgba(64,160,160,0.10)',
  fillBot: 'rgba(64,160,160,0.01)',
  grid: 'rgba(64,160,160,0.06)',
  tick: 'rgba(64,160,160,0.40)',
  dim: 'rgba(42,112,112,0.50)',
  refLine: 'rgba(64,160,160,0.12)',
  playhead: 'rgba(128,208,208,0.45)',
  marker: 'rgba(64,160,160,0.50)',
  cutoffHalo: 'rgba(64,160,160,0.12)',
  playheadHalo: 'rgba(64,160,160,0.10)',
});
export const FONT = '8px "Barlow Condensed",system-ui,sans-serif';
export const RESPONSE_POINTS = 301;
const GRID_DB = [-30, -24, -18, -12, -6, 0, 6, 12];
const LABEL_DB = [[12, '+12'], [0, '0'], [-12, '-12'], [-24, '-24']];
// Each trace: a wide glow under a thin bright line.
const RESPONSE_STROKES = [[5, PALETTE.glow], [1.5, PALETTE.bright]];
const TRACE_STROKES = [[4, PALETTE.glow], [1.3, PALETTE.bright]];
// How far (in device pixels) a thinned-out point may lie from the line drawn in its place.
const THINNING_DEVICE_PX = 0.25;

/** Backing store in device pixels, drawing in CSS pixels. */
export function backingSize(w, h, ratio) {
  const r = ratio > 0 ? ratio : 1;
  return { width: Math.max(1, Math.round(w * r)), height: Math.max(1, Math.round(h * r)), ratio: r };
}

function hline(ctx, x0, x1, y) { ctx.beginPath(); ctx.moveTo(x0, y); ctx.lineTo(x1, y); ctx.stroke(); }
function vline(ctx, x, y0, y1) { ctx.beginPath(); ctx.moveTo(x, y0); ctx.lineTo(x, y1); ctx.stroke(); }
function dot(ctx, x, y, r, colour) { ctx.fillStyle = colour; ctx.beginPath(); ctx.arc(x, y, r, 0, Math.PI * 2); ctx.fill(); }

// The display's scan lines, every 4 px from its top: 1 px clear, 2 px shaded, 1 px clear. They
// lie over the traces, so each frame ends by laying a cached sheet of them on top (cheaper than
// the page repainting a striped overlay above the canvas for every frame).
const SCANLINE = 'rgba(0,0,0,0.12)';
export function paintScanlines(ctx, w, h, offsetInDisplay) {
  ctx.fillStyle = SCANLINE;
  for (let line = Math.floor(offsetInDisplay / 4) * 4; line < offsetInDisplay + h; line += 4) {
    const top = line + 1 - offsetInDisplay;
    ctx.fillRect(0, Math.max(0, top), w, Math.min(top + 2, h) - Math.max(0, top));
  }
}

/**
 * A canvas with its cached static layers: beneath the moving parts the glass's backing and
 * `paintStatic(ctx, w, h)`, over them the scan lines and the glass. Draws in CSS px.
 */
function createPane(doc, canvas, paintStatic, onResize) {
  const ctx = canvas.getContext('2d', { alpha: false }); // every frame covers it whole
  const layer = doc.createElement('canvas');
  const layerCtx = layer.getContext('2d');
  const sheet = doc.createElement('canvas');
  const sheetCtx = sheet.getContext('2d');
  const pane = { w: 1, h: 1, ratio: 1, staticDirty: true, display: { width: 1, height: 1, top: 0 } };

  /** `display`: the size of the whole display and how far into it the pane starts (CSS px). */
  pane.resize = (w, h, ratio, display = { width: w, height: h, top: 0 }) => {
    const b = backingSize(w, h, ratio);
    canvas.width = b.width;
    canvas.height = b.height;
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
    layer.width = b.width;
    layer.height = b.height;
    sheet.width = b.width;
    sheet.height = b.height;
    Object.assign(pane, { w, h, ratio: b.ratio, staticDirty: true, display });
    onResize(w, h);
  };

  /** Clears, restores the static layer and leaves the context scaled for CSS px. */
  pane.begin = () => {
    if (!ctx) return null;
    if (pane.staticDirty && layerCtx) {
      layerCtx.setTransform(1, 0, 0, 1, 0, 0);
      layerCtx.clearRect(0, 0, layer.width, layer.height);
      layerCtx.setTransform(pane.ratio, 0, 0, pane.ratio, 0, 0);
      paintBacking(layerCtx, { ...pane.display, ratio: pane.ratio });
      layerCtx.font = FONT;
      paintStatic(layerCtx, pane.w, pane.h);
      if (sheetCtx) {
        sheetCtx.setTransform(1, 0, 0, 1, 0, 0);
        sheetCtx.clearRect(0, 0, sheet.width, sheet.height);
        sheetCtx.setTransform(pane.ratio, 0, 0, pane.ratio, 0, 0);
        paintScanlines(sheetCtx, pane.w, pane.h, pane.display.top);
        paintGlass(sheetCtx, pane.display);
      }
      pane.staticDirty = false;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(layer, 0, 0); // opaque: it replaces the last frame
    ctx.setTransform(pane.ratio, 0, 0, pane.ratio, 0, 0);
    return ctx;
  };

  /** Lays the scan lines and the glass over the finished frame. */
  pane.end = () => {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(sheet, 0, 0);
  };
  return pane;
}

/** Upper pane: magnitude response with the cutoff marker. */
export function createFilterPane(doc, canvas) {
  const plot = { left: 4, top: 4, right: 0, bottom: 0, width: 0, height: 0 };
  const freqs = new Float64Array(RESPONSE_POINTS);
  const xs = new Float64Array(RESPONSE_POINTS);
  const ys = new Float64Array(RESPONSE_POINTS);
  const keep = new Int32Array(RESPONSE_POINTS);
  let kept = 0;
  const yOf = (db) => plot.top + ((DB_TOP - db) / (DB_TOP - DB_BOTTOM)) * plot.height;
  const traceCurve = (ctx) => {
    ctx.beginPath();
    ctx.moveTo(xs[0], ys[0]);
    for (let k = 1; k < kept; k++) ctx.lineTo(xs[keep[k]], ys[keep[k]]);
  };

  const pane = createPane(doc, canvas, (ctx, w) => {
    ctx.strokeStyle = PALETTE.grid;
    ctx.lineWidth = 0.5;
    for (const [f] of FREQ_TICKS) vline(ctx, plot.left + freqToX(f, plot.width), plot.top, plot.bottom);
    for (const db of GRID_DB) {
      if (db === 0) continue;
      hline(ctx, plot.left, plot.right, yOf(db));
    }
    ctx.save();
    ctx.setLineDash([5, 5]);
    ctx.lineWidth = 0.8;
    ctx.strokeStyle = PALETTE.refLine;
    hline(ctx, plot.left, plot.right, yOf(0));
    ctx.restore();
    ctx.fillStyle = PALETTE.tick;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'top';
    for (const [f, label] of FREQ_TICKS) {
      const half = ctx.measureText(label).width / 2;
      ctx.fillText(label, clamp(plot.left + freqToX(f, plot.width), half + 1, w - half - 1), plot.bottom + 2);
    }
    ctx.fillStyle = PALETTE.dim;
    ctx.textAlign = 'left';
    ctx.textBaseline = 'middle';
    for (const [db, label] of LABEL_DB) ctx.fillText(label, 2, yOf(db));
  }, (w, h) => {
    Object.assign(plot, { right: w - 4, bottom: h - 14, width: Math.max(1, w - 8), height: Math.max(1, h - 18) });
    for (let i = 0; i < RESPONSE_POINTS; i++) {
      xs[i] = plot.left + (i / (RESPONSE_POINTS - 1)) * plot.width;
      freqs[i] = xToFreq(xs[i] - plot.left, plot.width);
    }
  });

  let drawn = '';
  pane.draw = (settings, cutoff) => {
    const type = clampFilterType(settings.filterType);
    const q = clampResonance(settings.resonance);
    // A held cutoff (Sample/Hold between steps, a square wave) leaves the picture as it is.
    const key = `${type} ${q} ${cutoff} ${pane.w} ${pane.h} ${pane.ratio}`;
    if (key === drawn && !pane.staticDirty) return;
    drawn = key;
    const ctx = pane.begin();
    if (!ctx) return;
    let top = plot.bottom;
    for (let i = 0; i < RESPONSE_POINTS; i++) {
      ys[i] = yOf(gainToDb(filterGain(type, freqs[i], cutoff, q)));
      if (ys[i] < top) top = ys[i];
    }
    kept = simplifyPolyline(xs, ys, RESPONSE_POINTS, THINNING_DEVICE_PX / pane.ratio, keep);
    traceCurve(ctx);
    ctx.lineTo(plot.right, plot.bottom);
    ctx.lineTo(plot.left, plot.bottom);
    ctx.closePath();
    const fill = ctx.createLinearGradient(0, top, 0, plot.bottom);
    fill.addColorStop(0, PALETTE.fillTop);
    fill.addColorStop(1, PALETTE.fillBot);
    ctx.fillStyle = fill;
    ctx.fill();
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    for (const [width, colour] of RESPONSE_STROKES) {
      traceCurve(ctx);
      ctx.lineWidth = width;
      ctx.strokeStyle = colour;
      ctx.stroke();
    }
    const fc = clamp(cutoff, F_MIN, F_MAX);
    const x = plot.left + freqToX(fc, plot.width);
    ctx.save();
    ctx.setLineDash([3, 4]);
    ctx.lineWidth = 1;
    ctx.strokeStyle = PALETTE.marker;
    vline(ctx, x, plot.top, plot.bottom);
    ctx.restore();
    const y = yOf(gainToDb(filterGain(type, fc, cutoff, q)));
    dot(ctx, x, y, 6, PALETTE.cutoffHalo);
    dot(ctx, x, y, 3.5, PALETTE.bright);
    pane.end();
  };
  return pane;
}

/** Lower pane: the scrolling modulation trace, playhead and readout. */
export function createLfoPane(doc, canvas) {
  const plot = { left: 4, top: 4, right: 0, bottom: 0, width: 0, height: 0, centre: 0 };
  const pane = createPane(doc, canvas, (ctx) => {
    ctx.save();
    ctx.setLineDash([4, 6]);
    ctx.lineWidth = 0.6;
    ctx.strokeStyle = PALETTE.refLine;
    hline(ctx, plot.left, plot.right, plot.centre);
    ctx.restore();
    ctx.lineWidth = 0.5;
    ctx.strokeStyle = PALETTE.grid;
    hline(ctx, plot.left, plot.right, plot.top + 2);
    hline(ctx, plot.left, plot.right, plot.bottom - 2);
  }, (w, h) => {
    Object.assign(plot, { right: w - 4, bottom: h - 4, width: Math.max(1, w - 8), height: Math.max(1, h - 8) });
    plot.centre = plot.top + plot.height / 2;
  });
  const yOf = (v) => plot.centre - v * 0.45 * plot.height;
  const xs = new Float64Array(HISTORY_LENGTH);
  const ys = new Float64Array(HISTORY_LENGTH);
  const keep = new Int32Array(HISTORY_LENGTH);

  pane.draw = (sim, settings) => {
    const ctx = pane.begin();
    if (!ctx) return;
    const n = HISTORY_LENGTH;
    const dx = plot.width / (n - 1);
    for (let i = 0; i < n; i++) {
      xs[i] = plot.left + i * dx;
      ys[i] = yOf(sim.history[(sim.head + i) % n]);
    }
    const kept = simplifyPolyline(xs, ys, n, THINNING_DEVICE_PX / pane.ratio, keep);
    ctx.lineJoin = 'round';
    for (const [width, colour] of TRACE_STROKES) {
      ctx.beginPath();
      ctx.moveTo(xs[0], ys[0]);
      for (let k = 1; k < kept; k++) ctx.lineTo(xs[keep[k]], ys[keep[k]]);
      ctx.lineWidth = width;
      ctx.strokeStyle = colour;
      ctx.stroke();
    }
    const x = plot.right - 1;
    ctx.lineWidth = 1;
    ctx.strokeStyle = PALETTE.playhead;
    vline(ctx, x, plot.top, plot.bottom);
    const y = yOf(sim.history[(sim.head + n - 1) % n]);
    dot(ctx, x, y, 5.5, PALETTE.playheadHalo);
    dot(ctx, x, y, 3, PALETTE.bright);
    ctx.font = FONT;
    ctx.fillStyle = PALETTE.dim;
    ctx.textAlign = 'left';
    ctx.textBaseline = 'top';
    ctx.fillText(readoutText(settings), 3, 1);
    pane.end();
  };
  return pane;
}
