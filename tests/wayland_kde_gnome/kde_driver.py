#!/usr/bin/python3
"""A user's hands on a headless KWin, for the end-to-end test: keys through the RemoteDesktop
portal (KWin's own fake input, so KWin's and Plasma's shortcuts see them), and screenshots through
KWin's screenshot interface. One command a line on stdin; each answered with a line "done N T"
(T: when it was started, in nanoseconds since the epoch) or "error N ..." on stdout.

  keys 125+57 29+31   each combination of evdev key codes: pressed in order, released backwards
  type TEXT           the text as key symbols
  shot FILE           a PNG of the whole screen
"""
import os
import struct
import sys
import time
import zlib

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
portal = bus.get_object('org.freedesktop.portal.Desktop', '/org/freedesktop/portal/desktop')
remote = dbus.Interface(portal, 'org.freedesktop.portal.RemoteDesktop')
sender = bus.get_unique_name()[1:].replace('.', '_')
loop = GLib.MainLoop()
tokens = [0]
session = [None]


def request(method, *args, options=None, then=None):
    """A portal call answered by a Request's Response; `then(results)` when it succeeded."""
    tokens[0] += 1
    token = 'driver%d' % tokens[0]
    path = '/org/freedesktop/portal/desktop/request/%s/%s' % (sender, token)

    def answered(response, results):
        if response != 0:
            print('error 0 %s refused (%d)' % (method, response), flush=True)
            loop.quit()
        elif then:
            then(results)
    bus.add_signal_receiver(answered, 'Response', 'org.freedesktop.portal.Request', path=path)
    opts = dict(options or {})
    opts['handle_token'] = token
    getattr(remote, method)(*args, dbus.Dictionary(opts, signature='sv'))


def keycode(code, pressed):
    remote.NotifyKeyboardKeycode(session[0], dbus.Dictionary({}, signature='sv'), dbus.Int32(code),
                                 dbus.UInt32(1 if pressed else 0))


def keysym(sym, pressed):
    remote.NotifyKeyboardKeysym(session[0], dbus.Dictionary({}, signature='sv'), dbus.Int32(sym),
                                dbus.UInt32(1 if pressed else 0))


def keys(combinations):
    for combination in combinations:
        codes = [int(c) for c in combination.split('+')]
        for code in codes:
            keycode(code, True)
        for code in reversed(codes):
            keycode(code, False)
        time.sleep(0.03)  # a typist's pace: KWin handles each press before the next


def type_text(text):
    for ch in text:
        sym = ord(ch) if ord(ch) < 0x100 else 0x1000000 + ord(ch)
        keysym(sym, True)
        keysym(sym, False)
        time.sleep(0.03)


def write_png(path, width, height, stride, data):
    rows = bytearray()
    for y in range(height):
        pixels = data[y * stride:y * stride + width * 4]  # B, G, R, A (little-endian ARGB)
        row = bytearray(width * 3)
        row[0::3], row[1::3], row[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        rows += b'\0' + row

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                  + chunk(b'IDAT', zlib.compress(bytes(rows), 6)) + chunk(b'IEND', b''))


def shoot(path):
    shots = dbus.Interface(bus.get_object('org.kde.KWin', '/org/kde/KWin/ScreenShot2'), 'org.kde.KWin.ScreenShot2')
    read, write = os.pipe()
    info = shots.CaptureWorkspace(dbus.Dictionary({}, signature='sv'), dbus.types.UnixFd(write))
    os.close(write)
    data = b''
    while True:
        part = os.read(read, 1 << 20)
        if not part:
            break
        data += part
    os.close(read)
    write_png(path, int(info['width']), int(info['height']), int(info['stride']), data)


def command(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    command.number += 1
    name, _, rest = line.rstrip('\n').partition(' ')
    begun = time.time_ns()
    try:
        if name == 'keys':
            keys(rest.split())
        elif name == 'type':
            type_text(rest)
        elif name == 'shot':
            shoot(rest)
        else:
            raise RuntimeError('unknown command ' + name)
        print('done', command.number, begun, flush=True)
    except Exception as error:  # the test reads the failure from the answer
        print('error', command.number, error, flush=True)
    return True


command.number = 0


def started(results):
    if started.done:
        return
    started.done = True
    print('ready', flush=True)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)


def created(results):
    session[0] = dbus.ObjectPath(results['session_handle'])
    request('SelectDevices', session[0], options={'types': dbus.UInt32(1)},
            then=lambda r: request('Start', session[0], '', then=started))


started.done = False
request('CreateSession', options={'session_handle_token': 'driver'}, then=created)
loop.run()
