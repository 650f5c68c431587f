// The one way out of the page: events to the native editor, when it is there.
export function emit(name, payload) {
  const juce = typeof window !== 'undefined' ? window.__JUCE__ : undefined;
  const backend = juce && juce.backend;
  if (!backend || typeof backend.emitEvent !== 'function') return;
  try {
    backend.emitEvent(name, payload);
  } catch (e) {
    // A broken bridge must not break the panel.
  }
}
