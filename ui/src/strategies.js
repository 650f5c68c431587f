// How the context menu formats, parses and resets each parameter.
import {
  KNOB_CONFIG, MODE_NAMES, FILTER_TYPE_OPTIONS, TEMPO_SYNC_OPTIONS, LFO_WAVEFORM_LONG, CABINET_LONG, OTA_LONG, QUALITY_NAMES, CABINET_RATE,
} from './tables.js';
import { formatKnob, FORMATTERS, indexOf, clampRotorRate } from './formatters.js';
import { parseKnobText, firstNumber } from './entry-units.js';
import { clamp } from './mapping.js';

const norm = (text) => String(text == null ? '' : text).trim().toLowerCase();

/** A name from the list, or a number rounded into the list; null when neither. */
export function parseEnumeration(names, text) {
  const t = norm(text);
  const i = names.findIndex((n) => n.toLowerCase() === t);
  if (i >= 0) return i;
  const n = firstNumber(t);
  return n === null ? null : clamp(Math.floor(n + 0.5), 0, names.length - 1);
}

const nameAt = (names, v) => names[indexOf(v)] ?? names[0];

/** On/off words for a switch; otherwise a number, above 0.5 meaning on. */
function parseSwitch(onWords, offWords, text) {
  const t = norm(text);
  if (onWords.includes(t)) return 1;
  if (offWords.includes(t)) return 0;
  const n = firstNumber(t);
  return n === null ? null : n > 0.5 ? 1 : 0;
}

const enumeration = (names, def, kind = 'discrete') => ({
  kind,
  default: def,
  format: (v) => nameAt(names, v),
  parse: (text) => parseEnumeration(names, text),
});

const STRATEGIES = {
  mode: enumeration(MODE_NAMES, 0),
  filterType: enumeration(FILTER_TYPE_OPTIONS, 0),
  tempoSync: enumeration(TEMPO_SYNC_OPTIONS, 0),
  lfoWaveform: enumeration(LFO_WAVEFORM_LONG, 0),
  cabinet: enumeration(CABINET_LONG, 0),
  otaModel: enumeration(OTA_LONG, 0),
  quality: enumeration(QUALITY_NAMES, 2),
  bypass: {
    kind: 'discrete',
    default: 0,
    format: (v) => (Number(v) > 0.5 ? 'Bypassed' : 'Active'),
    parse: (text) => parseSwitch(['bypass', 'bypassed', 'on', 'true', '1'], ['active', 'off', 'false', '0'], text),
  },
  cabinet2mic: {
    kind: 'switchNoGesture',
    default: 0,
    format: (v) => (Number(v) > 0.5 ? 'Stereo' : 'Single'),
    parse: (text) => parseSwitch(['stereo', '2-mic', '2mic', 'two', 'on', 'true', '1'], ['single', 'mono', 'one', 'off', 'false', '0'], text),
  },
  cabinetRate: {
    kind: 'discrete',
    default: CABINET_RATE.default,
    format: (v) => FORMATTERS.rotorRate(Number(v)),
    parse: (text) => { const n = firstNumber(text); return n === null ? null : clampRotorRate(n); },
  },
  cabinetMicSpacing: {
    kind: 'discrete',
    default: 180,
    format: (v) => FORMATTERS.degrees(Number(v)),
    parse: (text) => { const n = firstNumber(text); return n === null ? null : clamp(n, 0, 180); },
  },
  cabinetMicAngle: {
    kind: 'discrete',
    default: 0,
    format: (v) => FORMATTERS.degrees(Number(v)),
    parse: (text) => { const n = firstNumber(text); return n === null ? null : ((n % 360) + 360) % 360; },
  },
};

for (const [id, cfg] of Object.entries(KNOB_CONFIG)) {
  STRATEGIES[id] = {
    kind: 'knob',
    default: cfg.default,
    format: (v, values) => formatKnob(id, v, values),
    parse: (text, values) => {
      const r = parseKnobText(id, text, values);
      return r === null ? null : clamp(r.value, cfg.min, cfg.max);
    },
  };
}

/** The strategy of a parameter, or null when it has no context menu. */
export function getParamStrategy(paramId) {
  return Object.prototype.hasOwnProperty.call(STRATEGIES, paramId) ? STRATEGIES[paramId] : null;
}
