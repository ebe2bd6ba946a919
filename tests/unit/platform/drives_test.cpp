// The system's drives on Windows: presence and the count of present drives are what the system's own probe of
// each root says, letter by letter.
#include "platform/drives.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

namespace {

using namespace brodix1d;

bool root_is_a_drive(int drive) {
    const char root[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
    const UINT type = GetDriveTypeA(root);
    return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR;
}

TEST(Drives, PresenceIsTheRootProbeOfEveryLetter) {
    int present = 0;
    for (int d = 0; d < platform::drive_letters; ++d) {
        EXPECT_EQ(platform::drive_present(d), root_is_a_drive(d)) << static_cast<char>('A' + d) << ':';
        present += root_is_a_drive(d) ? 1 : 0;
    }
    EXPECT_FALSE(platform::drive_present(-1));
    EXPECT_FALSE(platform::drive_present(platform::drive_letters));
    ASSERT_GT(present, 0);

    // Making the current drive current again counts the present drives and leaves the working folder alone.
    char before[MAX_PATH], after[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof before, before), 0u);
    EXPECT_EQ(platform::set_current_drive(platform::current_drive()), present);
    ASSERT_NE(GetCurrentDirectoryA(sizeof after, after), 0u);
    EXPECT_STREQ(after, before);
}

}  // namespace
#endif
