// The scope repaints its display many times a second, and an engine that paints without a
// compositor repaints everything beneath that rectangle each time. The chassis' noise textures
// are SVG filters rendered afresh on every such repaint; drawn once into bitmaps at start-up
// they cost a plain image copy instead, and look the same.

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
