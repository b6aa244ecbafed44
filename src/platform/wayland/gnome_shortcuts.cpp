/*
 * Implements hot keys on GNOME as custom keybindings in GNOME's media-keys settings, through
 * GSettings. Register checks a combination against those this object wrote for other ids, every
 * accelerator in GNOME's own keybinding schemas and other custom shortcuts. It then writes the
 * shortcut's name, command and binding, lists its path and syncs. Unregister undoes this only for
 * ids in written_. Every GLib object is held by a unique_ptr with its matching release function.
 */
#include "platform/wayland/gnome_shortcuts.h"

#include <gio/gio.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/wayland/key_triggers.h"

namespace quillon::platform::wayland {
namespace {

constexpr const char* kMediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* kCustomShortcut =
    "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char* kCustomList = "custom-keybindings";
constexpr const char* kCustomRoot =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

// Where GNOME keeps the key combinations of its own actions.
constexpr std::array<const char*, 5> kKeyBindingSchemas = {
    "org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings", "org.gnome.mutter.wayland.keybindings", kMediaKeys};

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;
struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;
struct StrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
using Strv = std::unique_ptr<gchar*, StrvFree>;
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;

// Searches the default source and its parents; null means the schema is not installed, and null
// also comes back when there is no default source.
Schema LookUp(const char* id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    return Schema(source != nullptr ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr);
}

// Copies a string-list key into std::strings; the null checks stop at the list's terminating null.
std::vector<std::string> Strings(GSettings* settings, const char* key) {
    std::vector<std::string> strings;
    Strv list(g_settings_get_strv(settings, key));
    for (gchar** item = list.get(); item != nullptr && *item != nullptr; ++item) {
        strings.emplace_back(*item);
    }
    return strings;
}

// Every accelerator of a settings object's keys (lists of strings, or strings).
std::vector<std::string> Accelerators(GSettings* settings, GSettingsSchema* schema) {
    std::vector<std::string> accelerators;
    Strv keys(g_settings_schema_list_keys(schema));
    for (gchar** key = keys.get(); key != nullptr && *key != nullptr; ++key) {
        Variant value(g_settings_get_value(settings, *key));
        // String keys give one accelerator and string-array keys one per entry; keys of other
        // types are skipped.
        if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
            accelerators.emplace_back(g_variant_get_string(value.get(), nullptr));
        } else if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
            for (const std::string& text : Strings(settings, *key)) {
                accelerators.push_back(text);
            }
        }
    }
    return accelerators;
}

bool Uses(const std::vector<std::string>& accelerators, HotKeyCombination combination) {
    for (const std::string& text : accelerators) {
        if (CombinationFromGSettingsAccelerator(text) == combination) {
            return true;
        }
    }
    return false;
}

// Whether GNOME, or a custom shortcut that is not the program's, has the combination.
bool TakenByOthers(HotKeyCombination combination) {
    for (const char* id : kKeyBindingSchemas) {
        // Only installed schemas are opened, since g_settings_new aborts on a schema it cannot
        // find.
        if (Schema schema = LookUp(id)) {
            Settings settings(g_settings_new(id));
            if (Uses(Accelerators(settings.get(), schema.get()), combination)) {
                return true;
            }
        }
    }
    // Reached only from Register after available_ confirmed the media-keys schema, so this open is
    // valid.
    Settings mediaKeys(g_settings_new(kMediaKeys));
    const std::string own = kCustomRoot;
    for (const std::string& path : Strings(mediaKeys.get(), kCustomList)) {
        // The program's own two shortcuts are skipped, so its current binding is not counted as
        // taken by others.
        if (path == ShortcutPath(kHotKeyId) || path == ShortcutPath(kRollHotKeyId)) {
            continue;
        }
        Settings custom(g_settings_new_with_path(kCustomShortcut, path.c_str()));
        gchar* binding = g_settings_get_string(custom.get(), "binding");
        const bool same = CombinationFromGSettingsAccelerator(binding) == combination;
        g_free(binding);
        if (same) {
            return true;
        }
    }
    return false;
}

// Adds or removes a path in the custom list and writes only when that changes the list. For
// example, with list [a, b] and b removed, found turns true, kept is [a], and [a] is written;
// adding b to [a, b] returns early. kept points into paths, which outlives the write, and ends
// with the null that g_settings_set_strv needs.
void SetListed(const std::string& path, bool listed) {
    Settings mediaKeys(g_settings_new(kMediaKeys));
    std::vector<std::string> paths = Strings(mediaKeys.get(), kCustomList);
    std::vector<const gchar*> kept;
    bool found = false;
    for (const std::string& item : paths) {
        found = found || item == path;
        if (listed || item != path) {
            kept.push_back(item.c_str());
        }
    }
    if (found == listed) {
        return;
    }
    if (listed) {
        kept.push_back(path.c_str());
    }
    kept.push_back(nullptr);
    g_settings_set_strv(mediaKeys.get(), kCustomList, kept.data());
}

// Any id but kHotKeyId maps to the roll switch; Register gets here only for ids with a shortcut
// path.
const char* Switch(int id) {
    return id == kHotKeyId ? "--front" : "--roll";
}

const char* Description(int id) {
    return id == kHotKeyId ? "Quillon: bring to front/back" : "Quillon: roll up/down";
}

}  // namespace

std::string ShortcutPath(int id) {
    if (id == kHotKeyId) {
        return std::string(kCustomRoot) + "quillon-front/";
    }
    if (id == kRollHotKeyId) {
        return std::string(kCustomRoot) + "quillon-roll/";
    }
    return {};
}

GnomeShortcuts::GnomeShortcuts(std::string program) : program_(std::move(program)) {
    available_ = LookUp(kMediaKeys) != nullptr && LookUp(kCustomShortcut) != nullptr;
}

GnomeShortcuts::~GnomeShortcuts() {
    g_settings_sync();
}

int GnomeShortcuts::Register(WindowId owner, int id, HotKeyCombination combination,
                             PressedHandler) {
    // Dropping this id's earlier shortcut first lets the id move to a new combination and keeps
    // its old accelerator out of the collision check below.
    Unregister(owner, id);
    const std::string path = ShortcutPath(id);
    if (!available_ || path.empty()) {
        return desktop::kHotKeyUnavailable;
    }
    const std::string accelerator = GSettingsAccelerator(combination);
    if (accelerator.empty()) {
        return desktop::kHotKeyNoSuchKey;
    }
    for (const auto& [other, written] : written_) {
        if (CombinationFromGSettingsAccelerator(written) == combination) {
            return desktop::kHotKeyAlreadyRegistered;
        }
    }
    if (TakenByOthers(combination)) {
        return desktop::kHotKeyAlreadyRegistered;
    }
    gchar* quoted = g_shell_quote(program_.c_str());
    // For example, program /opt/my app/run with kHotKeyId gives '/opt/my app/run' --front.
    const std::string command = std::string(quoted) + " " + Switch(id);
    g_free(quoted);
    Settings shortcut(g_settings_new_with_path(kCustomShortcut, path.c_str()));
    g_settings_set_string(shortcut.get(), "name", Description(id));
    g_settings_set_string(shortcut.get(), "command", command.c_str());
    g_settings_set_string(shortcut.get(), "binding", accelerator.c_str());
    SetListed(path, true);
    // Blocks until the writes are committed, so the shortcut is in place when Register returns.
    g_settings_sync();
    written_[id] = accelerator;
    return desktop::kHotKeyOk;
}

void GnomeShortcuts::Unregister(WindowId, int id) {
    // Only ids this object registered are removed; other ids return at once without touching
    // settings.
    if (written_.erase(id) == 0) {
        return;
    }
    const std::string path = ShortcutPath(id);
    // The path is unlisted first and its keys are then reset to their defaults, so it no longer
    // runs the program.
    SetListed(path, false);
    Settings shortcut(g_settings_new_with_path(kCustomShortcut, path.c_str()));
    for (const char* key : {"name", "command", "binding"}) {
        g_settings_reset(shortcut.get(), key);
    }
    g_settings_sync();
}

}  // namespace quillon::platform::wayland
