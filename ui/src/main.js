// Start-up: build the model, wire the controls, draw, then tell the editor we are ready.
import { createVelmorParams } from './model.js';
import { installPresets } from './presets.js';
import { emit } from './bridge.js';

const VelmorParams = createVelmorParams(document);
installPresets(VelmorParams, document);
window.VelmorParams = VelmorParams;

document.addEventListener('DOMContentLoaded', () => {
  VelmorParams.updateAllUI();
  emit('uiReady', {});
});
