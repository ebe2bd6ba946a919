// The replacement of OUT under each outcome that the system documents for its replacement call: OUT ends up
// holding the whole old file or the whole new one, and no file but OUT is left, unless neither could be put
// back (then both are kept and named).  The call is replaced by one that leaves the files as the system
// documents for the error and reports it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "errors.h"
#include "files/replace_win32.h"
#include "temp_dir.h"

namespace brodix {
namespace {

namespace fs = std::filesystem;
using brodix1d::testing::read_file;
using brodix1d::testing::temp_dir;

int fails_leaving_both(const wchar_t *, const wchar_t *, const wchar_t *) {
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);  // 1176 with a backup name: both keep their names
    return 0;
}
int fails_with_old_gone(const wchar_t *replaced, const wchar_t *, const wchar_t *) {
    DeleteFileW(replaced);  // 1176 as without a backup name: the old file is gone, the new one not moved
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    return 0;
}
int fails_with_old_under_backup(const wchar_t *replaced, const wchar_t *, const wchar_t *backup) {
    MoveFileW(replaced, backup);  // 1177: the old file under the backup name, the new one under its own
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return 0;
}
int fails_removing_replaced(const wchar_t *, const wchar_t *, const wchar_t *) {
    SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);  // 1175: both keep their names
    return 0;
}

class Replacement : public ::testing::Test {
protected:
    void SetUp() override {
        write(out, "the old contents");
        write(scratch, "the new contents");
    }
    void TearDown() override { replace_file_call = saved; }

    static void write(const fs::path &p, const std::string &bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    std::size_t entries() const {
        std::size_t n = 0;
        for (const auto &e : fs::directory_iterator(dir.path())) (void)e, ++n;
        return n;
    }
    // Runs the replacement; true when it succeeded, else the message in `message`.
    bool replace(std::string &message, bool &keep_new) {
        try {
            replace_whole(out.wstring(), scratch.wstring(), backup.wstring(), "out.bin", keep_new);
            return true;
        } catch (const failure &e) {
            message = e.what();
            return false;
        }
    }

    temp_dir dir;
    fs::path out = dir / "out.bin";
    fs::path scratch = dir / ".brodix-1-2.tmp";
    fs::path backup = dir / ".brodix-1-2.old";
    replace_call saved = replace_file_call;
};

TEST_F(Replacement, TheSystemsReplacementLeavesTheNewFileAndNoBackup) {
    std::string message;
    bool keep_new = true;
    ASSERT_TRUE(replace(message, keep_new)) << message;
    EXPECT_EQ(read_file(out), "the new contents");
    EXPECT_EQ(entries(), 1u);
}

// Each documented failure: what OUT holds afterwards, and whether the replacement reports a failure.
TEST_F(Replacement, EachDocumentedFailureLeavesOutWhole) {
    struct row {
        const char *what;
        replace_call call;
        const char *out_holds;
        bool succeeds;
    };
    const row rows[] = {
        {"1176, both under their names", fails_leaving_both, "the old contents", false},
        {"1176, the old file gone", fails_with_old_gone, "the new contents", true},
        {"1177, the old file under the backup name", fails_with_old_under_backup, "the old contents", false},
        {"1175", fails_removing_replaced, "the old contents", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        write(out, "the old contents");
        write(scratch, "the new contents");
        replace_file_call = r.call;
        std::string message;
        bool keep_new = true;
        EXPECT_EQ(replace(message, keep_new), r.succeeds) << message;
        EXPECT_FALSE(keep_new);
        EXPECT_EQ(read_file(out), r.out_holds);
        EXPECT_FALSE(fs::exists(backup));
        if (!r.succeeds) {
            EXPECT_NE(message.find("cannot replace out.bin"), std::string::npos) << message;
            // The caller removes its scratch file.
            fs::remove(scratch);
        }
        EXPECT_EQ(entries(), 1u);
    }
}

// When the old file cannot go back to its name (the name taken meanwhile by a folder) nor the new one take it,
// both are kept, and the message says where.
TEST_F(Replacement, FilesThatCannotBePutBackAreKeptAndNamed) {
    replace_file_call = [](const wchar_t *old_name, const wchar_t *, const wchar_t *backup_name) {
        MoveFileW(old_name, backup_name);
        CreateDirectoryW(old_name, nullptr);
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
        return 0;
    };
    std::string message;
    bool keep_new = false;
    ASSERT_FALSE(replace(message, keep_new));
    EXPECT_TRUE(keep_new);
    EXPECT_EQ(read_file(backup), "the old contents");
    EXPECT_EQ(read_file(scratch), "the new contents");
    EXPECT_NE(message.find(fs::path(backup).string()), std::string::npos) << message;
    EXPECT_NE(message.find(fs::path(scratch).string()), std::string::npos) << message;
}

}  // namespace
}  // namespace brodix
