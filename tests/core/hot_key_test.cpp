/*
 * Checks the default hot key records, the rule that a record counts as set only when its name
 * holds a non-blank character, and how the four flags map to registration modifier bits.
 */
#include "platform/core/hot_key.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(HotKeyRecord, DefaultsAndWhenARecordIsSet) {
    EXPECT_EQ(DefaultHotKey(), (HotKeyRecord{0, 0, 0, 1, 32, "Win+Space"}));
    EXPECT_EQ(DefaultRollHotKey(), (HotKeyRecord{0, 0, 0, 1, 90, "Win+Z"}));
    EXPECT_EQ(kRollHotKeyId, 102);

    HotKeyRecord record;
    EXPECT_FALSE(record.IsSet());
    record.HOTKEYNAME = "   ";
    EXPECT_FALSE(record.IsSet()) << "blanks only";
    record.HOTKEYNAME = "Ctrl+";
    EXPECT_TRUE(record.IsSet());
}

TEST(HotKeyRecord, RegistrationBitsOfTheFlags) {
    // The default record sets only its fourth flag and yields 8, which completes the bits 2, 1 and
    // 4 that ModifierBits gives the other three flags.
    EXPECT_EQ(DefaultHotKey().Combination().modifiers, 8u);
    EXPECT_EQ(ModifierBits(1, 1, 1, 1), 15u);
    EXPECT_EQ(ModifierBits(1, 0, 0, 0), 2u);
    EXPECT_EQ(ModifierBits(0, 1, 0, 0), 1u);
    EXPECT_EQ(ModifierBits(0, 0, 1, 0), 4u);
}

}  // namespace
}  // namespace quillon
