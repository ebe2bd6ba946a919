// The handshake and the command table, as a host meets them through `lib`.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "host_module.h"
#include "temp_dir.h"

namespace brodix1d::host_test {
namespace {

using Handshake = host_module;

// Both members are signed 32-bit, like the request's own fields, so the tables below can hold
// negative groups and commands such as (-1, 1) and (0, -1).
struct pair_case {
    std::int32_t group;
    std::int32_t command;
};

// Calls (group, command) with an argument area full of a marker byte and checks that the module refused it
// without reading or writing anything: the result is -1, the area and the request's own arg field are unchanged.
void expect_refused_untouched(lib_function lib, pair_case c) {
    // The callers run this in loops, so the trace is what tells which pair a failed check belongs
    // to.
    SCOPED_TRACE(::testing::Message() << "(" << c.group << ", " << c.command << ")");
    // The area is 64 bytes longer than the longest path, so a path command that ran in spite of
    // the refusal would write over markers here and not past the array.
    std::array<unsigned char, BRODIX1D_LIB_PATH_MAX + 64> area;
    area.fill(0xA5);
    lib_request req{c.group, c.command, area.data()};
    EXPECT_EQ(lib(&req), -1);
    EXPECT_EQ(req.group, c.group);
    EXPECT_EQ(req.command, c.command);
    // A successful (0, 17) answers by replacing this field, so an unchanged pointer shows that no
    // address was given out along with the -1.
    EXPECT_EQ(req.arg, static_cast<void *>(area.data()));
    EXPECT_TRUE(std::all_of(area.begin(), area.end(), [](unsigned char b) { return b == 0xA5; }));
}

// These pairs exist in the table, so before the handshake their refusal comes from the closed
// module and not from a failed lookup.
constexpr pair_case gated_before_handshake[] = {
    {0, BRODIX1D_LIB_CMD_MODULE_PATH}, {0, BRODIX1D_LIB_CMD_INFO},     {0, BRODIX1D_LIB_CMD_CIPHER},
    {4, BRODIX1D_LIB_CMD_FILE_CRC},    {4, BRODIX1D_LIB_CMD_TEMPNAME}, {4, BRODIX1D_LIB_CMD_TEMPNAME_ENV},
};

// Some of these sit right beside real commands, such as (0, 3) after (0, 2) and (4, 126) after (4,
// 125); others have a group or command that is negative or far out of range. They must be refused
// in both states of the module.
constexpr pair_case outside_the_table[] = {
    {0, 0}, {0, 3}, {0, 0x8001}, {1, 10}, {2, 168}, {3, 37}, {4, 126}, {5, 1}, {-1, 1}, {0, -1},
};

// The fixture loads the module but makes no handshake, so it is still closed here.
TEST_F(Handshake, EveryCommandButTheHandshakeIsRefusedBeforeIt) {
    for (pair_case c : gated_before_handshake) expect_refused_untouched(module.function(), c);
    for (pair_case c : outside_the_table) expect_refused_untouched(module.function(), c);
}

TEST_F(Handshake, AWrongHandleIsRefusedAndLeavesTheModuleClosed) {
    // Besides 0 and 1, two near misses are derived from the real handle: one byte further on, and
    // the same value with only bit 16 flipped, which a comparison of the low 16 bits alone would
    // accept.
    for (std::uintptr_t wrong :
         {std::uintptr_t{0}, std::uintptr_t{1}, reinterpret_cast<std::uintptr_t>(module.handle()) + 1,
          reinterpret_cast<std::uintptr_t>(module.handle()) ^ 0x10000}) {
        // The command takes the address of a variable that holds the handle, not the handle
        // itself, which is why the value can be checked for changes after the call.
        lib_module_handle value = reinterpret_cast<lib_module_handle>(wrong);
        EXPECT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &value), -1);
        EXPECT_EQ(value, reinterpret_cast<lib_module_handle>(wrong)) << "the handshake value is only read";
    }
    expect_refused_untouched(module.function(), {0, BRODIX1D_LIB_CMD_MODULE_PATH});
    expect_refused_untouched(module.function(), {0, BRODIX1D_LIB_CMD_INFO});
}

TEST_F(Handshake, TheHandleFromLoadingOpensTheModuleForGood) {
    lib_module_handle right = module.handle();
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &right), 0);
    EXPECT_NE(module.info(), nullptr);

    // A wrong value later is refused but does not close the module again; the right one is accepted again.
    lib_module_handle wrong = reinterpret_cast<lib_module_handle>(reinterpret_cast<std::uintptr_t>(right) + 8);
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &wrong), -1);
    EXPECT_NE(module.info(), nullptr);
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &right), 0);
    EXPECT_NE(module.info(), nullptr);
}

TEST_F(Handshake, PairsOutsideTheTableAreStillRefusedAfterIt) {
    // With the module open, a refusal can only be due to the pair itself, so a failed handshake
    // has to end the test here.
    ASSERT_TRUE(module.handshake());
    for (pair_case c : outside_the_table) expect_refused_untouched(module.function(), c);
}

TEST_F(Handshake, ReloadingStartsClosedAgain) {
    ASSERT_TRUE(module.handshake());
    module.unload();
    ASSERT_TRUE(module.load(loader::default_module_path())) << module.error();
    // The function pointer is fetched again because the one from before the unload belongs to an
    // image that is gone.
    expect_refused_untouched(module.function(), {0, BRODIX1D_LIB_CMD_INFO});
}

using InformationBlockAddress = host_module;

TEST_F(InformationBlockAddress, ReplacesTheArgFieldWithTheSameAddressEachTime) {
    ASSERT_TRUE(module.handshake());
    unsigned char marker = 0x5C;
    lib_request first{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, &marker};
    ASSERT_EQ(module.function()(&first), 0);
    EXPECT_EQ(marker, 0x5C) << "the old arg is not written through";
    ASSERT_NE(first.arg, nullptr);
    EXPECT_NE(first.arg, static_cast<void *>(&marker));
    // The second request starts from a null arg and the first from a valid one, so equal answers
    // show that the incoming value plays no part.
    lib_request second{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, nullptr};
    ASSERT_EQ(module.function()(&second), 0);
    EXPECT_EQ(second.arg, first.arg);
    EXPECT_EQ(first.group, 0);
    EXPECT_EQ(first.command, BRODIX1D_LIB_CMD_INFO);
}

using ModulePath = host_module;

TEST_F(ModulePath, NamesTheLoadedModuleFileInFull) {
    ASSERT_TRUE(module.handshake());
    // The 16 bytes beyond the path limit are a guard zone: the terminator must lie within the
    // first 260 bytes and the rest must keep the 0x7F fill.
    std::array<char, BRODIX1D_LIB_PATH_MAX + 16> buf;
    buf.fill('\x7F');
    ASSERT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_MODULE_PATH, buf.data()), 0);
    const auto nul = std::find(buf.begin(), buf.begin() + BRODIX1D_LIB_PATH_MAX, '\0');
    ASSERT_NE(nul, buf.begin() + BRODIX1D_LIB_PATH_MAX) << "the name is NUL-terminated within 260 bytes";
    EXPECT_TRUE(std::all_of(buf.begin() + BRODIX1D_LIB_PATH_MAX, buf.end(), [](char c) { return c == '\x7F'; }));

    const std::filesystem::path reported(std::string(buf.data()));
    EXPECT_TRUE(reported.is_absolute()) << reported;
    EXPECT_EQ(reported.filename().string(), loader::module_file_name());
    std::error_code ec;
    // This compares the files and not the spelling of their names, so a link or another form of
    // the same path still passes. With ec given, a failed lookup returns false and does not throw.
    EXPECT_TRUE(std::filesystem::equivalent(reported, loader::default_module_path(), ec)) << reported;
    EXPECT_FALSE(ec) << ec.message();
}

// Puts the process's current directory back when the test ends.
class cwd_guard {
public:
    cwd_guard() : saved_(std::filesystem::current_path()) {}
    cwd_guard(const cwd_guard &) = delete;
    cwd_guard &operator=(const cwd_guard &) = delete;
    // Running in the destructor, this also takes effect when an ASSERT leaves the test early.
    ~cwd_guard() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

// A host that loaded the module by a relative path and then changed directory still gets the module's file.
TEST_F(ModulePath, StaysTheFullNameAfterTheHostChangesDirectory) {
    const std::filesystem::path module_path = loader::default_module_path();
    testing::temp_dir elsewhere;
    // Declared after elsewhere and so destroyed before it: the process has left that folder by the
    // time the folder's object goes away.
    cwd_guard guard;
    // The fixture's copy has to go first, since a loader may answer a second load of the same file
    // with the image it already holds, under its earlier name.
    module.unload();
    std::filesystem::current_path(module_path.parent_path());
    // The leading "./" matters on POSIX systems, where a name without a slash is looked up in the
    // library search path and not in the current directory.
    ASSERT_TRUE(module.load((std::filesystem::path(".") / loader::module_file_name()).string())) << module.error();
    // The change comes before the handshake and the query, so a relative name resolved as late as
    // that would point into the wrong folder.
    std::filesystem::current_path(elsewhere.path());
    ASSERT_TRUE(module.handshake());

    char buf[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_MODULE_PATH, buf), 0);
    const std::filesystem::path reported(std::string{buf});
    EXPECT_TRUE(reported.is_absolute()) << reported;
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::equivalent(reported, module_path, ec)) << reported;
}

// A module installed below a long path: its name does not fit the 260 bytes, and (0, 2) says so rather than
// hand out a name cut short.
TEST_F(ModulePath, FailsWithAnEmptyNameWhenTheNameDoesNotFit) {
    testing::temp_dir dir;
    std::filesystem::path folder = dir.path();
    // Each level adds 61 characters with its separator, while a single name stays within the usual
    // limit of 255. From a 20-character start, five levels give 325, still under 330, so a sixth
    // is added and the folder ends at 386.
    const std::string part(60, 'd');
    while (folder.string().size() < 330) folder /= part;
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / loader::module_file_name();
    std::filesystem::copy_file(loader::default_module_path(), copy);
    ASSERT_GT(copy.string().size(), std::size_t{340});
    module.unload();
    if (!module.load(copy.string())) {
#if defined(_WIN32)
        GTEST_SKIP() << "this system loads no module from a path of " << copy.string().size() << " characters";
#else
        FAIL() << module.error();
#endif
    }
    ASSERT_TRUE(module.handshake());
    lib_info *info = module.info();
    ASSERT_NE(info, nullptr);
    // The context is reached through the module's information block, so it is read before the
    // unload at the end. Neither its error count nor its enable flag is set here: the test relies
    // on their state right after loading.
    diag_context *ctx = info->ctx_current;

    std::array<char, BRODIX1D_LIB_PATH_MAX> buf;
    buf.fill('\x7F');
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_MODULE_PATH, buf.data()), -1);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_TRUE(std::all_of(buf.begin() + 1, buf.end(), [](char c) { return c == '\x7F'; }))
        << "nothing but the empty text is written";
    ASSERT_EQ(ctx->err_count, 1);
    // The tag carries the group and command of the failed call, here (0, 2), just as (4, 125) is
    // recorded as A0004:0125.
    EXPECT_EQ(tag_text(reinterpret_cast<const unsigned char *>(ctx->err_tag[0])), "A0000:0002");
    EXPECT_EQ(static_cast<int>(ctx->err_point[0]), 2);  // packed: copied, not bound
    // TearDown would come too late: dir is destroyed when the test body ends, and Windows does not
    // delete a module file that is still loaded.
    module.unload();
}

}  // namespace
}  // namespace brodix1d::host_test
