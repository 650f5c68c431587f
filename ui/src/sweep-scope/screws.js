// The bezel screws pin the glass at its corners, so they lie over the display and are repainted
// with every frame of it. Styled by the page they cost a rotated layer, two shadows and two
// gradients each time; drawn once into a bitmap of the same look they cost one small image.

const SHADOW_MARGIN = 3; // px around the head for its drop shadow

/** The screw's rotation in degrees from its computed transform ('none' is 0). */
export function rotationOf(transform) {
  const m = /^matrix\(([^,]+),\s*([^,]+)/.exec(transform || '');
  return m ? (Math.atan2(Number(m[2]), Number(m[1])) * 180) / Math.PI : 0;
}

/** Draws one screw head of diameter `size` (CSS px), its slot turned by `degrees`, centred in the context. */
export function paintScrew(ctx, size, degrees) {
  const r = size / 2;
  const c = SHADOW_MARGIN + r;
  ctx.save();
  // The head's drop shadow: 1 px down, 1 px blur.
  ctx.beginPath();
  ctx.arc(c, c, r, 0, Math.PI * 2);
  ctx.shadowColor = 'rgba(0,0,0,0.6)';
  ctx.shadowOffsetY = 1 * ctx.getTransform().d;
  ctx.shadowBlur = 1 * ctx.getTransform().d;
  // Lit from the top left: the highlight sits at 35 % across, 30 % down, and fades to the far rim.
  const [hx, hy] = [c - r + 0.35 * size, c - r + 0.3 * size];
  const reach = Math.hypot(Math.max(hx - (c - r), c + r - hx), Math.max(hy - (c - r), c + r - hy));
  const face = ctx.createRadialGradient(hx, hy, 0, hx, hy, reach);
  face.addColorStop(0, '#6a6e76');
  face.addColorStop(0.5, '#3a3d44');
  face.addColorStop(1, '#1c1e22');
  ctx.fillStyle = face;
  ctx.fill();
  ctx.shadowColor = 'transparent';
  // A 1 px dark rim inside the edge.
  ctx.beginPath();
  ctx.arc(c, c, r - 0.5, 0, Math.PI * 2);
  ctx.lineWidth = 1;
  ctx.strokeStyle = 'rgba(0,0,0,0.5)';
  ctx.stroke();
  // The slot, with a faint lit lip below it.
  ctx.translate(c, c);
  ctx.rotate((degrees * Math.PI) / 180);
  ctx.fillStyle = 'rgba(255,255,255,0.12)';
  ctx.fillRect(-r + 2, -0.75 + 0.5, size - 4, 1.5);
  ctx.fillStyle = 'rgba(0,0,0,0.75)';
  ctx.fillRect(-r + 2, -0.75, size - 4, 1.5);
  ctx.restore();
}

/** Replaces each screw's styled look by a bitmap of it. */
export function drawScrews(doc, screws) {
  const win = doc.defaultView;
  const ratio = win.devicePixelRatio || 1;
  for (const screw of screws) {
    const size = screw.offsetWidth;
    const degrees = rotationOf(win.getComputedStyle(screw).transform);
    const side = size + 2 * SHADOW_MARGIN;
    const canvas = doc.createElement('canvas');
    canvas.width = Math.round(side * ratio);
    canvas.height = Math.round(side * ratio);
    const ctx = canvas.getContext('2d');
    if (!ctx) continue;
    ctx.scale(ratio, ratio);
    paintScrew(ctx, size, degrees);
    let url;
    try {
      url = canvas.toDataURL('image/png');
    } catch (e) {
      continue; // an engine that will not export it keeps the styled screw
    }
    // Grown by the shadow's margin on every side, around the same centre.
    screw.classList.add('drawn');
    Object.assign(screw.style, {
      width: `${side}px`,
      height: `${side}px`,
      margin: `${-SHADOW_MARGIN}px`,
      backgroundImage: `url("${url}")`,
      backgroundSize: `${side}px ${side}px`,
    });
  }
}
