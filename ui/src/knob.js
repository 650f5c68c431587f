// One rotary knob: pointer drag with fine modes, wheel bursts, keys, modifier clicks.
import { KNOB_CONFIG } from './tables.js';
import { valueToNorm, normToValue, midpoint, configOr, clamp01 } from './mapping.js';

/** Normalized travel per pixel of drag: plain, Shift, Shift with Cmd/Ctrl. */
export const DRAG_SENSITIVITY = [0.005, 0.0005, 0.00005];
/** Normalized step per wheel notch, same modifiers. */
export const WHEEL_STEP = [0.05, 0.01, 0.001];
export const KEY_STEP = [0.05, 0.01];
export const WHEEL_IDLE_MS = 100;
/** Wheel travel, in CSS px, that makes one notch's step; a mouse notch is at least this. */
export const WHEEL_NOTCH_PX = 40;

/**
 * How far one wheel event moves a knob, in notches (positive: up). A mouse notch is one
 * notch whatever its size; the small deltas of a touchpad move in proportion. WebKitGTK
 * delivers Shift+wheel as a horizontal scroll, so with Shift the larger axis is read.
 */
export function wheelNotches(e) {
  let d = Number(e.deltaY) || 0;
  const dx = Number(e.deltaX) || 0;
  if (e.shiftKey && Math.abs(dx) > Math.abs(d)) d = dx;
  if (d === 0) return 0;
  if (e.deltaMode) return -Math.sign(d);
  return -Math.sign(d) * Math.min(1, Math.abs(d) / WHEEL_NOTCH_PX);
}

const fine = (e) => (e.shiftKey ? ((e.metaKey || e.ctrlKey) ? 2 : 1) : 0);

export class KnobController {
  constructor(element, vp) {
    this.element = element;
    this.vp = vp;
    this.paramId = element.dataset.param;
    this.config = configOr(KNOB_CONFIG[this.paramId]);
    this.isDragging = false;
    this.activePointerId = null;
    this.lastY = 0;
    this.accumulatedNorm = 0;
    this.startValue = 0;
    this._wheelGestureActive = false;
    this._wheelGestureTimer = null;

    element.addEventListener('pointerdown', (e) => this.onPointerDown(e));
    element.addEventListener('pointermove', (e) => this.onPointerMove(e));
    element.addEventListener('pointerup', (e) => this.onPointerUp(e));
    element.addEventListener('pointercancel', (e) => this.onPointerUp(e));
    element.addEventListener('lostpointercapture', (e) => this.onPointerUp(e));
    element.addEventListener('wheel', (e) => this.onWheel(e), { passive: false });
    element.addEventListener('keydown', (e) => { element.classList.remove('pointer-focus'); this.onKeyDown(e); });
    element.addEventListener('blur', () => element.classList.remove('pointer-focus'));
    element.addEventListener('dblclick', (e) => { e.preventDefault(); if (!this.locked()) vp.openKnobEntry(this.paramId); });
    element.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      if (this.locked()) return;
      vp.openParamContextMenu(this.paramId, e.clientX, e.clientY);
    });
  }

  locked() { return this.element.classList.contains('sync-locked'); }
  unit() { return this.element.closest('.knob-unit'); }

  currentNorm() {
    const v = this.vp.values[this.paramId];
    return clamp01(valueToNorm(this.config, v === undefined ? this.config.default : v));
  }

  /** Stores, draws and sends a value (the caller brackets the gesture). */
  setValue(value) {
    this.vp.setParameter(this.paramId, value);
    this.vp.updateKnobVisual(this.element, value);
  }

  oneGesture(value) { this.vp._applyKnobValue(this.paramId, value); }

  onPointerDown(e) {
    if ((e.pointerType === 'mouse' && e.button !== 0) || this.activePointerId !== null || this.locked()) return;
    e.preventDefault();
    // The default action would have focused the knob; keys then act on it, not on the presets.
    // A knob taken by the pointer shows no focus halo until a key is used on it.
    if (this.element.ownerDocument.activeElement !== this.element) {
      this.element.classList.add('pointer-focus');
      this.element.focus({ preventScroll: true });
    }
    this.activePointerId = e.pointerId;
    try { this.element.setPointerCapture(e.pointerId); } catch (err) { /* capture is a nicety */ }
    if (e.metaKey || e.ctrlKey) { this.oneGesture(this.config.default); return; }
    if (e.altKey) { this.oneGesture(midpoint(this.config)); return; }
    this.isDragging = true;
    this.lastY = e.clientY;
    this.accumulatedNorm = 0;
    this.startValue = this.currentNorm();
    // The host sees the gesture only once the value moves, so a plain click (or the two
    // presses of a double-click that opens the value entry) records no empty edit.
    this.vp.beginGesture(this.paramId);
    this.element.classList.add('dragging');
    const unit = this.unit();
    if (unit) unit.classList.add('active');
  }

  onPointerMove(e) {
    if (!this.isDragging || e.pointerId !== this.activePointerId || e.clientY === this.lastY) return;
    this.accumulatedNorm += (this.lastY - e.clientY) * DRAG_SENSITIVITY[fine(e)];
    this.lastY = e.clientY;
    this.setValue(normToValue(this.config, clamp01(this.startValue + this.accumulatedNorm)));
    this.vp.tooltipUpdateLive(this.paramId);
  }

  onPointerUp(e) {
    if (this.activePointerId === null || e.pointerId !== this.activePointerId) return;
    try {
      if (this.element.hasPointerCapture(e.pointerId)) this.element.releasePointerCapture(e.pointerId);
    } catch (err) { /* already released */ }
    this.activePointerId = null;
    if (!this.isDragging) return;
    this.isDragging = false;
    this.vp.endGesture(this.paramId);
    this.element.classList.remove('dragging');
    const unit = this.unit();
    if (unit) unit.classList.remove('active');
  }

  onWheel(e) {
    if (this.locked()) return;
    e.preventDefault();
    const notches = wheelNotches(e);
    if (notches === 0) return;
    const step = WHEEL_STEP[fine(e)] * notches;
    if (!this._wheelGestureActive) {
      this._wheelGestureActive = true;
      this.vp.beginGesture(this.paramId);
      const unit = this.unit();
      if (unit) unit.classList.add('active');
    }
    this.setValue(normToValue(this.config, clamp01(this.currentNorm() + step)));
    clearTimeout(this._wheelGestureTimer);
    this._wheelGestureTimer = setTimeout(() => this.endWheelBurst(), WHEEL_IDLE_MS);
  }

  endWheelBurst() {
    this._wheelGestureTimer = null;
    if (!this._wheelGestureActive) return;
    this._wheelGestureActive = false;
    this.vp.endGesture(this.paramId);
    const unit = this.unit();
    if (unit && !this.isDragging) unit.classList.remove('active');
  }

  onKeyDown(e) {
    const step = KEY_STEP[e.shiftKey ? 1 : 0];
    let target = null;
    switch (e.key) {
      case 'ArrowUp':
      case 'ArrowRight': target = normToValue(this.config, clamp01(this.currentNorm() + step)); break;
      case 'ArrowDown':
      case 'ArrowLeft': target = normToValue(this.config, clamp01(this.currentNorm() - step)); break;
      case 'Home': target = this.config.min; break;
      case 'End': target = this.config.max; break;
      case 'Escape': this.element.blur(); break;
      case 'Enter': e.preventDefault(); e.stopPropagation(); this.vp.openKnobEntry(this.paramId); return;
      default: return;
    }
    e.preventDefault();
    e.stopPropagation();
    if (target !== null) this.oneGesture(target);
  }
}

export function installKnobs(vp, doc) {
  vp.knobControllers = [...doc.querySelectorAll('.knob[data-param]')].map((el) => new KnobController(el, vp));
}
