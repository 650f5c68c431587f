// What surrounds the scope display and would otherwise have a box beneath or over it: the
// bezel's face, the chassis surface and the chassis' shading and bevel, each drawn around the display.
import { paintAroundHole, holeInside, rasterisedBackground } from './underlay.js';

const BEZEL_SHADOW_REACH = 40; // px: the bezel's drop shadow (10 px down, 24 px blur) ends within it
const BACKGROUND = ['backgroundImage', 'backgroundSize', 'backgroundPosition', 'backgroundRepeat', 'backgroundColor'];

function sheet(doc, className) {
  const el = doc.createElement('div');
  if (className) el.className = className;
  return el;
}

/** Draws the display's surroundings around it; does nothing outside the panel. */
export function drawAroundDisplay(doc, display) {
  const bezel = display && display.closest('.scope-bezel');
  const chassis = display && display.closest('.plugin-container');
  if (bezel) {
    paintAroundHole(doc, bezel, {
      className: 'scope-bezel-around',
      zIndex: -1,
      margin: BEZEL_SHADOW_REACH,
      holeOf: holeInside(bezel, display),
      makeSheet: () => sheet(doc, 'scope-bezel-face'),
    });
  }
  if (!chassis) return;

  const style = doc.defaultView.getComputedStyle(chassis);
  const background = Object.fromEntries(BACKGROUND.map((k) => [k, style[k]]));
  const holeOf = holeInside(chassis, display);
  const surface = paintAroundHole(doc, chassis, {
    className: 'chassis-surface',
    zIndex: 0,
    holeOf,
    makeSheet: () => {
      const el = sheet(doc);
      Object.assign(el.style, background);
      return el;
    },
  });
  chassis.style.background = 'none';
  paintAroundHole(doc, chassis, { className: 'chassis-shade-around', zIndex: 50, holeOf, makeSheet: () => sheet(doc, 'chassis-shade') });
  chassis.classList.add('chassis-around-display');

  // The chassis' noise textures are SVG filters, costly to paint again: bitmaps of them instead.
  rasterisedBackground(doc, background.backgroundImage).then((image) => {
    if (!image) return;
    background.backgroundImage = image;
    for (const el of surface.querySelectorAll(':scope > div > div')) el.style.backgroundImage = image;
  }, () => {});
}
