#include "platform/store/data_folder.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quillon::platform::store {
namespace {

// The program's folder when this user may write there (a portable copy); otherwise the user's
// folder, made when missing. On Windows the right to write is tried, not read from the mode.
TEST(DataFolder, TheProgramFolderWhenWritableElseTheUsersFolder) {
    const testing::TempDir dir;
    const auto program = dir / "app";
    const auto user = dir / "user" / "Brackwell" / "Quillon";
    std::filesystem::create_directories(program);

    EXPECT_EQ(ChooseDataFolder(program, user), program);
    EXPECT_TRUE(std::filesystem::is_empty(program)) << "the write probe left a file behind";
    EXPECT_FALSE(std::filesystem::exists(user));

    EXPECT_EQ(ChooseDataFolder(dir / "no such folder", user), user);
    EXPECT_TRUE(std::filesystem::is_directory(user));
}

}  // namespace
}  // namespace quillon::platform::store
