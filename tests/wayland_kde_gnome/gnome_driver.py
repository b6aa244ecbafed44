#!/usr/bin/python3
"""A user's hands on a headless GNOME Shell, for the end-to-end test: keys through Mutter's own
RemoteDesktop interface (the compositor's input, so the Shell's and GNOME's shortcuts see them),
and screenshots through GNOME Shell's screenshot interface. One command a line on stdin; each
answered with a line "done N T" (T: when it was started, in nanoseconds since the epoch) or
"error N ..." on stdout.

  keys 125+57 29+31   each combination of evdev key codes: pressed in order, released backwards
  type TEXT           the text as key symbols
  shot FILE           a PNG of the whole screen
"""
import sys
import time

import dbus

bus = dbus.SessionBus()
# GNOME Shell answers screenshot requests only from the screenshot tools it knows by name.
bus.request_name('org.gnome.Screenshot')
remote = dbus.Interface(bus.get_object('org.gnome.Mutter.RemoteDesktop', '/org/gnome/Mutter/RemoteDesktop'),
                        'org.gnome.Mutter.RemoteDesktop')
session = dbus.Interface(bus.get_object('org.gnome.Mutter.RemoteDesktop', remote.CreateSession()),
                         'org.gnome.Mutter.RemoteDesktop.Session')
session.Start()
shell = dbus.Interface(bus.get_object('org.gnome.Shell.Screenshot', '/org/gnome/Shell/Screenshot'),
                       'org.gnome.Shell.Screenshot')


def keys(combinations):
    for combination in combinations:
        codes = [dbus.UInt32(int(c)) for c in combination.split('+')]
        for code in codes:
            session.NotifyKeyboardKeycode(code, True)
        for code in reversed(codes):
            session.NotifyKeyboardKeycode(code, False)
        time.sleep(0.03)  # a typist's pace: the Shell handles each press before the next


def type_text(text):
    for ch in text:
        keysym = dbus.UInt32(ord(ch) if ord(ch) < 0x100 else 0x1000000 + ord(ch))
        session.NotifyKeyboardKeysym(keysym, True)
        session.NotifyKeyboardKeysym(keysym, False)
        time.sleep(0.03)


def shoot(path):
    # The Shell learns that this process holds the screenshot tool's name in its own time.
    for attempt in range(100):
        try:
            ok, _ = shell.Screenshot(False, False, path)
            if not ok:
                raise RuntimeError('no screenshot')
            return
        except dbus.DBusException as error:
            if 'AccessDenied' not in error.get_dbus_name() or attempt == 99:
                raise
            time.sleep(0.05)


# A new input device loses its first key, and its first key given by symbol: a Shift tap of each
# kind, which no application acts on, goes first.
keys(['42'])
session.NotifyKeyboardKeysym(dbus.UInt32(0xffe1), True)
session.NotifyKeyboardKeysym(dbus.UInt32(0xffe1), False)
print('ready', flush=True)
for number, line in enumerate(sys.stdin, 1):
    command, _, rest = line.rstrip('\n').partition(' ')
    begun = time.time_ns()
    try:
        if command == 'keys':
            keys(rest.split())
        elif command == 'type':
            type_text(rest)
        elif command == 'shot':
            shoot(rest)
        else:
            raise RuntimeError('unknown command ' + command)
        print('done', number, begun, flush=True)
    except Exception as error:  # the test reads the failure from the answer
        print('error', number, error, flush=True)
session.Stop()
