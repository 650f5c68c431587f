#!/usr/bin/env python3
# Loads the built page in WebKitGTK (the engine the Linux editor uses), served through a
# custom URI scheme the way the editor serves its resources, with a recording stand-in for
# the native bridge; runs a script in the page and prints its JSON result.
# usage: webkit-probe.py <buildDir> <bridgeScript.js> <probeScript.js> [out.png]
import os
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gio, GLib, Gtk, WebKit2  # noqa: E402

root, bridge_file, probe_file = sys.argv[1:4]
png = sys.argv[4] if len(sys.argv) > 4 else None
bridge = open(bridge_file, encoding='utf-8').read()
probe = open(probe_file, encoding='utf-8').read()

ROUTES = {
    '/index.html': ('plugin-ui.html', 'text/html'),
    '/js/vexapedia.js': ('js/vexapedia.js', 'application/javascript'),
    '/js/sweep-scope.js': ('js/sweep-scope.js', 'application/javascript'),
    '/vexapedia/content.json': ('vexapedia/content.json', 'application/json'),
}
for face in ('Oswald-Variable', 'BarlowCondensed-Light', 'BarlowCondensed-Regular', 'BarlowCondensed-Medium', 'BarlowCondensed-SemiBold'):
    ROUTES['/fonts/%s.woff2' % face] = ('fonts/%s.woff2' % face, 'font/woff2')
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


def probe_done(v, result):
    try:
        value = v.evaluate_javascript_finish(result)
        print(value.to_string().replace('__MISSES__', ','.join(misses)), flush=True)
    except GLib.Error as err:
        print('{"probeError": %r}' % err.message, flush=True)
        finish(1)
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
