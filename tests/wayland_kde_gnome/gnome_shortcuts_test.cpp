// The program's custom shortcuts in GNOME's settings, on GNOME's real schemas and defaults (the
// test runs with GLib's in-memory settings backend, so no user's settings are touched).

#include "platform/wayland/gnome_shortcuts.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillon::platform::wayland {
namespace {

// The schema whose custom-keybindings key lists the paths of custom shortcuts.
constexpr const char* kMediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
// The relocatable schema of one custom shortcut; it is always opened with a path, as in Field.
constexpr const char* kCustom = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
// GNOME's window manager bindings; SetUp resets them, and the first test changes
// switch-input-source.
constexpr const char* kWm = "org.gnome.desktop.wm.keybindings";
constexpr int kZ = vk::kA + ('Z' - 'A');
constexpr int kK = vk::kA + ('K' - 'A');

// Looks the schema up recursively in the default source, so that SetUp can skip the test instead
// of creating settings for a missing schema.
bool Installed(const char* schema) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* found =
        source != nullptr ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
    if (found != nullptr) {
        g_settings_schema_unref(found);
    }
    return found != nullptr;
}

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, Unref>;

// Copies a string-array key into a vector; the NULL-terminated GLib array is freed here.
std::vector<std::string> List(const char* schema, const char* key) {
    Settings settings(g_settings_new(schema));
    gchar** items = g_settings_get_strv(settings.get(), key);
    std::vector<std::string> list;
    for (gchar** item = items; *item != nullptr; ++item) {
        list.emplace_back(*item);
    }
    g_strfreev(items);
    return list;
}

// Adds the terminating nullptr that g_settings_set_strv expects. Because items is taken by value,
// the caller's list stays unchanged.
void SetList(const char* schema, const char* key, std::vector<const char*> items) {
    Settings settings(g_settings_new(schema));
    items.push_back(nullptr);
    g_settings_set_strv(settings.get(), key, items.data());
}

// Reads one string key of the custom shortcut at path; the newly allocated GLib string is freed
// after it is copied.
std::string Field(const std::string& path, const char* key) {
    Settings settings(g_settings_new_with_path(kCustom, path.c_str()));
    gchar* value = g_settings_get_string(settings.get(), key);
    std::string text = value;
    g_free(value);
    return text;
}

class GnomeShortcutsTest : public ::testing::Test {
protected:
    // Skips when any of the three schemas is missing. Otherwise it resets every key of the
    // media-keys and wm schemas, so no test sees another's changes.
    void SetUp() override {
        for (const char* schema : {kMediaKeys, kCustom, kWm}) {
            if (!Installed(schema)) {
                GTEST_SKIP() << "GNOME's settings schemas are not installed (" << schema << ")";
            }
        }
        // Each test starts from GNOME's defaults.
        for (const char* schema : {kMediaKeys, kWm}) {
            Settings settings(g_settings_new(schema));
            GSettingsSchema* described = nullptr;
            // The schema object comes from the settings-schema property and is released once its
            // keys are listed.
            g_object_get(settings.get(), "settings-schema", &described, nullptr);
            gchar** keys = g_settings_schema_list_keys(described);
            for (gchar** key = keys; *key != nullptr; ++key) {
                g_settings_reset(settings.get(), *key);
            }
            g_strfreev(keys);
            g_settings_schema_unref(described);
        }
    }

    // The program path holds a space, so the tests can check how the command quotes it.
    GnomeShortcuts shortcuts_{"/opt/my tools/quillon"};
};

// Super+Space fails while GNOME's input-source switch holds it, and nothing is written. After
// switch-input-source is moved to another key, the same registration succeeds and writes one entry
// at ShortcutPath(kHotKeyId).
TEST_F(GnomeShortcutsTest, GnomesOwnWinSpaceIsTakenUntilTheUserFreesIt) {
    // GNOME switches input sources with Super+Space.
    EXPECT_EQ(shortcuts_.Register(1, kHotKeyId, {kModWin, vk::kSpace}, {}),
              desktop::kHotKeyAlreadyRegistered);
    EXPECT_TRUE(List(kMediaKeys, "custom-keybindings").empty());

    SetList(kWm, "switch-input-source", {"XF86Keyboard"});
    EXPECT_EQ(shortcuts_.Register(1, kHotKeyId, {kModWin, vk::kSpace}, {}), desktop::kHotKeyOk);
    const std::string path = ShortcutPath(kHotKeyId);
    EXPECT_EQ(List(kMediaKeys, "custom-keybindings"), std::vector<std::string>{path});
    EXPECT_EQ(Field(path, "binding"), "<Super>space");
    // The command runs through a shell's word splitting: the program's path is quoted.
    EXPECT_EQ(Field(path, "command"), "'/opt/my tools/quillon' --front");
    EXPECT_EQ(Field(path, "name"), "Quillon: bring to front/back");
}

// Entries are listed in the order they were first registered: roll, then front. Registering front
// again reuses its path; Ctrl+Alt+F5 is refused as one of GNOME's own, while Ctrl+Shift+F5
// replaces the old binding.
TEST_F(GnomeShortcutsTest, BothHotKeysAreWrittenAndReplacedAndRemovedEachOnItsOwn) {
    EXPECT_EQ(shortcuts_.Register(1, kRollHotKeyId, {kModWin, kZ}, {}), desktop::kHotKeyOk);
    // The other hot key cannot take the same combination.
    EXPECT_EQ(shortcuts_.Register(1, kHotKeyId, {kModWin, kZ}, {}),
              desktop::kHotKeyAlreadyRegistered);
    EXPECT_EQ(shortcuts_.Register(1, kHotKeyId, {kModControl | kModAlt, kK}, {}),
              desktop::kHotKeyOk);
    const std::string front = ShortcutPath(kHotKeyId);
    const std::string roll = ShortcutPath(kRollHotKeyId);
    EXPECT_EQ(List(kMediaKeys, "custom-keybindings"), (std::vector<std::string>{roll, front}));
    EXPECT_EQ(Field(roll, "command"), "'/opt/my tools/quillon' --roll");

    // A new combination replaces the old one in the same entry; GNOME's own (Ctrl+Alt+F5
    // switches to the fifth console) stay GNOME's.
    EXPECT_EQ(shortcuts_.Register(1, kHotKeyId, {kModControl | kModAlt, vk::kF1 + 4}, {}),
              desktop::kHotKeyAlreadyRegistered);
    EXPECT_EQ(shortcuts_.Register(1, kHotKeyId, {kModControl | kModShift, vk::kF1 + 4}, {}),
              desktop::kHotKeyOk);
    EXPECT_EQ(Field(front, "binding"), "<Control><Shift>F5");
    EXPECT_EQ(List(kMediaKeys, "custom-keybindings"), (std::vector<std::string>{roll, front}));

    // Unregistering drops the path from the list and leaves the entry's binding empty.
    shortcuts_.Unregister(1, kRollHotKeyId);
    EXPECT_EQ(List(kMediaKeys, "custom-keybindings"), std::vector<std::string>{front});
    EXPECT_EQ(Field(roll, "binding"), "");
    shortcuts_.Unregister(1, kRollHotKeyId);  // harmless a second time
    shortcuts_.Unregister(1, kHotKeyId);
    EXPECT_TRUE(List(kMediaKeys, "custom-keybindings").empty());
}

// The user's custom0 entry bound to <Mod4>z makes Win+Z taken, although it is written with Mod4
// rather than Super. Adding Shift gives a free combination whose entry is appended after the
// user's. Unregistering it leaves the user's entry and its command as they were.
TEST_F(GnomeShortcutsTest, TheUsersOwnShortcutsAreKeptAndTheirKeysRespected) {
    const std::string mine =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
    {
        Settings custom(g_settings_new_with_path(kCustom, mine.c_str()));
        g_settings_set_string(custom.get(), "binding", "<Mod4>z");
        g_settings_set_string(custom.get(), "command", "terminal");
    }
    SetList(kMediaKeys, "custom-keybindings", {mine.c_str()});

    EXPECT_EQ(shortcuts_.Register(1, kRollHotKeyId, {kModWin, kZ}, {}),
              desktop::kHotKeyAlreadyRegistered);
    EXPECT_EQ(shortcuts_.Register(1, kRollHotKeyId, {kModWin | kModShift, kZ}, {}),
              desktop::kHotKeyOk);
    EXPECT_EQ(List(kMediaKeys, "custom-keybindings"),
              (std::vector<std::string>{mine, ShortcutPath(kRollHotKeyId)}));
    shortcuts_.Unregister(1, kRollHotKeyId);
    EXPECT_EQ(List(kMediaKeys, "custom-keybindings"), std::vector<std::string>{mine});
    EXPECT_EQ(Field(mine, "command"), "terminal");
}

// Each refused registration must leave the custom-keybindings list empty: a combination with no
// key, a modifier key as the key, and an id that is neither kHotKeyId nor kRollHotKeyId.
TEST_F(GnomeShortcutsTest, WhatGnomeCannotBindIsRefusedAndWritesNothing) {
    struct Case {
        int id;
        HotKeyCombination combination;
        int expected;
    };
    const Case cases[] = {
        {kHotKeyId, {kModControl, 0}, desktop::kHotKeyNoSuchKey},      // "Ctrl+" alone
        {kHotKeyId, {kModWin, vk::kLWin}, desktop::kHotKeyNoSuchKey},  // a modifier as key
        {kHotKeyId + 7, {kModWin, kZ}, desktop::kHotKeyUnavailable},   // not one of ours
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortcuts_.Register(1, c.id, c.combination, {}), c.expected) << c.id;
    }
    EXPECT_TRUE(List(kMediaKeys, "custom-keybindings").empty());
}

}  // namespace
}  // namespace quillon::platform::wayland
