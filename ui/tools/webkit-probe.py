#!/usr/bin/env python3
# Loads the built page in WebKitGTK (the engine the Linux editor uses), served through a
# custom URI scheme the way the editor serves its resources, with a recording stand-in for
# the native bridge; runs a script in the page and prints its JSON result.
# When that result holds "input" (a list of steps), the steps are then played into the view
# as real GDK events, the way a mouse and keyboard reach WebKitGTK, and the result of
# window.__probeAfter() is printed as a second line. Steps:
#   {"click": [x, y]}, {"scroll": [x, y, "up" | "down"]}, {"smooth": [x, y, dx, dy]},
#   {"key": "Left"} (a GDK key name), {"wait": ms}; each may carry "mods": ["shift", "control"].
# usage: webkit-probe.py <buildDir> <bridgeScript.js> <probeScript.js> [out.png]
import os
import sys

import json

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gdk, Gio, GLib, Gtk, WebKit2  # noqa: E402

root, bridge_file, probe_file = sys.argv[1:4]
png = sys.argv[4] if len(sys.argv) > 4 else None
bridge = open(bridge_file, encoding='utf-8').read()
probe = open(probe_file, encoding='utf-8').read()

# The editor's resource routes, as the plug-in serves them.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'routes.json'), encoding='utf-8') as f:
    ROUTES = {r['route']: (r['file'], r['mime']) for r in json.load(f)}
misses = []


def serve(request):
    path = request.get_path() or '/'
    if path == '/':
        path = '/index.html'
    if path not in ROUTES:
        misses.append(path)
        request.finish_error(GLib.Error.new_literal(GLib.quark_from_string('velmor'), 'no route', 404))
        return
    with open(os.path.join(root, ROUTES[path][0]), 'rb') as f:
        data = f.read()
    request.finish(Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(data)), len(data), ROUTES[path][1])


context = WebKit2.WebContext.get_default()
context.register_uri_scheme('velmor', serve)
content = WebKit2.UserContentManager()
content.add_script(WebKit2.UserScript.new(bridge, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                          WebKit2.UserScriptInjectionTime.START, None, None))
view = WebKit2.WebView(user_content_manager=content, web_context=context)
window = Gtk.Window()
window.set_default_size(1100, 510)
view.set_size_request(1100, 510)
window.add(view)
window.show_all()
status = {'code': 1}


def finish(code):
    status['code'] = code
    Gtk.main_quit()
    return False


def snapshot_done(v, result):
    try:
        v.get_snapshot_finish(result).write_to_png(png)
    finally:
        finish(0)


MODS = {'shift': Gdk.ModifierType.SHIFT_MASK, 'control': Gdk.ModifierType.CONTROL_MASK}


def now_ms():
    # Real timestamps: WebKit counts clicks by the time between them.
    return (GLib.get_monotonic_time() // 1000) & 0xffffffff


def mods_of(step):
    state = Gdk.ModifierType(0)
    for m in step.get('mods', []):
        state |= MODS[m]
    return state


def deliver(ev, device):
    ev.set_device(device)
    view.event(ev)


def play(step):
    seat = Gdk.Display.get_default().get_default_seat()
    win = view.get_window()
    state = mods_of(step)
    if 'scroll' in step or 'smooth' in step:
        ev = Gdk.Event.new(Gdk.EventType.SCROLL)
        ev.scroll.window = win
        ev.scroll.send_event = 1
        ev.scroll.time = now_ms()
        ev.scroll.state = state
        if 'scroll' in step:
            x, y, direction = step['scroll']
            ev.scroll.direction = Gdk.ScrollDirection.UP if direction == 'up' else Gdk.ScrollDirection.DOWN
        else:
            x, y, dx, dy = step['smooth']
            ev.scroll.direction = Gdk.ScrollDirection.SMOOTH
            ev.scroll.delta_x = dx
            ev.scroll.delta_y = dy
        ev.scroll.x = float(x)
        ev.scroll.y = float(y)
        deliver(ev, seat.get_pointer())
    elif 'click' in step:
        x, y = step['click']
        motion = Gdk.Event.new(Gdk.EventType.MOTION_NOTIFY)
        motion.motion.window = win
        motion.motion.send_event = 1
        motion.motion.time = now_ms()
        motion.motion.x = float(x)
        motion.motion.y = float(y)
        motion.motion.state = state
        deliver(motion, seat.get_pointer())
        for kind in (Gdk.EventType.BUTTON_PRESS, Gdk.EventType.BUTTON_RELEASE):
            ev = Gdk.Event.new(kind)
            ev.button.window = win
            ev.button.send_event = 1
            ev.button.time = now_ms()
            ev.button.x = float(x)
            ev.button.y = float(y)
            ev.button.button = 1
            ev.button.state = state | (Gdk.ModifierType.BUTTON1_MASK if kind == Gdk.EventType.BUTTON_RELEASE else 0)
            deliver(ev, seat.get_pointer())
    elif 'key' in step:
        keyval = Gdk.keyval_from_name(step['key'])
        keymap = Gdk.Keymap.get_for_display(Gdk.Display.get_default())
        found, keys = keymap.get_entries_for_keyval(keyval)
        for kind in (Gdk.EventType.KEY_PRESS, Gdk.EventType.KEY_RELEASE):
            ev = Gdk.Event.new(kind)
            ev.key.window = win
            ev.key.send_event = 1
            ev.key.time = now_ms()
            ev.key.keyval = keyval
            ev.key.state = state
            if found:
                ev.key.hardware_keycode = keys[0].keycode
            deliver(ev, seat.get_keyboard())


def play_steps(steps):
    if not steps:
        view.evaluate_javascript('window.__probeAfter ? window.__probeAfter() : "{}"', -1, None, None, None, after_done)
        return False
    step = steps.pop(0)
    if 'wait' in step:
        GLib.timeout_add(int(step['wait']), play_steps, steps)
        return False
    play(step)
    GLib.timeout_add(30, play_steps, steps)  # let the page run its handlers between steps
    return False


def after_done(v, result):
    try:
        print(v.evaluate_javascript_finish(result).to_string(), flush=True)
    except GLib.Error as err:
        print('{"probeError": %r}' % err.message, flush=True)
        finish(1)
        return
    finish(0)


def probe_done(v, result):
    try:
        value = v.evaluate_javascript_finish(result)
        text = value.to_string().replace('__MISSES__', ','.join(misses))
        print(text, flush=True)
    except GLib.Error as err:
        print('{"probeError": %r}' % err.message, flush=True)
        finish(1)
        return
    try:
        steps = json.loads(text).get('input')
    except (ValueError, AttributeError):
        steps = None
    if steps:
        view.grab_focus()
        GLib.idle_add(play_steps, list(steps))
        return
    if png:
        v.get_snapshot(WebKit2.SnapshotRegion.VISIBLE, WebKit2.SnapshotOptions.NONE, None, snapshot_done)
    else:
        finish(0)


def run_probe():
    view.evaluate_javascript(probe, -1, None, None, None, probe_done)
    return False


def on_load(v, event):
    if event == WebKit2.LoadEvent.FINISHED:
        GLib.timeout_add(1000, run_probe)  # fonts and first layout


view.connect('load-changed', on_load)
view.load_uri('velmor://plugin/index.html')
GLib.timeout_add_seconds(40, lambda: (print('{"probeError": "timeout"}', flush=True), finish(1))[1])
Gtk.main()
sys.exit(status['code'])
