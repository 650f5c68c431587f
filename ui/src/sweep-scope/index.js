// Vezed Idezi: draws the filter sweep on the two scope canvases from VelmorParams.values.
(function () {
  'use strict';
})();
