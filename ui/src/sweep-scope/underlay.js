// The scope repaints its display many times a second, and an engine that paints without a
// compositor (WebKitGTK as the framework sets it up) repaints every layer beneath that rectangle
// each time, although the opaque display hides them all. Two things keep that cheap without
// changing the look: the chassis' SVG noise textures are drawn once into bitmaps, and the
// chassis surface is painted by a layer of its own with a hole where the display sits.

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

/** Replaces an element's SVG background layers by bitmaps of them; resolves to how many. */
export async function rasteriseSvgBackgrounds(doc, el) {
  if (!el) return 0;
  const layers = doc.defaultView.getComputedStyle(el).backgroundImage;
  const urls = [...layers.matchAll(SVG_URL)].map((m) => m[1]);
  if (urls.length === 0) return 0;
  const pngs = await Promise.all(urls.map((url) => svgToPng(doc, url)));
  let replaced = layers;
  let count = 0;
  urls.forEach((url, i) => {
    if (!pngs[i]) return;
    replaced = replaced.replace(url, pngs[i]);
    count++;
  });
  if (count > 0) el.style.backgroundImage = replaced;
  return count;
}

/** Ring polygon: the whole box minus one rectangle (in px from the box's top left). */
export function holeClipPath(x0, y0, x1, y1) {
  const p = (x, y) => `${x}px ${y}px`;
  return `polygon(evenodd, 0 0, 100% 0, 100% 100%, 0 100%, 0 0, ${p(x0, y0)}, ${p(x1, y0)}, ${p(x1, y1)}, ${p(x0, y1)}, ${p(x0, y0)})`;
}

/**
 * Moves the chassis background onto a layer beneath everything in it that leaves out the
 * display's rectangle (kept 1 px inside its rounded corners' reach). Returns the layer.
 */
export function paintChassisAroundDisplay(doc, container, display) {
  if (!container || !display) return null;
  const win = doc.defaultView;
  const surface = doc.createElement('div');
  surface.className = 'chassis-surface';
  surface.setAttribute('aria-hidden', 'true');
  surface.style.cssText = 'position:absolute;inset:0;z-index:0;pointer-events:none';
  const style = win.getComputedStyle(container);
  surface.style.backgroundImage = container.style.backgroundImage || style.backgroundImage;
  surface.style.backgroundColor = style.backgroundColor;
  const place = () => {
    const c = container.getBoundingClientRect();
    const d = display.getBoundingClientRect();
    const inset = 6; // clear of the display's rounded corners
    surface.style.clipPath = holeClipPath(d.left - c.left + inset, d.top - c.top + inset, d.right - c.left - inset, d.bottom - c.top - inset);
  };
  place();
  container.insertBefore(surface, container.firstChild);
  container.style.background = 'none';
  if (typeof win.ResizeObserver === 'function') new win.ResizeObserver(place).observe(container);
  return surface;
}
