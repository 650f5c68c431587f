// Which encyclopedia article explains a parameter, chosen by its current value where it has several.
import { indexOf } from './formatters.js';

const MODE_ARTICLES = ['mode-filter', 'mode-sample-hold', 'mode-envelope'];
const FILTER_ARTICLES = ['filter-lp', 'filter-bp', 'filter-hp', 'filter-notch', 'filter-peak'];
const FIXED = {
  home: 'home',
  bypass: 'control-power',
  tempoSync: 'tempo-sync',
  lfoWaveform: 'lfo-waveform',
  otaModel: 'ota-model',
  cabinet2mic: 'cabinet-2mic',
  cabinetRate: 'cabinet-rotor-rate',
  cabinetMicSpacing: 'cabinet-mic-spacing',
  cabinetMicAngle: 'cabinet-mic-angle',
};
const CONTROLS = ['range', 'resonance', 'speed', 'depth', 'sensitivity', 'attack', 'mix', 'output', 'quality'];

export function paramToArticle(id, values) {
  if (Object.prototype.hasOwnProperty.call(FIXED, id)) return FIXED[id];
  if (CONTROLS.includes(id)) return `control-${id}`;
  if (id === 'mode') return MODE_ARTICLES[indexOf(values.mode)] || MODE_ARTICLES[0];
  if (id === 'filterType') return FILTER_ARTICLES[indexOf(values.filterType)] || FILTER_ARTICLES[0];
  if (id === 'cabinet') return indexOf(values.cabinet) === 0 ? 'cabinet-direct' : 'cabinet-rotating';
  return id;
}

export function installWiki(vp) {
  vp._paramToVexapedia = (id) => paramToArticle(id, vp.values);
  vp._openVexapedia = (id) => {
    const viewer = typeof window !== 'undefined' ? window.Vexapedia : null;
    if (!viewer || typeof viewer.open !== 'function') return;
    viewer.open(paramToArticle(id || 'home', vp.values));
  };
}
