// The one way out of the page: events to the native editor, when it is there.
const backend = () => {
  const juce = typeof window !== 'undefined' ? window.__JUCE__ : undefined;
  const b = juce && juce.backend;
  return b && typeof b.emitEvent === 'function' ? b : null;
};

/** Whether events reach a native editor. */
export const hasBridge = () => backend() !== null;

export function emit(name, payload) {
  const b = backend();
  if (!b) return;
  try {
    b.emitEvent(name, payload);
  } catch (e) {
    // A broken bridge must not break the panel.
  }
}
