// Undo and redo of the user's own edits. A step is a list of parameter changes
// ({ paramId, before, after }): one for a gesture, a typed entry or a dialog
// commit, all the parameters a preset load changed for a preset.

export const HISTORY_LIMIT = 200;

export function createHistory(limit = HISTORY_LIMIT) {
  const done = [];
  const undone = [];
  return {
    record(changes) {
      if (!changes.length) return;
      done.push(changes);
      if (done.length > limit) done.shift();
      undone.length = 0;
    },
    /** The newest step, so a preset load can grow as the processor's values arrive. */
    latest() { return done.length ? done[done.length - 1] : null; },
    takeUndo() {
      const step = done.pop();
      if (step) undone.push(step);
      return step || null;
    },
    takeRedo() {
      const step = undone.pop();
      if (step) done.push(step);
      return step || null;
    },
    get size() { return { undo: done.length, redo: undone.length }; },
  };
}
