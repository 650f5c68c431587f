// Preset state pushed by the processor, the commands the page sends about presets, the
// stored favourites, and the header chip that names the current preset.
import { emit, hasBridge } from './bridge.js';

export const FAVORITES_KEY = 'velmor_zuv1_favorites';

const asList = (list) => (Array.isArray(list) ? list : []);
/** A factory entry is { name, category } or a plain name. */
export const presetName = (entry) => (entry && typeof entry === 'object' ? String(entry.name ?? '') : String(entry ?? ''));
/** The category a factory entry is listed under. */
export const presetCategory = (entry) => (entry && typeof entry === 'object' && entry.category ? String(entry.category) : 'Factory');

function readStoredList(storage) {
  try {
    const list = JSON.parse(storage().getItem(FAVORITES_KEY));
    return Array.isArray(list) ? list.filter((n) => typeof n === 'string') : [];
  } catch (e) {
    return []; // no storage, or something unreadable under the key
  }
}

export function installPresets(vp, doc) {
  const storage = () => doc.defaultView.localStorage;
  // A rename waits for the processor's answer before the star follows it.
  let pendingRename = null;

  Object.assign(vp, {
    factoryPresets: [],
    userPresets: [],
    currentPreset: 'Classic Auto-Wah',
    currentPresetType: 'factory',

    setFactoryPresets(list) {
      this.factoryPresets = asList(list).filter((e) => presetName(e) !== '');
      this._presetListsChanged();
    },
    setUserPresets(list) {
      this.userPresets = asList(list).map(presetName).filter((n) => n !== '');
      if (pendingRename) {
        const { oldName, newName } = pendingRename;
        pendingRename = null;
        if (this.userPresets.includes(newName)) this._moveFavorite(oldName, newName);
      }
      this._presetListsChanged();
    },
    setCurrentPreset(name) {
      const n = typeof name === 'string' ? name : presetName(name);
      // Only a name is sent: a user preset sharing a factory preset's name stays the user one the page chose.
      const keepUser = n === this.currentPreset && this.currentPresetType === 'user' && this.userPresets.includes(n);
      this.currentPreset = n;
      this.currentPresetType = !keepUser && this._isFactoryName(n) ? 'factory' : 'user';
      this._setPresetDisplay(n);
    },
    _setPresetDisplay(name) {
      const label = doc.getElementById('presetName');
      if (label) label.textContent = name;
      const chip = doc.getElementById('presetSelector');
      if (chip) chip.setAttribute('aria-label', `Preset browser, currently ${name}`);
      if (typeof this._presetSelectionChanged === 'function') this._presetSelectionChanged();
    },
    /** Hook for an open browser; replaced by the browser when it is installed. */
    _presetListsChanged() {},

    _isFactoryName(name) {
      return this.factoryPresets.some((e) => presetName(e) === name);
    },
    _allPresetNames() {
      return [...this.factoryPresets.map(presetName), ...this.userPresets];
    },
    /** Whether a name, with its kind, is the current preset. */
    _isCurrentPreset(name, isUser) {
      return name === this.currentPreset && (isUser ? 'user' : 'factory') === this.currentPresetType;
    },

    _makeCurrent(name, isUser) {
      this.currentPreset = name;
      this.currentPresetType = isUser ? 'user' : 'factory';
      this._setPresetDisplay(name);
    },

    loadPreset(name, isUser) {
      emit('loadPreset', { action: isUser ? 'loadUser' : 'loadFactory', name });
      this._makeCurrent(name, isUser);
    },

    savePreset(name) {
      emit('loadPreset', { action: 'saveUser', name });
      if (!this.userPresets.includes(name)) this.userPresets = [...this.userPresets, name];
      this._makeCurrent(name, true);
    },

    deletePreset(name) {
      emit('loadPreset', { action: 'deleteUser', name });
      const wasCurrent = this._isCurrentPreset(name, true);
      const at = this.userPresets.indexOf(name);
      if (at >= 0) this.userPresets = this.userPresets.filter((_, i) => i !== at);
      if (wasCurrent && this.factoryPresets.length > 0) this.loadPreset(presetName(this.factoryPresets[0]), false);
    },

    /** Sends a rename; false when there is nothing to rename (empty, or the same name). */
    renamePreset(oldName, typed) {
      const newName = String(typed).trim();
      if (newName === '' || newName === oldName) return false;
      emit('renameUserPreset', { oldName, newName });
      this.userPresets = this.userPresets.map((n) => (n === oldName ? newName : n));
      // With the processor there, its answer decides whether the star moves; without it, this page's list is all there is.
      if (hasBridge()) pendingRename = { oldName, newName };
      else this._moveFavorite(oldName, newName);
      if (this._isCurrentPreset(oldName, true)) this._makeCurrent(newName, true);
      return true;
    },

    resetUserPresets() {
      emit('loadPreset', { action: 'resetUser' });
      this.userPresets = [];
    },

    _getFavorites() {
      return readStoredList(storage);
    },
    _setFavorites(list) {
      try {
        storage().setItem(FAVORITES_KEY, JSON.stringify(asList(list)));
      } catch (e) {
        // Favourites simply do not persist where storage is refused.
      }
    },
    _toggleFavorite(name) {
      const list = this._getFavorites();
      const at = list.indexOf(name);
      if (at >= 0) list.splice(at, 1);
      else list.push(name);
      this._setFavorites(list);
      return at < 0;
    },
    _moveFavorite(oldName, newName) {
      const list = this._getFavorites();
      const at = list.indexOf(oldName);
      if (at < 0) return;
      if (list.includes(newName)) list.splice(at, 1);
      else list[at] = newName;
      this._setFavorites(list);
    },

    /** The position of the current preset in factory-then-user order, or -1. */
    _currentPosition() {
      const factory = this.factoryPresets.map(presetName);
      if (this.currentPresetType === 'user') {
        const u = this.userPresets.indexOf(this.currentPreset);
        if (u >= 0) return factory.length + u;
      }
      const f = factory.indexOf(this.currentPreset);
      if (f >= 0) return f;
      const u = this.userPresets.indexOf(this.currentPreset);
      return u >= 0 ? factory.length + u : -1;
    },
    _step(offset) {
      const names = this._allPresetNames();
      const n = names.length;
      if (n === 0) return;
      // Like the processor's own stepping: from no position, next is the first and previous the second-last.
      const to = (((this._currentPosition() + offset) % n) + n) % n;
      this.loadPreset(names[to], to >= this.factoryPresets.length);
    },
    loadPrevPreset() { this._step(-1); },
    loadNextPreset() { this._step(1); },
  });
}
