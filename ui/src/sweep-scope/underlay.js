// The scope repaints its display many times a second, and an engine that paints without a
// compositor (WebKitGTK as the framework sets it up) repaints, for every frame, each element
// whose box meets that rectangle, at a cost that grows with the element's whole box (blurred
// shadows, gradients, clip paths) even where the opaque display hides it. So nothing but the
// display's own canvases may have a box there: the chassis, its shading and the bezel's metal are
// each drawn in four bands around the display, every band showing its part of one full-size
// sheet, and the chassis' SVG noise textures are drawn once into bitmaps.

const SVG_URL = /url\("(data:image\/svg\+xml[^"]*)"\)/g; // computed style always quotes it

function svgToPng(doc, url) {
  return new Promise((resolve) => {
    const img = new doc.defaultView.Image();
    img.onload = () => {
      try {
        const canvas = doc.createElement('canvas');
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        canvas.getContext('2d').drawImage(img, 0, 0);
        resolve(canvas.toDataURL('image/png'));
      } catch (e) {
        resolve(null); // an engine that will not export it keeps the SVG
      }
    };
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

/** Background layers (as computed style gives them) with their SVG images replaced by bitmaps; null when none changed. */
export async function rasterisedBackground(doc, layers) {
  const urls = [...layers.matchAll(SVG_URL)].map((m) => m[1]);
  if (urls.length === 0) return null;
  const pngs = await Promise.all(urls.map((url) => svgToPng(doc, url)));
  let replaced = layers;
  urls.forEach((url, i) => { if (pngs[i]) replaced = replaced.replace(url, pngs[i]); });
  return replaced === layers ? null : replaced;
}

/**
 * The four bands (in px of a box `width` x `height`, grown by `margin` on every side) that cover
 * it all but the rectangle `hole`: full-width ones above and below, then left and right of it.
 */
export function bandsAround(width, height, hole, margin = 0) {
  const [left, top, right, bottom] = [-margin, -margin, width + margin, height + margin];
  const bands = [
    { x: left, y: top, w: right - left, h: hole.top - top },
    { x: left, y: hole.bottom, w: right - left, h: bottom - hole.bottom },
    { x: left, y: hole.top, w: hole.left - left, h: hole.bottom - hole.top },
    { x: hole.right, y: hole.top, w: right - hole.right, h: hole.bottom - hole.top },
  ];
  return bands.filter((b) => b.w > 0 && b.h > 0);
}

/**
 * Draws, inside `host`, what `makeSheet()` paints over the host's whole box (and `margin` beyond
 * it) everywhere but around `hole`: a layer of four clipped bands, each holding its own sheet
 * placed where the host's box lies. `holeOf()` gives the hole in px from the host's top left; the
 * bands follow the host's size. Returns the layer.
 */
export function paintAroundHole(doc, host, { holeOf, makeSheet, margin = 0, zIndex = 0, className }) {
  const win = doc.defaultView;
  const layer = doc.createElement('div');
  layer.className = className;
  layer.setAttribute('aria-hidden', 'true');
  layer.style.cssText = `position:absolute;inset:0;z-index:${zIndex};pointer-events:none`;
  let placed = '';
  const place = () => {
    const box = host.getBoundingClientRect();
    const hole = holeOf();
    // The observer also reports the first size, and sizes that did not change: nothing to redo.
    const key = JSON.stringify([box.width, box.height, hole]);
    if (key === placed) return;
    placed = key;
    const bands = bandsAround(box.width, box.height, hole, margin);
    layer.replaceChildren(...bands.map((b) => {
      const band = doc.createElement('div');
      band.style.cssText = `position:absolute;overflow:hidden;left:${b.x}px;top:${b.y}px;width:${b.w}px;height:${b.h}px`;
      const sheet = makeSheet();
      sheet.style.position = 'absolute';
      sheet.style.left = `${-b.x}px`;
      sheet.style.top = `${-b.y}px`;
      sheet.style.width = `${box.width}px`;
      sheet.style.height = `${box.height}px`;
      band.appendChild(sheet);
      return band;
    }));
  };
  place();
  host.insertBefore(layer, host.firstChild);
  if (typeof win.ResizeObserver === 'function') new win.ResizeObserver(place).observe(host);
  return layer;
}

/**
 * `inner`'s rectangle in px from `host`'s top left. The display it serves for is square and opaque,
 * and its canvases repaint all of it: a band reaching inside would be repainted with them.
 */
export function holeInside(host, inner) {
  return () => {
    const h = host.getBoundingClientRect();
    const d = inner.getBoundingClientRect();
    return { left: d.left - h.left, top: d.top - h.top, right: d.right - h.left, bottom: d.bottom - h.top };
  };
}
