/*
 * Checks the functions that find a path's drive, enter directories and report the directory of
 * each drive. They return 0 or a drive number on success and -1 on failure, and record failures as
 * pairs of tag and point in the current diagnostic context. Where one function calls another, the
 * inner error comes first in the list. The process's working directory and that context are shared
 * state, so tests empty the context with reset_diag between attempts. Tests that name drives A, D
 * and E first require the test drives.
 */
#include "fsutil/drive_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "drive_fixture.h"
#include "platform/drives.h"

namespace brodix1d {
namespace {

using testing::error_list;
using testing::recorded_errors;
using testing::reset_diag;

class DriveDir : public testing::drive_fixture {};

// Returns the working directory in drive form, such as "C:\x", without a trailing backslash except
// at a root.
std::string cwd_text() {
    char buf[260];
    EXPECT_EQ(get_cwd(buf), 0);
    return buf;
}

TEST_F(DriveDir, RelativePathLiesOnTheCurrentDrive) {
    const std::string cwd = cwd_text();
    ASSERT_GE(cwd.size(), 3u);
    EXPECT_EQ(cwd[1], ':');
    // Drives count from 1 for A, so 'C' - 'A' + 1 gives 3. This relies on get_cwd returning a
    // capital letter.
    EXPECT_EQ(drive_of_path("some\\relative\\name.txt"), cwd[0] - 'A' + 1);
    EXPECT_EQ(drive_of_path("."), cwd[0] - 'A' + 1);
    EXPECT_EQ(testing::last_tag(), "A0001:0010");
    EXPECT_TRUE(recorded_errors().empty());
}

// A network path gives -1 without a record, so the return value alone tells the caller that there
// is no drive.
TEST_F(DriveDir, NetworkPathHasNoDriveAndRecordsNothing) {
    EXPECT_EQ(drive_of_path("\\\\server\\share\\dir"), -1);
    EXPECT_TRUE(recorded_errors().empty());
}

TEST_F(DriveDir, PathWithoutFullFormRecordsPointOne) {
    // 303 characters, too long for the 260-byte path buffers used here; the empty and null paths
    // must fail in the same way.
    const std::string long_path = "C:\\" + std::string(300, 'x');
    for (const char *p : {"", long_path.c_str(), static_cast<const char *>(nullptr)}) {
        reset_diag();
        EXPECT_EQ(drive_of_path(p), -1);
        EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0038", 1}}));
    }
}

TEST_F(DriveDir, DriveCwdAtTheRootIsLetterColonBackslash) {
    // A lone backslash means the root of the current drive, whichever drive that is.
    ASSERT_EQ(chdir_path("\\"), 0);
    const std::string cwd = cwd_text();
    ASSERT_EQ(cwd.size(), 3u) << cwd;
    const int d = cwd[0] - 'A' + 1;
    char out[260];
    // The root already ends in a backslash, so no second one is added and the text equals
    // get_cwd's.
    ASSERT_EQ(drive_cwd(d, out), 0);
    EXPECT_EQ(std::string(out), cwd);
    // Drive 0 stands for the current drive and must give the same answer as its own number.
    ASSERT_EQ(drive_cwd(0, out), 0);
    EXPECT_EQ(std::string(out), cwd);
    char dir[257];
    ASSERT_EQ(drive_curdir(0, dir), 0);
    EXPECT_STREQ(dir, "\\");
    EXPECT_TRUE(recorded_errors().empty());
}

TEST_F(DriveDir, DriveCwdOfASubdirectoryHasBothBackslashes) {
    std::filesystem::create_directories(dir_ / "x" / "y");
    ASSERT_EQ(chdir_path((dir_ / "x" / "y").string().c_str()), 0);
    const std::string cwd = cwd_text();
    char out[260];
    ASSERT_EQ(drive_cwd(0, out), 0);
    // Below the root drive_cwd adds a closing backslash that get_cwd does not have: "C:\x\y"
    // becomes "C:\x\y\".
    EXPECT_EQ(std::string(out), cwd + "\\");
    char dir[257];
    ASSERT_EQ(drive_curdir(cwd[0] - 'A' + 1, dir), 0);
    // drive_curdir leaves out the letter and the colon, the first two characters, and adds no
    // closing backslash.
    EXPECT_EQ(std::string(dir), cwd.substr(2));
}

// A null argument counts as nothing to do and returns 0 without a record, whereas drive_of_path
// reports null as an error.
TEST_F(DriveDir, NullBuffersAndPathsDoNothing) {
    EXPECT_EQ(chdir_path(nullptr), 0);
    EXPECT_EQ(get_cwd(nullptr), 0);
    EXPECT_EQ(set_drive_dir(nullptr), 0);
    EXPECT_EQ(drive_curdir(1, nullptr), 0);
    EXPECT_EQ(drive_cwd(1, nullptr), 0);
    EXPECT_TRUE(recorded_errors().empty());
}

TEST_F(DriveDir, DriveNumbersOutsideOneToTwentySixAreRefused) {
    const std::string cwd = cwd_text();
    // chdrive_dir refuses 0 as well, because it wants a real drive number from 1 to 26.
    for (int d : {0, -1, 27, 100}) {
        reset_diag();
        char path[260] = "\\";
        EXPECT_EQ(chdrive_dir(d, path), -1) << d;
        EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0044", 1}})) << d;
    }
    for (int d : {-1, 27, 100}) {  // 0 is the current drive there
        reset_diag();
        char out[260];
        EXPECT_EQ(drive_cwd(d, out), -1) << d;
        // Two records from one call: the inner failure under 0131, then drive_cwd's own under
        // 0132.
        EXPECT_EQ(recorded_errors(), (error_list{{"A0004:0131", 1}, {"A0004:0132", 1}})) << d;
    }
    // None of the refused calls may have moved the process.
    EXPECT_EQ(cwd_text(), cwd);
}

// Point 2 stands for a directory that cannot be entered, against point 1 for a refused drive
// number. set_drive_dir adds its own record after the one from the move.
TEST_F(DriveDir, MissingDirectoryFailsAtPointTwoOnItsDrive) {
    const auto missing = dir_ / "missing";
    EXPECT_EQ(chdir_path(missing.string().c_str()), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0044", 2}}));
    reset_diag();
    EXPECT_EQ(set_drive_dir(missing.string().c_str()), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0044", 2}, {"A0004:0130", 2}}));
}

// The point tells the cases apart: 1 for a path without a full form, 2 for a full path that lies
// on no drive. Only the 0046 record appears, without the 0038 that drive_of_path leaves for an
// empty path.
TEST_F(DriveDir, ChdirPathWithoutDriveRecordsPointTwo) {
    EXPECT_EQ(chdir_path("\\\\server\\share\\dir"), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0046", 2}}));
    reset_diag();
    EXPECT_EQ(chdir_path(""), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0046", 1}}));
}

TEST_F(DriveDir, OverlongPathIsNeverCopiedOrEntered) {
    char path[400];
    std::memset(path, 'a', 300);
    path[300] = '\0';
    const std::string cwd = cwd_text();
    EXPECT_EQ(chdrive_dir(cwd[0] - 'A' + 1, path), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0044", 2}}));
    // chdrive_dir may rewrite its path argument in place, so the length shows that a refused path
    // is left as it was.
    EXPECT_EQ(std::strlen(path), 300u);
}

TEST_F(DriveDir, DriveDirectoryMustFitTwoHundredFiftySixBytes) {
    std::filesystem::current_path(dir_.path());
    const std::string base = cwd_text();
    // 255 characters and a terminator just fill 256 bytes, 256 are one too many, and 259 is the
    // longest that get_cwd can return in 260 bytes.
    for (const std::size_t total : {std::size_t{255}, std::size_t{256}, std::size_t{259}}) {
        // A folder whose drive form is `total` characters long.
        const auto deep = dir_ / std::string(total - base.size() - 1, static_cast<char>('a' + total % 26));
        // The folder's name fills up what the base and one backslash leave: for a base of 40
        // characters and a total of 255 it has 214. Its letter depends on the total, so the three
        // names differ.
        std::filesystem::create_directory(deep);
        std::filesystem::current_path(deep);
        reset_diag();
        char cwd[260];
        ASSERT_EQ(get_cwd(cwd), 0);
        ASSERT_EQ(std::strlen(cwd), total);
        char dir[257];
        char out[260];
        if (total < 256) {
            EXPECT_EQ(drive_curdir(0, dir), 0);
            EXPECT_EQ(std::string(dir), std::string(cwd + 2));
            EXPECT_EQ(drive_cwd(0, out), 0);
            // 255 characters, the added backslash and the terminator take 257 bytes, within the
            // 260 of out.
            EXPECT_EQ(std::string(out), std::string(cwd) + "\\");
        } else {
            EXPECT_EQ(drive_curdir(0, dir), -1);
            EXPECT_EQ(drive_cwd(0, out), -1);
            // The first record comes from the direct drive_curdir call, the other two from
            // drive_cwd.
            EXPECT_EQ(recorded_errors(), (error_list{{"A0004:0131", 1}, {"A0004:0131", 1}, {"A0004:0132", 1}}));
        }
        // Step out again, since the next folder is made beside this one and Windows does not
        // remove a current directory.
        std::filesystem::current_path(dir_.path());
    }
}

// With the test drives A, D and E.

TEST_F(DriveDir, CountIsTheNumberOfDrivesPresent) {
    BRODIX_REQUIRE_TEST_DRIVES();
    EXPECT_EQ(drive_count(), 3);
    EXPECT_EQ(testing::last_tag(), "A0003:0037");
    // The platform layer counts drives from 0, so A is 0 there and 1 in these functions.
    EXPECT_EQ(platform::current_drive(), 0);
    EXPECT_EQ(cwd_text(), "A:\\");
}

TEST_F(DriveDir, EveryPresentDriveIsAcceptedWhateverTheGapsBeforeIt) {
    BRODIX_REQUIRE_TEST_DRIVES();
    std::filesystem::create_directories(dir_ / "e" / "sub");
    char path[260] = "E:\\sub\\";
    ASSERT_EQ(chdrive_dir(5, path), 0);  // E is drive 5 with only three drives present
    EXPECT_STREQ(path, "\\sub\\");       // a rooted directory keeps its trailing backslash
    EXPECT_EQ(cwd_text(), "E:\\sub");
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "e" / "sub");
    // 2 and 3 fall in the gap between A and D, and 26 lies behind the last drive. All three are
    // valid numbers, so the refusal comes from the missing drive.
    for (int absent : {2, 3, 26}) {
        reset_diag();
        char p[260] = "\\";
        EXPECT_EQ(chdrive_dir(absent, p), -1);
        EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0044", 1}}));
    }
    EXPECT_EQ(cwd_text(), "E:\\sub");
}

// Moves on D, E and A must not disturb one another. Forward slashes, host paths and lower-case
// letters all lead to the same drive form.
TEST_F(DriveDir, EachDriveRemembersItsDirectory) {
    BRODIX_REQUIRE_TEST_DRIVES();
    std::filesystem::create_directories(dir_ / "d" / "one" / "two");
    std::filesystem::create_directories(dir_ / "e" / "x");
    ASSERT_EQ(chdir_path("D:/one/two"), 0);
    ASSERT_EQ(chdir_path((dir_ / "e" / "x").string().c_str()), 0);  // a host path lies on its drive
    ASSERT_EQ(chdir_path("a:\\"), 0);
    char dir[257];
    ASSERT_EQ(drive_curdir(4, dir), 0);
    EXPECT_STREQ(dir, "\\one\\two");
    ASSERT_EQ(drive_curdir(5, dir), 0);
    EXPECT_STREQ(dir, "\\x");
    char out[260];
    ASSERT_EQ(drive_cwd(4, out), 0);
    EXPECT_STREQ(out, "D:\\one\\two\\");
    // A drive-relative path resolves against the drive's directory, and entering the drive returns there.
    EXPECT_EQ(drive_of_path("D:three"), 4);
    ASSERT_EQ(chdir_path("D:"), 0);
    EXPECT_EQ(cwd_text(), "D:\\one\\two");
    // Two dots resolve against the directory that D had remembered, from "D:\one\two" to "D:\one".
    ASSERT_EQ(chdir_path(".."), 0);
    EXPECT_EQ(cwd_text(), "D:\\one");
    ASSERT_EQ(drive_curdir(1, dir), 0);
    EXPECT_STREQ(dir, "\\");
    EXPECT_TRUE(recorded_errors().empty());
}

TEST_F(DriveDir, SetDriveDirOnAnotherDriveLeavesTheWorkingDirectory) {
    BRODIX_REQUIRE_TEST_DRIVES();
    std::filesystem::create_directories(dir_ / "a" / "work");
    std::filesystem::create_directories(dir_ / "d" / "there");
    ASSERT_EQ(chdir_path("A:\\work"), 0);
    // Changes what D remembers while A stays current, in drive form and in the host's own view.
    ASSERT_EQ(set_drive_dir("D:\\there"), 0);
    EXPECT_EQ(cwd_text(), "A:\\work");
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "a" / "work");
    char dir[257];
    ASSERT_EQ(drive_curdir(4, dir), 0);
    EXPECT_STREQ(dir, "\\there");
    EXPECT_TRUE(recorded_errors().empty());
}

TEST_F(DriveDir, AbsentDriveHasNoDirectory) {
    BRODIX_REQUIRE_TEST_DRIVES();
    char out[260];
    EXPECT_EQ(drive_cwd(3, out), -1);
    // A missing drive gives the same two records as a number out of range.
    EXPECT_EQ(recorded_errors(), (error_list{{"A0004:0131", 1}, {"A0004:0132", 1}}));
}

TEST_F(DriveDir, WorkingDirectoryOnNoDriveCannotBeRead) {
    BRODIX_REQUIRE_TEST_DRIVES();
    std::filesystem::current_path(dir_.path());  // above every drive root
    char buf[260];
    EXPECT_EQ(get_cwd(buf), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0047", 1}}));
    EXPECT_EQ(drive_count(), 0);
    reset_diag();
    EXPECT_EQ(set_drive_dir("D:\\"), -1);
    // set_drive_dir reads the working directory first and stops at point 1 when that fails, before
    // it tries D at all; a failed move would be point 2.
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0047", 1}, {"A0004:0130", 1}}));
}

}  // namespace
}  // namespace brodix1d

namespace brodix1d {
namespace {

// The look that the temporary names take: for every path, the same result and the same recorded errors as the
// move itself, and the directory that the move makes current, without moving anything.
TEST_F(DriveDir, ProbeAnswersAsTheMoveWouldWithoutMoving) {
    std::filesystem::create_directories(dir_ / "sub" / "deeper");
    const std::string file = (dir_ / "sub" / "file.txt").string();
    std::ofstream(file) << "x";
    std::filesystem::current_path(dir_.path());
    const std::string here = cwd_text();
    const std::string long_path = "C:\\" + std::string(300, 'x');
    const std::string sub = (dir_ / "sub").string();
    // A mix of paths that can be entered and paths that fail. The last one starts with the
    // character after 'Z', which would be drive 27, one past the range.
    const std::string paths[] = {
        sub, "sub\\deeper\\", "sub\\..", (dir_ / "missing").string(), file, "\\", "\\\\server\\share\\dir",
        "",  long_path,       "[:\\x"};
    for (const std::string &p : paths) {
        SCOPED_TRACE(p);
        reset_diag();
        char entered[260] = "untouched";
        const std::int32_t probed = probe_chdir_path(p.c_str(), entered);
        // Copied out before the reset, because the move records into the same context.
        const error_list probe_errors = recorded_errors();
        EXPECT_EQ(cwd_text(), here) << "the probe moved";
        reset_diag();
        const std::int32_t moved = chdir_path(p.c_str());
        EXPECT_EQ(probed, moved);
        EXPECT_EQ(probe_errors, recorded_errors());
        // The entered directory is compared only after a successful move; a failed probe promises
        // nothing about the buffer.
        if (moved == 0) {
            EXPECT_EQ(std::string(entered), cwd_text());
        }
        // Back to the start after each path, since the relative ones resolve from there and the
        // next probe is compared with it.
        std::filesystem::current_path(dir_.path());
    }
    char entered[260];
    reset_diag();
    // A null path stays in place, so the probe returns 0 and names the present directory.
    EXPECT_EQ(probe_chdir_path(nullptr, entered), 0);
    EXPECT_EQ(std::string(entered), here);
    EXPECT_TRUE(recorded_errors().empty());
}

}  // namespace
}  // namespace brodix1d
