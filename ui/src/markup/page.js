// The page document, rendered at build time from the same tables the script uses.
import { KNOB_UNITS, KNOB_CONFIG, INITIAL_VALUES, MODE_BUTTONS, CHIPS, CABINET_SLIDERS } from '../tables.js';
import { formatKnob, FORMATTERS } from '../formatters.js';
import { valueToNorm, capAngle } from '../mapping.js';
import { chipView } from '../view-state.js';
import { SELECT_DIALOGS } from './select-options.js';
import { DIRECT_ART, ROTATING_ART } from './cabinet-art.js';
import { saveDialog } from './save-dialog.js';
import { vexapediaOverlay } from './vexapedia.js';

export const esc = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/** "[[text|article]]" becomes an encyclopedia link. */
const withLinks = (text) =>
  esc(text).replace(/\[\[([^|\]]+)\|([^\]]+)\]\]/g, (m, label, article) => `<span class="wiki-link" data-wiki="${article}" tabindex="0" role="link">${label}</span>`);

const attrs = (o) => Object.entries(o).map(([k, v]) => ` ${k}="${esc(v)}"`).join('');

function knobUnit(u) {
  const cfg = KNOB_CONFIG[u.id];
  const value = INITIAL_VALUES[u.id];
  const text = formatKnob(u.id, value, INITIAL_VALUES);
  const angle = Math.round(capAngle(valueToNorm(cfg, value)));
  const led = u.led
    ? '<div class="rate-led-container"><div class="rate-led" id="rateLed" aria-hidden="true"></div><span class="rate-led-label">Rate</span></div>'
    : '';
  const dots = Array.from({ length: 11 }, (_, i) => `<span class="scale-dot" style="--tick:${-135 + 27 * i}deg"></span>`).join('');
  return `<div class="knob-unit" id="knobUnit-${u.id}">${led}
<div class="knob-label${u.worn ? ' worn' : ''}">${esc(u.label)}</div>
<div class="value-readout" id="readout-${u.id}">${esc(text)}</div>
<div class="knob-wrapper"><div class="knob large"${attrs({
    'data-param': u.id, 'data-min': cfg.min, 'data-max': cfg.max, 'data-default': cfg.default,
    role: 'slider', tabindex: 0, 'aria-label': u.aria, 'aria-valuemin': cfg.min, 'aria-valuemax': cfg.max,
    'aria-valuenow': value, 'aria-valuetext': text,
  })}><div class="knob-scale">${dots}</div><div class="scale-labels"><span class="scale-label min">${esc(u.scale[0])}</span><span class="scale-label max">${esc(u.scale[1])}</span></div><div class="knob-base"></div><div class="knob-cap" style="transform: rotate(${angle}deg)"><div class="knob-pointer-area"><div class="knob-indicator"></div></div></div></div></div>
</div>`;
}

const section = (cls, label, inner) => `<section class="rack-section rack-${cls}">${inner}<div class="section-label">${label}</div></section>`;
const knobsOf = (column) => KNOB_UNITS.filter((u) => u.column === column).map(knobUnit).join('\n');

const scopeColumn = () => `<div class="scope-title">Filter S / H</div>
<div class="scope-bezel"><span class="scope-screw tl"></span><span class="scope-screw tr"></span><span class="scope-screw bl"></span><span class="scope-screw br"></span>
<div class="scope-display"><div class="scope-pane-filter"><canvas id="scopeFilterCanvas"></canvas></div><div class="scope-pane-divider"></div><div class="scope-pane-lfo"><canvas id="scopeLfoCanvas"></canvas></div><span class="scope-pane-label filter-lbl">Filter Response</span><span class="scope-pane-label lfo-lbl" id="scopeLfoLabel">LFO</span></div></div>
<div class="scope-mode-row"><div class="mode-switch-container" role="radiogroup" aria-label="Modulation mode">${MODE_BUTTONS.map((b) => {
    const on = b.mode === INITIAL_VALUES.mode;
    return `<button type="button" class="mode-btn${on ? ' active' : ''}"${attrs({ 'data-param': 'mode', 'data-mode': b.mode, role: 'radio', 'aria-label': b.aria, 'aria-checked': on, tabindex: on ? 0 : -1 })}>${b.text}</button>`;
  }).join('')}</div></div>`;

function chip(c) {
  const view = chipView(c, INITIAL_VALUES);
  const aria = c.ariaInitial ? c.aria[0] + c.ariaInitial + c.aria[1] : view.aria;
  return `<div class="chip-container ${c.container}"><button type="button" id="${c.button}" class="footer-chip ${c.cls}${view.active ? ' active' : ''}"${attrs({ 'data-param': c.param, role: 'button', tabindex: 0, 'aria-label': aria })}><span id="${c.labelId}" class="chip-label">${esc(view.label)}</span></button><span class="chip-caption ${c.captionCls}">${c.caption}</span></div>`;
}

function selectDialog(d) {
  let rows = '';
  for (const o of d.options) {
    if (d.groups && d.groups[o.value]) rows += `<div class="select-modal-group-label">${d.groups[o.value]}</div>`;
    rows += `<div class="select-modal-option" data-value="${o.value}"><div class="select-modal-name"><span class="select-modal-name-text">${esc(o.code)}</span><span class="select-modal-name-sub">${esc(o.name)}</span></div><div class="select-modal-desc"><span class="select-modal-desc-text">${withLinks(o.desc)}</span><span class="select-modal-tags">${o.tags.map((t) => `<span class="select-modal-tag">${esc(t)}</span>`).join('')}</span></div></div>`;
  }
  return dialogShell(d.id, d.title, d.subtitle, `<div class="select-modal-options">${rows}</div>`, d.wide ? ' select-modal-wide' : '');
}

const dialogShell = (id, title, subtitle, body, extra = '') => `<div class="select-modal hidden${extra}" id="${id}" role="dialog" aria-modal="true" aria-labelledby="${id}-title"><div class="select-modal-dialog"><div class="select-modal-header"><button type="button" class="select-modal-close" aria-label="Close">\u00d7</button><h2 class="select-modal-title" id="${id}-title">${esc(title)}</h2><p class="select-modal-subtitle">${withLinks(subtitle)}</p></div>${body}</div></div>`;

const CARDS = [
  { id: 'cabinetCardDirect', value: 0, name: 'Direct', art: DIRECT_ART, tagline: 'No cabinet \u2014 signal passes straight through to the recording bus', aria: 'Direct \u2014 no cabinet, signal goes straight to the recording bus', tt: ['Cabinet', 'Direct', 'No cabinet \u2014 bit-identical to pedal'] },
  { id: 'cabinetCardRotating', value: 1, name: 'Rotating', art: ROTATING_ART, tagline: 'Horn and bass rotor \u2014 Doppler, tremolo, dynamic low-pass', aria: 'Rotating \u2014 rotary speaker cabinet; choose its mode and mic count below', tt: ['Cabinet', 'Rotating', 'Rotary cabinet \u2014 Doppler / AM / dynamic LP'] },
];
const RADIO_GROUPS = [
  { caption: 'Mode', id: 'cabinetModeLabel', attr: 'data-cabinet-mode', options: [[1, 'Subtle', 'Cabinet Mode', 'Bandpass + 35% AM, no Doppler'], [2, 'Full', 'Cabinet Mode', 'Bandpass + 65% AM + Doppler pitch wobble']] },
  { caption: 'Mics', id: 'cabinetMicsLabel', attr: 'data-cabinet-mic', options: [[0, 'Single', 'Cabinet Mics', 'One mic on the rotor \u2014 L = R'], [1, 'Stereo', 'Cabinet Mics', 'Two mics offset around the rotor']] },
];

function cabinetDialog() {
  const cards = CARDS.map((c) => `<div class="cabinet-card" id="${c.id}"${attrs({ 'data-cabinet-value': c.value, role: 'button', tabindex: 0, 'aria-pressed': c.value === 0, 'aria-label': c.aria, 'data-tt-name': c.tt[0], 'data-tt-value': c.tt[1], 'data-tt-range': c.tt[2] })}>${c.art}<div class="cabinet-card-name">${c.name}</div><div class="cabinet-card-tagline">${esc(c.tagline)}</div></div>`).join('');
  const groups = RADIO_GROUPS.map((g) => `<div class="cabinet-radio-group" role="radiogroup" aria-labelledby="${g.id}"><span class="cabinet-row-caption" id="${g.id}">${g.caption}</span>${g.options.map(([v, text, ttName, ttRange]) => `<button type="button" class="cabinet-radio"${attrs({ [g.attr]: v, role: 'radio', 'aria-checked': false, tabindex: -1, 'data-tt-name': ttName, 'data-tt-value': text, 'data-tt-range': ttRange })}>${text}</button>`).join('')}</div>`).join('');
  const sliders = CABINET_SLIDERS.map((s) => {
    const text = s.param === 'cabinetRate' ? FORMATTERS.rotorRate(INITIAL_VALUES.cabinetRate) : FORMATTERS.degrees(INITIAL_VALUES[s.param]);
    return `<div class="cabinet-slider-row"${s.row ? ` id="${s.row}"` : ''}><span class="cabinet-row-caption">${s.caption}</span><input type="range" class="cabinet-slider"${attrs({ id: s.slider, min: s.min, max: s.max, step: s.step, value: s.initial, 'data-param': s.param, 'aria-label': s.aria, 'aria-valuetext': text })}><span class="cabinet-slider-value" id="${s.readout}">${esc(text)}</span></div>`;
  }).join('');
  const body = `<div class="cabinet-modal-cards">${cards}</div><div class="cabinet-modal-substrip disabled" id="cabinetSubstrip"><div class="cabinet-radio-row">${groups}</div>${sliders}</div>`;
  return dialogShell('cabinet-modal', 'Cabinet', 'Speaker [[stage|cabinet]] at the pedal output — Direct keeps the bare pedal, Rotating adds the [[rotary cabinet|rotary-speaker-cabinet]]', body, ' cabinet-modal');
}

const header = () => `<div class="chassis-corner-row"><div class="corner-brand"><span class="corner-brand-velmor">VELMOR</span></div>
<div class="corner-utility"><button type="button" id="vexapediaBtn" class="vexapedia-btn" aria-label="Open Vexapedia" title="Vexapedia"><span class="vexapedia-btn-icon" aria-hidden="true">\u25c7</span>VEXA</button><button type="button" id="presetSelector" class="preset-btn" aria-label="Preset browser, currently Classic Auto-Wah"><span class="preset-label">Preset</span><span id="presetName" class="preset-name">Classic Auto-Wah</span></button><button type="button" id="savePresetBtn" class="save-preset-btn" aria-label="Save preset" title="Save Preset">+</button></div></div>`;

const valueEntry = () => `<div class="value-input-modal" id="valueInputModal" aria-hidden="true"><div class="value-input-dialog modal-content" role="dialog" aria-modal="true" aria-labelledby="valueInputLabel"><div class="value-input-label" id="valueInputLabel"></div><input type="text" class="value-input-field" id="valueInputField" inputmode="decimal" autocomplete="off" spellcheck="false" aria-describedby="valueInputHint"><div class="value-input-hint" id="valueInputHint"></div></div></div>`;

const footer = () => `<div class="chassis-bottom-row"><div class="corner-power"><button type="button" id="bypassBtn" class="bypass-btn active"${attrs({ 'data-param': 'bypass', role: 'switch', tabindex: 0, 'aria-checked': 'true', 'aria-label': 'Power', title: 'Power on / off' })}></button></div>
<div class="chassis-bottom-chips">${CHIPS.map(chip).join('')}</div><div class="corner-bottom-right"></div></div>`;

export function renderPage({ css, script }) {
  return `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=1100, height=510">
<link rel="icon" href="data:,">
<title>VELMOR Devuru V/O</title>
<style>
${css}</style>
</head>
<body>
<div class="plugin-container" role="application" aria-label="Velmor Devuru V/O">
<div class="screw s1"></div><div class="screw s2"></div><div class="screw s3"></div><div class="screw s4"></div>
${header()}
${saveDialog()}
${valueEntry()}
<div class="main-panel">
${section('filter', 'Filter', knobsOf('filter'))}
${section('modulation', 'Modulation', knobsOf('modulation'))}
${section('scope', 'Vezed Idezi', scopeColumn())}
${section('envelope', 'Envelope', knobsOf('envelope'))}
${section('output', 'Output', knobsOf('output'))}
</div>
<div class="engraved-line"></div>
${footer()}
</div>
${SELECT_DIALOGS.map(selectDialog).join('\n')}
${cabinetDialog()}
${vexapediaOverlay()}
<div id="contextMenu" class="velmor-context-menu" role="menu" aria-hidden="true"></div>
<script>
${script}</script>
<script src="/js/vexapedia.js"></script>
<script src="/js/sweep-scope.js"></script>
</body>
</html>
`;
}
