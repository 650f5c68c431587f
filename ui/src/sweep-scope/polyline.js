// Thins a polyline before it is stroked: points that lie within a fraction of a pixel of the
// straight line between their kept neighbours add nothing visible but cost the rasteriser a
// segment each (a flat stretch of the response or a triangle's ramp collapses to one segment).

/**
 * Writes the indices of the points worth keeping into `keep` (first and last always) and
 * returns how many there are. `tolerance` is the largest distance, in the units of xs and ys,
 * that a dropped point may lie from the segment that replaces it.
 */
export function simplifyPolyline(xs, ys, count, tolerance, keep) {
  if (count <= 2) {
    for (let i = 0; i < count; i++) keep[i] = i;
    return count;
  }
  let kept = 0;
  let anchor = 0;
  keep[kept++] = 0;
  for (let end = 2; end < count; end++) {
    // Can anchor..end be one segment? Every point between must lie close to it.
    const ax = xs[anchor];
    const ay = ys[anchor];
    const dx = xs[end] - ax;
    const dy = ys[end] - ay;
    const length = Math.hypot(dx, dy);
    let fits = true;
    for (let i = anchor + 1; i < end; i++) {
      const distance = length > 0 ? Math.abs(dy * (xs[i] - ax) - dx * (ys[i] - ay)) / length : Math.hypot(xs[i] - ax, ys[i] - ay);
      if (distance > tolerance) { fits = false; break; }
    }
    if (!fits) {
      anchor = end - 1;
      keep[kept++] = anchor;
    }
  }
  keep[kept++] = count - 1;
  return kept;
}
