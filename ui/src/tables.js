// The page's fixed tables: parameter defaults, knob ranges, choice labels.
// The markup (built at compile time) and the running page both read these,
// so a label or a range is written down exactly once.

/** Value cache at start-up: the processor's defaults, plus two display-only keys. */
export const INITIAL_VALUES = Object.freeze({
  mode: 0,
  bypass: 0,
  range: 500,
  resonance: 0.707,
  depth: 2,
  speed: 1,
  mix: 50,
  tempoSync: 0,
  filterType: 0,
  output: 50,
  sensitivity: 6,
  attack: 1.5,
  quality: 2,
  lfoWaveform: 0,
  cabinet: 0,
  cabinet2mic: 0,
  cabinetRate: 6.8,
  cabinetMicSpacing: 180,
  cabinetMicAngle: 0,
  otaModel: 0,
  _effectiveLfoHz: 1,
  _envelopeLevel: 0,
});

/** The eight knobs: range, default, mapping and readout formatter. */
export const KNOB_CONFIG = Object.freeze({
  range: { min: 80, max: 3000, default: 500, log: true, format: 'frequency' },
  resonance: { min: 0.5, max: 10, default: 0.707, log: true, format: 'resonance' },
  depth: { min: 0.5, max: 4, default: 2, log: true, format: 'depth' },
  speed: { min: 0.05, max: 15, default: 1, log: true, format: 'speed' },
  mix: { min: 0, max: 100, default: 50, log: false, format: 'percent' },
  output: { min: 0, max: 100, default: 50, log: false, format: 'outputLevel' },
  sensitivity: { min: 1, max: 12, default: 6, log: true, format: 'sensitivity' },
  attack: { min: 0.5, max: 50, default: 1.5, log: true, format: 'attack' },
});

/** Knob units in rack order, column by column. */
export const KNOB_UNITS = Object.freeze([
  { column: 'filter', id: 'range', label: 'Range', scale: ['80', '3k'], aria: 'Filter range' },
  { column: 'filter', id: 'depth', label: 'Depth', scale: ['.5', '4'], aria: 'Modulation depth in octaves' },
  { column: 'modulation', id: 'speed', label: 'Speed', scale: ['.05', '15'], aria: 'LFO speed', led: true },
  { column: 'modulation', id: 'resonance', label: 'Resonance', scale: ['.5', '10'], aria: 'Resonance' },
  { column: 'envelope', id: 'sensitivity', label: 'Sense', scale: ['1', '12'], aria: 'Envelope sensitivity (input pre-gain)' },
  { column: 'envelope', id: 'attack', label: 'Attack', scale: ['.5', '50'], aria: 'Envelope attack time' },
  { column: 'output', id: 'mix', label: 'Mix', worn: true, scale: ['Dry', 'Wet'], aria: 'Dry / Wet mix' },
  { column: 'output', id: 'output', label: 'Output', worn: true, scale: ['\u2212\u221e', '+12'], aria: 'Output trim' },
]);

export const MODE_NAMES = Object.freeze(['Filter', 'Sample/Hold', 'Envelope']);
export const MODE_ENVELOPE = 2;
/** Mode buttons in panel order; each carries the parameter's own index. */
export const MODE_BUTTONS = Object.freeze([
  { mode: 0, text: 'Filter', aria: 'Filter mode' },
  { mode: 2, text: 'Envelope', aria: 'Envelope follower mode' },
  { mode: 1, text: 'Sample/Hold', aria: 'Sample and Hold mode' },
]);
export const SCOPE_MODE_LABELS = Object.freeze(['LFO', 'S/H', 'ENV']);

export const FILTER_TYPE_OPTIONS = Object.freeze(['LP', 'BP', 'HP', 'Notch', 'Peak']);
export const FILTER_TYPE_LONG = Object.freeze(['Low Pass', 'Band Pass', 'High Pass', 'Notch', 'Peak']);
export const TEMPO_SYNC_OPTIONS = Object.freeze(['Free', '4 Bar', '2 Bar', '1 Bar', '1/2', '1/4', '1/8', '1/16']);
export const QUALITY_OPTIONS = Object.freeze(['Off', 'Eco', 'Std', 'High']);
export const QUALITY_NAMES = Object.freeze(['Off', 'Eco', 'Standard', 'High']);
/** Quality as the tooltip names it. */
export const QUALITY_TIPS = Object.freeze(['Off', 'Eco (2\u00d7)', 'Std (4\u00d7)', 'High (8\u00d7)']);
export const LFO_WAVEFORM_OPTIONS = Object.freeze(['Tri', 'Sin', 'Sqr', 'Saw', 'Rnd']);
export const LFO_WAVEFORM_LONG = Object.freeze(['Triangle', 'Sine', 'Square', 'Sawtooth', 'Random']);
export const CABINET_OPTIONS = Object.freeze(['Direct', 'Rot.S', 'Rot.F']);
export const CABINET_LONG = Object.freeze(['Direct', 'Rotating (Subtle)', 'Rotating (Full)']);
export const OTA_OPTIONS = Object.freeze(['Auth', 'Smooth']);
export const OTA_LONG = Object.freeze(['Authentic', 'Smooth']);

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
export const CABINET_RATE = Object.freeze({ min: 0.1, max: 10, skew: 0.4, default: 6.8 });
export const CABINET_SLIDERS = Object.freeze([
  { param: 'cabinetRate', caption: 'Rate', slider: 'cabinetRateSlider', readout: 'cabinetRateValue', min: 0, max: 1, step: 0.001, initial: 0.5, aria: 'Cabinet rotor rate in Hertz', flag: '_cabinetRateInGesture' },
  { param: 'cabinetMicSpacing', caption: 'Spread', row: 'cabinetMicSpacingRow', slider: 'cabinetMicSpacingSlider', readout: 'cabinetMicSpacingValue', min: 0, max: 180, step: 0.1, initial: 180, aria: 'Cabinet mic angular spacing in degrees', flag: '_cabinetMicSpacingInGesture' },
  { param: 'cabinetMicAngle', caption: 'Angle', row: 'cabinetMicAngleRow', slider: 'cabinetMicAngleSlider', readout: 'cabinetMicAngleValue', min: 0, max: 360, step: 0.1, initial: 0, aria: 'Cabinet mic pair rotation around the rotor axis in degrees', flag: '_cabinetMicAngleInGesture' },
]);
