// Whether anyone can see the panel. The editor says so when its host hides the plug-in window
// (often only hidden, not closed): a hidden panel pauses every animation, and whatever draws
// continuously listens for the 'velmor-editor-shown' event to stop and start.
export const EDITOR_SHOWN_EVENT = 'velmor-editor-shown';

export function installPresence(vp, doc, win) {
  Object.assign(vp, {
    editorShown: true,

    setEditorShown(shown) {
      const on = shown !== false;
      if (on === this.editorShown) return;
      this.editorShown = on;
      doc.documentElement.classList.toggle('editor-hidden', !on);
      win.dispatchEvent(new win.CustomEvent(EDITOR_SHOWN_EVENT, { detail: { shown: on } }));
    },

    /** True while a running animation is worth its frames: the page and the editor are both shown. */
    isOnScreen() {
      return this.editorShown && doc.visibilityState !== 'hidden';
    },
  });
}
