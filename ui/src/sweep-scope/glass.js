// The display's glass as the scope draws it into its cached layers: the dark backing with its
// inner shadow beneath the traces, the sheen and the vignette above them. Each painter works in
// display px on a pane that starts `top` px into a display `width` x `height`; `ratio` is the
// backing store's scale (shadows are measured in its pixels, whatever the transform).

export const DISPLAY_RADIUS = 5;
const BACKING = ['#050b13', '#02060a'];
// The inner shadows: a soft one falling from the top edge, a hard 1 px rim.
const INNER_SHADOW = { colour: 'rgba(0,0,0,0.9)', blur: 8, dy: 2 };
const RIM = 'rgba(0,0,0,0.8)';

function roundedRect(ctx, w, h, r) {
  ctx.moveTo(r, 0);
  ctx.arcTo(w, 0, w, h, r);
  ctx.arcTo(w, h, 0, h, r);
  ctx.arcTo(0, h, 0, 0, r);
  ctx.arcTo(0, 0, w, 0, r);
  ctx.closePath();
}

/** Beneath the traces: the backing gradient, the inner shadow and the rim. */
export function paintBacking(ctx, { width, height, top, ratio }) {
  ctx.save();
  ctx.translate(0, -top);
  const fill = ctx.createLinearGradient(0, 0, 0, height);
  fill.addColorStop(0, BACKING[0]);
  fill.addColorStop(1, BACKING[1]);
  ctx.fillStyle = fill;
  ctx.fillRect(0, 0, width, height);

  ctx.beginPath();
  roundedRect(ctx, width, height, DISPLAY_RADIUS);
  ctx.clip();
  // Everything outside the glass, filled with a shadow: only the shadow falls inside the clip.
  const reach = INNER_SHADOW.blur * 2 + INNER_SHADOW.dy;
  ctx.beginPath();
  ctx.rect(-reach, -reach, width + 2 * reach, height + 2 * reach);
  roundedRect(ctx, width, height, DISPLAY_RADIUS);
  ctx.shadowColor = INNER_SHADOW.colour;
  ctx.shadowBlur = INNER_SHADOW.blur * ratio;
  ctx.shadowOffsetY = INNER_SHADOW.dy * ratio;
  ctx.fillStyle = '#000';
  ctx.fill('evenodd');
  ctx.shadowColor = 'transparent';
  // A 2 px line on the edge, half of it inside the clip.
  ctx.beginPath();
  roundedRect(ctx, width, height, DISPLAY_RADIUS);
  ctx.lineWidth = 2;
  ctx.strokeStyle = RIM;
  ctx.stroke();
  ctx.restore();
}

// An elliptical radial gradient over the whole display: centre, radii and stops as CSS has them.
function ellipse(ctx, width, height, [cx, cy, rx, ry], stops) {
  ctx.save();
  ctx.translate(cx, cy);
  ctx.scale(1, ry / rx);
  const g = ctx.createRadialGradient(0, 0, 0, 0, 0, rx);
  for (const [at, colour] of stops) g.addColorStop(at, colour);
  ctx.fillStyle = g;
  ctx.fillRect(-cx, -cy * (rx / ry), width, height * (rx / ry));
  ctx.restore();
}

// A CSS linear gradient at `degrees` (0 points up, clockwise) across a width x height box.
function angledGradient(ctx, width, height, degrees, stops) {
  const a = (degrees * Math.PI) / 180;
  const [dx, dy] = [Math.sin(a), -Math.cos(a)];
  const half = (Math.abs(width * dx) + Math.abs(height * dy)) / 2;
  const [cx, cy] = [width / 2, height / 2];
  const g = ctx.createLinearGradient(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half);
  for (const [at, colour] of stops) g.addColorStop(at, colour);
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, width, height);
}

/** Over the traces: a highlight near the top left, a diagonal sheen and the darkened rim. */
export function paintGlass(ctx, { width, height, top }) {
  ctx.save();
  ctx.translate(0, -top);
  ellipse(ctx, width, height, [0.18 * width, 0.12 * height, 0.4 * width, 0.3 * height],
    [[0, 'rgba(255,255,255,0.06)'], [0.7, 'rgba(255,255,255,0)']]);
  angledGradient(ctx, width, height, 148,
    [[0, 'rgba(255,255,255,0.09)'], [0.3, 'rgba(255,255,255,0.02)'], [0.45, 'rgba(255,255,255,0)']]);
  // The vignette reaches the corners: an ellipse of the display's shape through them.
  ellipse(ctx, width, height, [width / 2, height / 2, (width / 2) * Math.SQRT2, (height / 2) * Math.SQRT2],
    [[0.5, 'rgba(0,0,0,0)'], [1, 'rgba(0,0,0,0.35)']]);
  ctx.restore();
}
