// Encyclopedia viewer. Registers itself on window; the page opens it through VelmorParams.
(function () {
  'use strict';
  if (typeof window === 'undefined') return;
  window.Vexapedia = window.Vexapedia || null;
})();
