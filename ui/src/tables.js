// The page's fixed tables: parameter defaults, knob ranges, choice labels.
// Every number and name the host's parameter table holds comes from it (the page's build prints
// it from the C++ table into generated/parameters.js); what is written here is the page's own
// view: short labels, which knobs turn logarithmically, readout formats. The markup (built at
// compile time) and the running page both read these, so each is written down exactly once.
import { PARAMETERS } from './generated/parameters.js';

/** The host's description of a parameter: id, name, kind, min, max, step, skew, default, choices. */
export const PARAMETER = Object.freeze(Object.fromEntries(PARAMETERS.map((p) => [p.id, p])));

/** Value cache at start-up: the processor's defaults, plus two display-only keys. */
export const INITIAL_VALUES = Object.freeze({
  ...Object.fromEntries(PARAMETERS.map((p) => [p.id, p.default])),
  _effectiveLfoHz: PARAMETER.speed.default,
  _envelopeLevel: 0,
});

// How each knob turns and reads. Every knob turns logarithmically on the page except Mix and
// Output; the host's sliders use the table's skews instead (Range: 0.3), a difference the panel
// keeps on purpose: equal turns are equal musical intervals.
const KNOB_VIEW = {
  range: { log: true, format: 'frequency' },
  resonance: { log: true, format: 'resonance' },
  depth: { log: true, format: 'depth' },
  speed: { log: true, format: 'speed' },
  mix: { log: false, format: 'percent' },
  output: { log: false, format: 'outputLevel' },
  sensitivity: { log: true, format: 'sensitivity' },
  attack: { log: true, format: 'attack' },
};

/** The eight knobs: range and default (the host's), mapping and readout formatter (the page's). */
export const KNOB_CONFIG = Object.freeze(Object.fromEntries(Object.entries(KNOB_VIEW).map(([id, view]) => {
  const p = PARAMETER[id];
  return [id, Object.freeze({ min: p.min, max: p.max, default: p.default, ...view })];
})));

/** A range end as the knob's printed scale shows it: 80, 3k, .5, .05. */
export const legend = (n) => (n >= 1000 ? `${n / 1000}k` : String(n).replace(/^0\./, '.'));

/** Knob units in rack order, column by column; the scale shows the host's range unless it has words. */
export const KNOB_UNITS = Object.freeze([
  { column: 'filter', id: 'range', label: 'Range', aria: 'Filter range' },
  { column: 'filter', id: 'depth', label: 'Depth', aria: 'Modulation depth in octaves' },
  { column: 'modulation', id: 'speed', label: 'Speed', aria: 'LFO speed', led: true },
  { column: 'modulation', id: 'resonance', label: 'Resonance', aria: 'Resonance' },
  { column: 'envelope', id: 'sensitivity', label: 'Sense', aria: 'Envelope sensitivity (input pre-gain)' },
  { column: 'envelope', id: 'attack', label: 'Attack', aria: 'Envelope attack time' },
  { column: 'output', id: 'mix', label: 'Mix', worn: true, scale: ['Dry', 'Wet'], aria: 'Dry / Wet mix' },
  { column: 'output', id: 'output', label: 'Output', worn: true, scale: ['\u2212\u221e', '+12'], aria: 'Output trim' },
].map((u) => Object.freeze({ ...u, scale: u.scale || [legend(KNOB_CONFIG[u.id].min), legend(KNOB_CONFIG[u.id].max)] })));

export const MODE_NAMES = PARAMETER.mode.choices;
export const MODE_ENVELOPE = 2;
/** Mode buttons in panel order; each carries the parameter's own index. */
export const MODE_BUTTONS = Object.freeze([
  { mode: 0, text: 'Filter', aria: 'Filter mode' },
  { mode: 2, text: 'Envelope', aria: 'Envelope follower mode' },
  { mode: 1, text: 'Sample/Hold', aria: 'Sample and Hold mode' },
]);
export const SCOPE_MODE_LABELS = Object.freeze(['LFO', 'S/H', 'ENV']);

export const FILTER_TYPE_OPTIONS = Object.freeze(['LP', 'BP', 'HP', 'Notch', 'Peak']);
// The panel's own spelling; the host's names ("Lowpass") paste too.
export const FILTER_TYPE_LONG = Object.freeze(['Low Pass', 'Band Pass', 'High Pass', 'Notch', 'Peak']);
export const TEMPO_SYNC_OPTIONS = Object.freeze(['Free', '4 Bar', '2 Bar', '1 Bar', '1/2', '1/4', '1/8', '1/16']);
export const QUALITY_OPTIONS = Object.freeze(['Off', 'Eco', 'Std', 'High']);
export const QUALITY_NAMES = PARAMETER.quality.choices;
/** Quality as the tooltip names it. */
export const QUALITY_TIPS = Object.freeze(['Off', 'Eco (2\u00d7)', 'Std (4\u00d7)', 'High (8\u00d7)']);
export const LFO_WAVEFORM_OPTIONS = Object.freeze(['Tri', 'Sin', 'Sqr', 'Saw', 'Rnd']);
export const LFO_WAVEFORM_LONG = PARAMETER.lfoWaveform.choices;
export const CABINET_OPTIONS = Object.freeze(['Direct', 'Rot.S', 'Rot.F']);
export const CABINET_LONG = PARAMETER.cabinet.choices;
export const OTA_OPTIONS = Object.freeze(['Auth', 'Smooth']);
export const OTA_LONG = PARAMETER.otaModel.choices;

/**
 * Footer chips in panel order. `short` is what the chip shows, `long` what the
 * aria-label names; a chip glows off its first choice (Quality: whenever
 * oversampling is on, `litPositive`); `modal` is the select dialog it opens.
 */
export const CHIPS = Object.freeze([
  {
    param: 'filterType', container: 'filter-type-container', button: 'filterTypeBtn', cls: 'filter-type-btn',
    labelId: 'filterTypeLabel', caption: 'Type', captionCls: 'filter-type-btn-label', modal: 'filterType-modal',
    short: FILTER_TYPE_OPTIONS, long: FILTER_TYPE_LONG, aria: ['Filter type, currently ', '. Click to cycle'], update: 'updateFilterTypeUI',
  },
  {
    param: 'lfoWaveform', container: 'lfo-waveform-container', button: 'lfoWaveformBtn', cls: 'lfo-waveform-btn',
    labelId: 'lfoWaveformLabel', caption: 'Wave', captionCls: 'lfo-waveform-btn-label', modal: 'lfoWaveform-modal',
    short: LFO_WAVEFORM_OPTIONS, long: LFO_WAVEFORM_LONG, aria: ['LFO waveform, currently ', '. Click to choose'], update: 'updateLfoWaveformUI',
  },
  {
    param: 'tempoSync', container: 'tempo-sync-container', button: 'tempoSyncBtn', cls: 'tempo-sync-btn',
    labelId: 'syncLabel', caption: 'Sync', captionCls: 'tempo-sync-label', modal: 'tempoSync-modal',
    short: TEMPO_SYNC_OPTIONS, long: TEMPO_SYNC_OPTIONS, aria: ['Tempo sync division, currently ', '. Click to cycle'], update: 'updateTempoSyncUI',
  },
  {
    param: 'quality', container: 'quality-container', button: 'qualityBtn', cls: 'quality-btn',
    labelId: 'qualityLabel', caption: 'Quality', captionCls: 'quality-btn-label', modal: 'quality-modal',
    short: QUALITY_OPTIONS, long: QUALITY_OPTIONS, aria: ['Quality (oversampling depth), currently ', '. Click to choose.'], update: 'updateQualityUI',
    ariaInitial: 'Standard', litPositive: true,
  },
  {
    param: 'cabinet', container: 'cabinet-container', button: 'cabinetBtn', cls: 'cabinet-btn',
    labelId: 'cabinetLabel', caption: 'Cabinet', captionCls: 'cabinet-btn-label', modal: 'cabinet-modal',
    short: CABINET_OPTIONS, long: CABINET_LONG, aria: ['Cabinet (output stage), currently ', '. Click to choose.'], update: 'updateCabinetUI',
  },
  {
    param: 'otaModel', container: 'ota-container', button: 'otaBtn', cls: 'ota-btn',
    labelId: 'otaLabel', caption: 'OTA', captionCls: 'ota-btn-label', modal: 'otaModel-modal',
    short: OTA_OPTIONS, long: OTA_LONG, aria: ['OTA model, currently ', '. Click to choose.'], update: 'updateOtaModelUI',
  },
]);

export const CHIP_BY_PARAM = Object.freeze(Object.fromEntries(CHIPS.map((c) => [c.param, c])));

/** Cabinet sub-controls: the rotor rate's range and skew, the two angle sliders. */
const { min: rateMin, max: rateMax, skew: rateSkew, default: rateDefault } = PARAMETER.cabinetRate;
export const CABINET_RATE = Object.freeze({ min: rateMin, max: rateMax, skew: rateSkew, default: rateDefault });
const hostRange = (id) => ({ min: PARAMETER[id].min, max: PARAMETER[id].max, step: PARAMETER[id].step, initial: PARAMETER[id].default });
/** The rate slider runs over its skewed position (0..1); the two angles over their own degrees. */
export const CABINET_SLIDERS = Object.freeze([
  { param: 'cabinetRate', caption: 'Rate', slider: 'cabinetRateSlider', readout: 'cabinetRateValue', min: 0, max: 1, step: 0.001, initial: 0.5, aria: 'Cabinet rotor rate in Hertz', flag: '_cabinetRateInGesture' },
  { param: 'cabinetMicSpacing', caption: 'Spread', row: 'cabinetMicSpacingRow', slider: 'cabinetMicSpacingSlider', readout: 'cabinetMicSpacingValue', ...hostRange('cabinetMicSpacing'), aria: 'Cabinet mic angular spacing in degrees', flag: '_cabinetMicSpacingInGesture' },
  { param: 'cabinetMicAngle', caption: 'Angle', row: 'cabinetMicAngleRow', slider: 'cabinetMicAngleSlider', readout: 'cabinetMicAngleValue', ...hostRange('cabinetMicAngle'), aria: 'Cabinet mic pair rotation around the rotor axis in degrees', flag: '_cabinetMicAngleInGesture' },
]);
