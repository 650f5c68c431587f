// How the context menu formats, parses and resets each parameter.
import {
  PARAMETER, KNOB_CONFIG, MODE_NAMES, FILTER_TYPE_OPTIONS, FILTER_TYPE_LONG, TEMPO_SYNC_OPTIONS, LFO_WAVEFORM_OPTIONS, LFO_WAVEFORM_LONG,
  CABINET_OPTIONS, CABINET_LONG, OTA_OPTIONS, OTA_LONG, QUALITY_NAMES, QUALITY_OPTIONS, QUALITY_TIPS, CABINET_RATE, SCOPE_MODE_LABELS,
} from './tables.js';
import { formatKnob, FORMATTERS, indexOf, clampRotorRate, fixedTrimmed } from './formatters.js';
import { parseKnobText, firstNumber, copyKnobText } from './entry-units.js';
import { clamp, sameValue } from './mapping.js';
import { SELECT_DIALOGS } from './markup/select-options.js';

const norm = (text) => String(text == null ? '' : text).trim().toLowerCase().replace(/\s+/g, ' ').replace(/\u00d7/g, 'x');

/**
 * A name from the list (or one of the other labels the panel shows for that index,
 * `aliases` as [label, index]), or a number rounded into the list; null when neither.
 */
export function parseEnumeration(names, text, aliases = []) {
  const t = norm(text);
  const i = names.findIndex((n) => norm(n) === t);
  if (i >= 0) return i;
  const alias = aliases.find(([label]) => norm(label) === t);
  if (alias) return alias[1];
  const n = firstNumber(t);
  return n === null ? null : clamp(Math.floor(n + 0.5), 0, names.length - 1);
}

/** Every label the panel shows for a choice: chip, tooltip, dialog code and name. */
function labelsOf(param, ...lists) {
  const dialog = SELECT_DIALOGS.find((d) => d.param === param);
  const fromDialog = dialog ? dialog.options.flatMap((o) => [[o.code, o.value], [o.name, o.value]]) : [];
  return [...lists.flatMap((list) => list.map((label, i) => [label, i])), ...fromDialog];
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

const enumeration = (names, def, aliases = []) => ({
  kind: 'discrete',
  default: def,
  format: (v) => nameAt(names, v),
  parse: (text) => parseEnumeration(names, text, aliases),
});

/**
 * A numeric strategy whose copied text has as many decimals as a paste needs to restore
 * the value (the readout's own decimals when they are enough).
 */
function copiesPrecisely(strategy, unit) {
  const copy = (v) => {
    const n = Number(v);
    for (let d = 0; d <= 12; d++) {
      const text = d === 0 ? strategy.format(n) : `${fixedTrimmed(n, d)}${unit}`;
      if (sameValue(strategy.parse(text), n)) return text;
    }
    return strategy.format(n);
  };
  return { ...strategy, copy };
}

const STRATEGIES = {
  mode: enumeration(MODE_NAMES, PARAMETER.mode.default, [...labelsOf('mode', SCOPE_MODE_LABELS), ['Sample and Hold', 1], ['Sample & Hold', 1]]),
  filterType: enumeration(FILTER_TYPE_OPTIONS, PARAMETER.filterType.default, labelsOf('filterType', FILTER_TYPE_LONG, PARAMETER.filterType.choices)),
  tempoSync: enumeration(TEMPO_SYNC_OPTIONS, PARAMETER.tempoSync.default, labelsOf('tempoSync', PARAMETER.tempoSync.choices)),
  lfoWaveform: enumeration(LFO_WAVEFORM_LONG, PARAMETER.lfoWaveform.default, labelsOf('lfoWaveform', LFO_WAVEFORM_OPTIONS)),
  // The Cabinet dialog's card and radios name the rotating modes too.
  cabinet: enumeration(CABINET_LONG, PARAMETER.cabinet.default, [...labelsOf('cabinet', CABINET_OPTIONS), ['Rotating', 1], ['Subtle', 1], ['Full', 2]]),
  otaModel: enumeration(OTA_LONG, PARAMETER.otaModel.default, labelsOf('otaModel', OTA_OPTIONS)),
  quality: enumeration(QUALITY_NAMES, PARAMETER.quality.default, labelsOf('quality', QUALITY_OPTIONS, QUALITY_TIPS)),
  bypass: {
    kind: 'discrete',
    default: PARAMETER.bypass.default,
    format: (v) => (Number(v) > 0.5 ? 'Bypassed' : 'Active'),
    parse: (text) => parseSwitch(['bypass', 'bypassed', 'on', 'true', '1'], ['active', 'off', 'false', '0'], text),
  },
  cabinet2mic: {
    kind: 'switchNoGesture',
    default: PARAMETER.cabinet2mic.default,
    format: (v) => (Number(v) > 0.5 ? 'Stereo' : 'Single'),
    parse: (text) => parseSwitch(['stereo', '2-mic', '2mic', 'two', 'on', 'true', '1'], ['single', 'mono', 'one', 'off', 'false', '0'], text),
  },
  cabinetRate: copiesPrecisely({
    kind: 'discrete',
    default: CABINET_RATE.default,
    format: (v) => FORMATTERS.rotorRate(Number(v)),
    parse: (text) => { const n = firstNumber(text); return n === null ? null : clampRotorRate(n); },
  }, ' Hz'),
  cabinetMicSpacing: copiesPrecisely({
    kind: 'discrete',
    default: PARAMETER.cabinetMicSpacing.default,
    format: (v) => FORMATTERS.degrees(Number(v)),
    parse: (text) => { const n = firstNumber(text); return n === null ? null : clamp(n, PARAMETER.cabinetMicSpacing.min, PARAMETER.cabinetMicSpacing.max); },
  }, '\u00b0'),
  cabinetMicAngle: copiesPrecisely({
    kind: 'discrete',
    default: PARAMETER.cabinetMicAngle.default,
    format: (v) => FORMATTERS.degrees(Number(v)),
    parse: (text) => { const n = firstNumber(text); return n === null ? null : ((n % 360) + 360) % 360; },
  }, '\u00b0'),
};

for (const [id, cfg] of Object.entries(KNOB_CONFIG)) {
  STRATEGIES[id] = {
    kind: 'knob',
    default: cfg.default,
    format: (v, values) => formatKnob(id, v, values),
    copy: (v, values) => copyKnobText(id, Number(v), values),
    parse: (text, values) => {
      const r = parseKnobText(id, text, values);
      return r === null ? null : clamp(r.value, cfg.min, cfg.max);
    },
  };
}

/** The text Copy Value writes: enough to paste back the same value. */
export function copyText(strategy, value, values) {
  return typeof strategy.copy === 'function' ? strategy.copy(value, values) : strategy.format(value, values);
}

/** The strategy of a parameter, or null when it has no context menu. */
export function getParamStrategy(paramId) {
  return Object.prototype.hasOwnProperty.call(STRATEGIES, paramId) ? STRATEGIES[paramId] : null;
}
