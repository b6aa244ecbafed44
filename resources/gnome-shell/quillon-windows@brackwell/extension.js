/* Quillon window tracking: the focused window and its changes on the session bus, and activating
 * a window, for Quillon, which on Wayland cannot see other applications' windows itself. */
const { Gio, GLib } = imports.gi;

const IFACE = `<node>
  <interface name="org.brackwell.Quillon.Windows">
    <method name="GetFocus">
      <arg type="t" direction="out" name="id"/>
      <arg type="u" direction="out" name="pid"/>
      <arg type="s" direction="out" name="title"/>
    </method>
    <method name="Activate">
      <arg type="t" direction="in" name="id"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="ActivateOwn">
      <arg type="u" direction="in" name="pid"/>
      <arg type="s" direction="in" name="title"/>
      <arg type="t" direction="out" name="id"/>
    </method>
    <signal name="FocusChanged">
      <arg type="t" name="id"/>
      <arg type="u" name="pid"/>
      <arg type="s" name="title"/>
    </signal>
  </interface>
</node>`;

function focusOf(w) {
    return w ? [w.get_id(), Math.max(w.get_pid(), 0), w.get_title() || ''] : [0, 0, ''];
}

function windows() {
    return global.get_window_actors().map(a => a.meta_window);
}

class QuillonWindows {
    enable() {
        this._dbus = Gio.DBusExportedObject.wrapJSObject(IFACE, this);
        this._dbus.export(Gio.DBus.session, '/org/brackwell/Quillon/Windows');
        this._focus = global.display.connect('notify::focus-window', () =>
            this._dbus.emit_signal('FocusChanged',
                new GLib.Variant('(tus)', focusOf(global.display.focus_window))));
    }

    disable() {
        global.display.disconnect(this._focus);
        this._dbus.unexport();
        this._dbus = null;
    }

    GetFocus() {
        return focusOf(global.display.focus_window);
    }

    Activate(id) {
        const w = windows().find(m => m.get_id() === id);
        if (!w)
            return false;
        w.activate(global.get_current_time());
        return true;
    }

    // The caller's own window by its title (a Wayland client cannot know its id), else its most
    // recently used one.
    ActivateOwn(pid, title) {
        const own = windows().filter(m => m.get_pid() === pid)
            .sort((a, b) => b.get_user_time() - a.get_user_time());
        const w = own.find(m => m.get_title() === title) || own[0];
        if (!w)
            return 0;
        w.activate(global.get_current_time());
        return w.get_id();
    }
}

function init() {
    return new QuillonWindows();
}
