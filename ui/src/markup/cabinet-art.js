// Line drawings on the two Cabinet cards (200 x 200 view shown at 120 x 120).
const svg = (label, body) =>
  `<svg class="cabinet-card-art" viewBox="0 0 200 200" width="120" height="120" aria-hidden="true" focusable="false" fill="none" stroke-linecap="round" stroke-linejoin="round">${body}</svg>`;

// Direct: the pedal's output jack straight into a console channel strip.
export const DIRECT_ART = svg('Direct', [
  '<rect x="28" y="58" width="64" height="84" rx="6" stroke="#cccccc" stroke-width="2.5"/>',
  '<circle cx="60" cy="84" r="11" stroke="#888888" stroke-width="2"/>',
  '<line x1="60" y1="75" x2="60" y2="82" stroke="#40a0a0" stroke-width="2"/>',
  '<rect x="44" y="110" width="32" height="18" rx="3" stroke="#888888" stroke-width="2"/>',
  '<path d="M92 100 H120 C132 100 132 100 144 100" stroke="#40a0a0" stroke-width="2.5"/>',
  '<path d="M136 92 L148 100 L136 108" stroke="#40a0a0" stroke-width="2.5"/>',
  '<rect x="150" y="48" width="26" height="104" rx="4" stroke="#cccccc" stroke-width="2.5"/>',
  '<line x1="163" y1="62" x2="163" y2="138" stroke="#888888" stroke-width="1.5"/>',
  '<rect x="157" y="112" width="12" height="8" rx="1.5" stroke="#cccccc" stroke-width="2"/>',
  '<circle cx="163" cy="74" r="4" stroke="#888888" stroke-width="1.5"/>',
].join(''));

// Rotating: a cabinet with the treble horn on top and the bass drum below, nameplate between.
export const ROTATING_ART = svg('Rotating', [
  '<rect x="40" y="22" width="120" height="160" rx="7" stroke="#cccccc" stroke-width="2.5"/>',
  '<line x1="40" y1="100" x2="160" y2="100" stroke="#888888" stroke-width="1.5"/>',
  '<path d="M62 62 L100 52 L138 62 L138 70 L100 60 L62 70 Z" stroke="#cccccc" stroke-width="2"/>',
  '<line x1="100" y1="60" x2="100" y2="84" stroke="#888888" stroke-width="2"/>',
  '<path d="M58 40 C80 30 120 30 142 40" stroke="#40a0a0" stroke-width="2"/>',
  '<path d="M136 34 L143 40 L134 44" stroke="#40a0a0" stroke-width="2"/>',
  '<rect x="72" y="104" width="56" height="14" rx="2" stroke="#888888" stroke-width="1.5"/>',
  '<text x="100" y="114.5" text-anchor="middle" fill="#cccccc" stroke="none" font-family="Oswald, sans-serif" font-size="9" font-weight="600" letter-spacing="2.5">VELMOR</text>',
  '<ellipse cx="100" cy="150" rx="42" ry="20" stroke="#cccccc" stroke-width="2"/>',
  '<path d="M66 150 C80 140 120 140 134 150" stroke="#888888" stroke-width="1.5"/>',
  '<path d="M70 172 C86 180 114 180 130 172" stroke="#40a0a0" stroke-width="2"/>',
  '<path d="M124 168 L131 172 L123 177" stroke="#40a0a0" stroke-width="2"/>',
].join(''));
