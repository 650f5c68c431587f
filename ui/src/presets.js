// Preset state pushed by the processor, and the header chip that names the current preset.
// The browser and save dialog build on this state.

const asList = (list) => (Array.isArray(list) ? list : []);
/** A factory entry is { name, category } or a plain name. */
export const presetName = (entry) => (entry && typeof entry === 'object' ? String(entry.name ?? '') : String(entry ?? ''));

export function installPresets(vp, doc) {
  Object.assign(vp, {
    factoryPresets: [],
    userPresets: [],
    currentPreset: 'Classic Auto-Wah',
    currentPresetType: 'factory',

    setFactoryPresets(list) {
      this.factoryPresets = asList(list).filter((e) => presetName(e) !== '');
    },
    setUserPresets(list) {
      this.userPresets = asList(list).map(presetName).filter((n) => n !== '');
    },
    setCurrentPreset(name) {
      const n = typeof name === 'string' ? name : presetName(name);
      this.currentPreset = n;
      this.currentPresetType = this.factoryPresets.some((e) => presetName(e) === n) ? 'factory' : 'user';
      this._setPresetDisplay(n);
    },
    _setPresetDisplay(name) {
      const label = doc.getElementById('presetName');
      if (label) label.textContent = name;
      const chip = doc.getElementById('presetSelector');
      if (chip) chip.setAttribute('aria-label', `Preset browser, currently ${name}`);
    },
    _allPresetNames() {
      return [...this.factoryPresets.map(presetName), ...this.userPresets];
    },
  });
}
