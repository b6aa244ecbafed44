#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/hot_key.h"
#include "settings/registry_settings.h"
#include "settings/settings_records.h"

namespace quillon::dialogs {

inline constexpr std::string_view kPreferencesCaption = "Preferences...";

// The preferences window without the window: its variables, what opening fills them with, the
// colour and font choices, and what OK writes. Nothing is written before OK.
class PreferencesWindowLogic {
public:
    static constexpr std::size_t kHotKeyTextLength = 255;
    static constexpr std::size_t kAsClauseLength = 20;

    PreferencesWindowLogic(settings::RegistrySettings& settings, std::string_view keyPath)
        : settings_(settings), keyPath_(keyPath) {}

    // Reads both hot-key records and the preference record; while the preferences were never
    // saved, the defaults stand in.
    void Open();

    // "Set font, MS Sans Serif".
    std::string FontButtonText() const;

    // A colour from the chooser (nothing when the user cancelled), "Default" and "No color".
    void ColourChosen(std::optional<std::int32_t> bgr);
    void DefaultColour();
    void NoColour();
    // A font from the chooser: face and size; nothing when the user cancelled.
    void FontChosen(const std::optional<std::string>& face, int points);

    // OK: writes each hot-key record whose text changed (from its recorder's combination and
    // the text), then the preference record with FLAGSET 1.
    void Ok(const HotKeyFlags& hotKeyRecorder, const HotKeyFlags& rollRecorder);

    std::string HOTKEY;       // LOC:HOTKEY, the entry's text
    std::string HOTKEY_ROLL;  // LOC:HOTKEY_ROLL
    std::int32_t LISTCOLOR = 0;
    std::string FONTNAME;
    std::int32_t FONTSIZE = 0;
    std::string ASCLAUSE;
    std::uint8_t ALWAYSINTOP = 0;

    // The face the window's controls take: the stored one, not a face chosen since.
    const std::string& OpeningFontName() const { return openingFontName_; }

private:
    void WriteHotKeyIfChanged(const std::string& text, const std::string& startingText,
                              const HotKeyFlags& recorder,
                              settings::SettingsTable<HotKeyRecord> fields);

    settings::RegistrySettings& settings_;
    std::string keyPath_;
    std::string hotKeyStart_;
    std::string rollStart_;
    std::string openingFontName_;
    settings::PreferRecord prefer_;
};

}  // namespace quillon::dialogs
