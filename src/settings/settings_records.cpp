/*
 * Each record kept in the per-user settings store gets a table here that maps every member to its
 * stored name ("PREFIX:FIELD"), its kind (byte, long, unsigned long or string with a maximum
 * length) and its member pointer. RegistrySettings::ReadGroup walks such a table to fill a record,
 * which is how LoadPreferences gets its values before it puts the defaults in.
 * LogonCaptionRecord's table repeats two of LogonRecord's names, so both records read the same
 * stored values. HotKeyFields and RollFields describe the one HotKeyRecord layout under two
 * prefixes, so two hot keys are stored side by side.
 */
#include "settings/settings_records.h"

#include "settings/registry_settings.h"

namespace quillon::settings {

SettingsTable<PreferRecord> PreferRecord::Fields() {
    using R = PreferRecord;
    // Static, so every call returns the same table; the array size must be raised with each added
    // entry, since more initialisers than elements do not compile.
    static constexpr std::array<SettingsField<R>, 6> kFields = {
        ByteField("PREFER:ONTOP", &R::ONTOP),
        LongField("PREFER:ACTIVELISTCOLOR", &R::ACTIVELISTCOLOR),
        ByteField("PREFER:FLAGSET", &R::FLAGSET),
        StringField("PREFER:ASCLAUSE", 20, &R::ASCLAUSE),
        StringField("PREFER:FONTNAME", 50, &R::FONTNAME),
        LongField("PREFER:FONTSIZE", &R::FONTSIZE),
    };
    return kFields;
}

PreferRecord LoadPreferences(const RegistrySettings& settings, std::string_view keyPath) {
    PreferRecord prefer;
    // The decision below rests on FLAGSET alone; nothing else that ReadGroup leaves in the record
    // is checked.
    settings.ReadGroup(prefer, keyPath);
    // FLAGSET 0 means the preferences window never saved the record, so every stored value is
    // replaced: a record holding FLAGSET 0 and FONTSIZE 12 still loads FONTSIZE 8. FLAGSET itself
    // stays 0.
    if (prefer.FLAGSET == 0) {
        prefer.ONTOP = kDefaultOnTop;
        prefer.ACTIVELISTCOLOR = kDefaultActiveListColor;
        prefer.ASCLAUSE = kDefaultAsClause;
        prefer.FONTNAME = kDefaultFontName;
        prefer.FONTSIZE = kDefaultFontSize;
    }
    return prefer;
}

SettingsTable<LogonRecord> LogonRecord::Fields() {
    using R = LogonRecord;
    static constexpr std::array<SettingsField<R>, 5> kFields = {
        StringField("LOGON:SERVER", 255, &R::SERVER),
        StringField("LOGON:DATABASE", 255, &R::DATABASE),
        StringField("LOGON:USERNAME", 255, &R::USERNAME),
        ByteField("LOGON:USETRUSTEDCONNECTION", &R::USETRUSTEDCONNECTION),
        ByteField("LOGON:SAVECONNECTION", &R::SAVECONNECTION),
    };
    return kFields;
}

SettingsTable<LogonCaptionRecord> LogonCaptionRecord::Fields() {
    using R = LogonCaptionRecord;
    // Same names as the first two entries of LogonRecord's table, so the caption shows whatever
    // the connect window last stored.
    static constexpr std::array<SettingsField<R>, 2> kFields = {
        StringField("LOGON:SERVER", 255, &R::SERVER),
        StringField("LOGON:DATABASE", 255, &R::DATABASE),
    };
    return kFields;
}

SettingsTable<MainRecord> MainRecord::Fields() {
    using R = MainRecord;
    static constexpr std::array<SettingsField<R>, 4> kFields = {
        ULongField("MAIN:XPOS", &R::XPOS),
        ULongField("MAIN:YPOS", &R::YPOS),
        ULongField("MAIN:WIDTH", &R::WIDTH),
        ULongField("MAIN:HEIGHT", &R::HEIGHT),
    };
    return kFields;
}

SettingsTable<HotKeyRecord> HotKeyFields() {
    using R = HotKeyRecord;
    // ByteField and LongField name the record type explicitly; the name length comes from
    // HotKeyRecord's own kNameLength.
    static constexpr std::array<SettingsField<R>, 6> kFields = {
        ByteField<R>("HOTKEY:FLAGCTRL", &R::FLAGCTRL),
        ByteField<R>("HOTKEY:FLAGALT", &R::FLAGALT),
        ByteField<R>("HOTKEY:FLAGSHIFT", &R::FLAGSHIFT),
        ByteField<R>("HOTKEY:FLAGWIN", &R::FLAGWIN),
        LongField<R>("HOTKEY:VK_CODE", &R::VK_CODE),
        StringField("HOTKEY:HOTKEYNAME", R::kNameLength, &R::HOTKEYNAME),
    };
    return kFields;
}

SettingsTable<HotKeyRecord> RollFields() {
    using R = HotKeyRecord;
    // Identical to HotKeyFields but for the "ROLL:" prefix; the order and kinds must stay in step
    // with it, because the same HotKeyRecord is filled from either table.
    static constexpr std::array<SettingsField<R>, 6> kFields = {
        ByteField<R>("ROLL:FLAGCTRL", &R::FLAGCTRL),
        ByteField<R>("ROLL:FLAGALT", &R::FLAGALT),
        ByteField<R>("ROLL:FLAGSHIFT", &R::FLAGSHIFT),
        ByteField<R>("ROLL:FLAGWIN", &R::FLAGWIN),
        LongField<R>("ROLL:VK_CODE", &R::VK_CODE),
        StringField("ROLL:HOTKEYNAME", R::kNameLength, &R::HOTKEYNAME),
    };
    return kFields;
}

}  // namespace quillon::settings
