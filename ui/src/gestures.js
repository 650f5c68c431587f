// Edit gestures as the host records them. Several sources may hold one parameter at
// once (a wheel burst during a drag, an arrow key during a burst): the host sees one
// gesture, opened by the first real change and closed when the last source lets go.
// A value the host already has is not sent again, so an act that changes nothing
// sends nothing at all. Each finished edit is reported with its value before and
// after, which is what the undo history keeps.

import { sameValue } from './mapping.js';

export { sameValue };

/**
 * `emit(name, payload)` sends a bridge event; `known` holds, per parameter, the value
 * the host was last sent or last reported; `onEdit(paramId, before, after)` hears
 * every finished edit.
 */
export function createGestures({ emit, known, onEdit }) {
  const holds = new Map(); // paramId -> { count, open, before }

  const finish = (paramId, before) => {
    if (typeof onEdit === 'function' && !sameValue(before, known[paramId])) onEdit(paramId, before, known[paramId]);
  };

  return {
    hold(paramId) {
      const h = holds.get(paramId);
      if (h) { h.count += 1; return; }
      holds.set(paramId, { count: 1, open: false, before: known[paramId] });
    },

    release(paramId) {
      const h = holds.get(paramId);
      if (!h) return;
      h.count -= 1;
      if (h.count > 0) return;
      holds.delete(paramId);
      if (!h.open) return;
      emit('endGesture', { paramId });
      finish(paramId, h.before);
    },

    /** Sends a value unless the host already has it; returns whether it went out. */
    send(paramId, value) {
      if (Object.prototype.hasOwnProperty.call(known, paramId) && sameValue(known[paramId], value)) return false;
      const h = holds.get(paramId);
      if (h && !h.open) {
        h.open = true;
        emit('beginGesture', { paramId });
      }
      const before = known[paramId];
      known[paramId] = value;
      emit('setParameter', { paramId, value });
      if (!h) finish(paramId, before);
      return true;
    },

    /** The host reported a value. */
    heard(paramId, value) { known[paramId] = value; },

    isHeld(paramId) { return holds.has(paramId); },
  };
}
