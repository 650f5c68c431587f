// One rotary knob: pointer drag with fine modes, wheel bursts, keys, modifier clicks.
import { KNOB_CONFIG } from './tables.js';
import { valueToNorm, normToValue, midpoint, configOr, clamp01 } from './mapping.js';

/** Normalized travel per pixel of drag: plain, Shift, Shift with Cmd/Ctrl. */
export const DRAG_SENSITIVITY = [0.005, 0.0005, 0.00005];
/** Normalized step per wheel notch, same modifiers. */
export const WHEEL_STEP = [0.05, 0.01, 0.001];
export const KEY_STEP = [0.05, 0.01];
export const WHEEL_IDLE_MS = 100;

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
    this._dragGestureOpen = false;

    element.addEventListener('pointerdown', (e) => this.onPointerDown(e));
    element.addEventListener('pointermove', (e) => this.onPointerMove(e));
    element.addEventListener('pointerup', (e) => this.onPointerUp(e));
    element.addEventListener('pointercancel', (e) => this.onPointerUp(e));
    element.addEventListener('lostpointercapture', (e) => this.onPointerUp(e));
    element.addEventListener('wheel', (e) => this.onWheel(e), { passive: false });
    element.addEventListener('keydown', (e) => this.onKeyDown(e));
    element.addEventListener('dblclick', (e) => { e.preventDefault(); vp.openKnobEntry(this.paramId); });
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
    this.activePointerId = e.pointerId;
    try { this.element.setPointerCapture(e.pointerId); } catch (err) { /* capture is a nicety */ }
    if (e.metaKey || e.ctrlKey) { this.oneGesture(this.config.default); return; }
    if (e.altKey) { this.oneGesture(midpoint(this.config)); return; }
    this.isDragging = true;
    this.lastY = e.clientY;
    this.accumulatedNorm = 0;
    this.startValue = this.currentNorm();
    // The gesture opens with the first vertical move, so a plain click (or the two
    // presses of a double-click that opens the value entry) records no empty edit.
    this._dragGestureOpen = false;
    this.element.classList.add('dragging');
    const unit = this.unit();
    if (unit) unit.classList.add('active');
  }

  onPointerMove(e) {
    if (!this.isDragging || e.pointerId !== this.activePointerId || e.clientY === this.lastY) return;
    if (!this._dragGestureOpen) {
      this._dragGestureOpen = true;
      this.vp.beginGesture(this.paramId);
    }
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
    if (this._dragGestureOpen) this.vp.endGesture(this.paramId);
    this._dragGestureOpen = false;
    this.element.classList.remove('dragging');
    const unit = this.unit();
    if (unit) unit.classList.remove('active');
  }

  onWheel(e) {
    if (this.locked()) return;
    e.preventDefault();
    if (e.deltaY === 0) return;
    const step = WHEEL_STEP[fine(e)] * -Math.sign(e.deltaY);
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
