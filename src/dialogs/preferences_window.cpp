/*
 * Carries the preference values between the registry settings and the window. Open copies the two
 * hot-key records and the preference record into the public fields and remembers the starting
 * hot-key texts. The chooser handlers change only those fields, and Ok writes them back. A hot-key
 * record is written only when its text differs from what Open read. The preference record is
 * always written, with FLAGSET 1.
 */
#include "dialogs/preferences_window.h"

#include "platform/core/text.h"

namespace quillon::dialogs {

void PreferencesWindowLogic::Open() {
    HotKeyRecord hotKey;
    settings_.ReadGroup(hotKey, settings::HotKeyFields(), keyPath_);
    // The text is cut to 255 characters; its starting copy is what Ok compares against.
    HOTKEY = CutToCharacters(hotKey.HOTKEYNAME, kHotKeyTextLength);
    hotKeyStart_ = HOTKEY;
    HotKeyRecord roll;
    settings_.ReadGroup(roll, settings::RollFields(), keyPath_);
    HOTKEY_ROLL = CutToCharacters(roll.HOTKEYNAME, kHotKeyTextLength);
    rollStart_ = HOTKEY_ROLL;

    settings_.ReadGroup(prefer_, keyPath_);
    ALWAYSINTOP = prefer_.ONTOP;
    LISTCOLOR = prefer_.ACTIVELISTCOLOR;
    ASCLAUSE = prefer_.ASCLAUSE;
    FONTNAME = prefer_.FONTNAME;
    FONTSIZE = prefer_.FONTSIZE;
    // FLAGSET is 0 until Ok has stored 1, so on a first run the defaults replace the fields read.
    // prefer_ itself keeps what was read, and Ok writes it back whole.
    if (prefer_.FLAGSET == 0) {
        ALWAYSINTOP = settings::kDefaultOnTop;
        LISTCOLOR = settings::kDefaultActiveListColor;
        ASCLAUSE = settings::kDefaultAsClause;
        FONTNAME = settings::kDefaultFontName;
        FONTSIZE = settings::kDefaultFontSize;
    }
    // This is taken after the defaults, so on a first run the controls use the default face.
    openingFontName_ = FONTNAME;
}

// FONTNAME "Arial   " gives "Set font, Arial".
std::string PreferencesWindowLogic::FontButtonText() const {
    return "Set font, " + std::string(TrimTrailingBlanks(FONTNAME));
}

void PreferencesWindowLogic::ColourChosen(std::optional<std::int32_t> bgr) {
    if (bgr) {
        LISTCOLOR = *bgr;
    }
}

void PreferencesWindowLogic::DefaultColour() {
    LISTCOLOR = settings::kDefaultActiveListColor;
}

void PreferencesWindowLogic::NoColour() {
    // NoColour stores -1, unlike DefaultColour, which stores the default colour value.
    LISTCOLOR = -1;
}

void PreferencesWindowLogic::FontChosen(const std::optional<std::string>& face, int points) {
    if (face) {
        FONTNAME = *face;
        FONTSIZE = points;
    }
}

void PreferencesWindowLogic::WriteHotKeyIfChanged(const std::string& text,
                                                  const std::string& startingText,
                                                  const HotKeyFlags& recorder,
                                                  settings::SettingsTable<HotKeyRecord> fields) {
    // If the text is unchanged, nothing is written, even when the recorder's flags differ.
    if (text == startingText) {
        return;
    }
    HotKeyRecord record;
    // Only the HotKeyFlags part of the record is copied from the recorder.
    static_cast<HotKeyFlags&>(record) = recorder;
    record.HOTKEYNAME = text;
    settings_.WriteGroup(record, fields, keyPath_);
}

void PreferencesWindowLogic::Ok(const HotKeyFlags& hotKeyRecorder,
                                const HotKeyFlags& rollRecorder) {
    WriteHotKeyIfChanged(HOTKEY, hotKeyStart_, hotKeyRecorder, settings::HotKeyFields());
    WriteHotKeyIfChanged(HOTKEY_ROLL, rollStart_, rollRecorder, settings::RollFields());
    prefer_.ONTOP = ALWAYSINTOP;
    prefer_.ACTIVELISTCOLOR = LISTCOLOR;
    prefer_.FLAGSET = 1;
    // The stored clause is cut to 20 characters; ASCLAUSE itself keeps the full text.
    prefer_.ASCLAUSE = CutToCharacters(ASCLAUSE, kAsClauseLength);
    prefer_.FONTNAME = FONTNAME;
    prefer_.FONTSIZE = FONTSIZE;
    settings_.WriteGroup(prefer_, keyPath_);
}

}  // namespace quillon::dialogs
