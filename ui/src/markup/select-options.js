// Content of the five list dialogs: codes, long names, tags and our own short
// descriptions. Words in [[text|article]] become encyclopedia links.

export const SELECT_DIALOGS = [
  {
    id: 'filterType-modal', param: 'filterType', title: 'Filter Type',
    subtitle: 'Shape of the [[filter|state-variable-filter]] the LFO sweeps',
    options: [
      { value: 0, code: 'LP', name: 'Low Pass', tags: ['Smooth', 'Vintage'], desc: 'Cuts the highs above the cutoff. The classic smooth, warm auto-wah.' },
      { value: 1, code: 'BP', name: 'Band Pass', tags: ['Focused', 'Funky'], desc: 'Keeps only a band around the cutoff. Focused, vocal sweeps that put the modulation up front.' },
      { value: 2, code: 'HP', name: 'High Pass', tags: ['Bright', 'Airy'], desc: 'Cuts the lows below the cutoff. The bright, airy inverse of LP.' },
      { value: 3, code: 'NOTCH', name: 'Notch', tags: ['Phaser', 'Selective'], desc: 'Carves a narrow band out at the cutoff. Phaser-like scoops that travel with the sweep.' },
      { value: 4, code: 'PEAK', name: 'Peak', tags: ['Resonant', 'Vocal'], desc: 'Lifts a narrow band at the cutoff. A vocal emphasis that rides along with the sweep.' },
    ],
  },
  {
    id: 'lfoWaveform-modal', param: 'lfoWaveform', title: 'LFO Waveform',
    subtitle: 'Shape of the [[LFO|lfo-modulation]] that sweeps the cutoff',
    options: [
      { value: 0, code: 'TRI', name: 'Triangle', tags: ['Authentic', 'Smooth'], desc: 'An even sweep up and down. The shape the 1974 pedal was built around.' },
      { value: 1, code: 'SIN', name: 'Sine', tags: ['Sinusoidal', 'Organic'], desc: 'Rounded turning points. The smoothest sweep when the resonance is high.' },
      { value: 2, code: 'SQR', name: 'Square', tags: ['Pulse', 'Gate'], desc: 'The cutoff jumps between high and low, half a period each.' },
      { value: 3, code: 'SAW', name: 'Sawtooth', tags: ['Ramp', 'Synth'], desc: 'Climbs steadily, then snaps back to the bottom every cycle.' },
      { value: 4, code: 'RND', name: 'Random', tags: ['Stepped', 'Digital'], desc: 'A random level held for one LFO cycle. A cleaner relative of [[Sample/Hold|mode-sample-hold]] mode.' },
    ],
  },
  {
    id: 'tempoSync-modal', param: 'tempoSync', title: 'Tempo Sync',
    subtitle: 'Lock the LFO to host tempo, or run free in Hz',
    groups: { 0: 'Free', 1: 'Bars', 4: 'Notes' },
    options: [
      { value: 0, code: 'FREE', name: 'Hz', tags: ['Manual', 'Free'], desc: 'The Speed knob sets the rate.' },
      { value: 1, code: '4 BAR', name: '4 Bars', tags: ['Slow', 'Build'], desc: 'One full sweep every four bars.' },
      { value: 2, code: '2 BAR', name: '2 Bars', tags: ['Patient', 'Evolving'], desc: 'One sweep every two bars.' },
      { value: 3, code: '1 BAR', name: '1 Bar', tags: ['Steady', 'Bar'], desc: 'One sweep per bar.' },
      { value: 4, code: '1/2', name: 'Half Note', tags: ['Pad', 'Half'], desc: 'Two sweeps per bar.' },
      { value: 5, code: '1/4', name: 'Quarter Note', tags: ['Beat', 'Tight'], desc: 'One sweep per beat.' },
      { value: 6, code: '1/8', name: 'Eighth Note', tags: ['Driving', 'Funk'], desc: 'Two sweeps per beat.' },
      { value: 7, code: '1/16', name: 'Sixteenth Note', tags: ['Stuttering', 'Bubbly'], desc: 'Four sweeps per beat.' },
    ],
  },
  {
    id: 'quality-modal', param: 'quality', title: 'Quality',
    subtitle: 'Oversampling depth \u2014 CPU vs [[aliasing|control-quality]] trade for the internal OTA saturation stage. Session-wide setting; not stored per preset.',
    options: [
      { value: 0, code: 'Off', name: '1\u00d7 \u2014 host rate', tags: ['Lo-CPU', 'No oversampling'], desc: 'No added work and the lightest load. Saturation aliasing may show above about 6 kHz on bright sources.' },
      { value: 1, code: 'Eco', name: '2\u00d7 oversampling', tags: ['Light'], desc: 'Halves the alias products. A light load when many instances run.' },
      { value: 2, code: 'Standard', name: '4\u00d7 oversampling', tags: ['Default', 'Balanced'], desc: 'The recommended depth: transparent for inputs up to about 12 kHz.' },
      { value: 3, code: 'High', name: '8\u00d7 oversampling', tags: ['Pristine'], desc: 'The most transparent, at roughly twice the load of Standard.' },
    ],
  },
  {
    id: 'otaModel-modal', param: 'otaModel', title: 'OTA Model', wide: true,
    subtitle: 'How the [[OTA|ota-model]] saturation in the filter is modelled',
    options: [
      { value: 0, code: 'Authentic', name: 'Per-integrator nonlinear ZDF', tags: ['Default', 'Hardware-faithful'], desc: 'Both transconductance stages saturate on their own inside the resonance loop, solved every sample. Richer at high resonance.' },
      { value: 1, code: 'Smooth', name: 'Single-stage saturation', tags: ['Mellow', 'Soft top'], desc: 'One saturation at the filter input and a linear resonance loop. Gentler at high Q, with a softer top end.' },
    ],
  },
];
