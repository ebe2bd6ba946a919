// Tracing and error recording as a host drives them: it switches them in the current context and reads the tag
// and the error list after a service failed.  The failing service is the file checksum of a missing file.
#include <gtest/gtest.h>

#include "host_module.h"
#include "temp_dir.h"

namespace brodix1d::host_test {
namespace {

class Recording : public host_module {
protected:
    void SetUp() override {
        host_module::SetUp();
        info = open_and_get_info();
        ASSERT_NE(info, nullptr);
        current = context(info, 0);
        missing = (dir / "missing.bin").string();
    }

    std::int32_t checksum(const std::string &path) {
        std::int32_t crc = 0x55AA55AA;
        file_crc_args args{path.c_str(), 0, &crc};
        return call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &args);
    }

    // The checksum service answers an existing file with 0 once it is built; until then it refuses every request.
    bool checksum_service_built() { return checksum(dir.write("present.bin", "abc").string()) == 0; }

    std::int32_t fail_once() { return checksum(missing); }

    static void expect_slot(const unsigned char *ctx, int slot, const char *tag, std::int32_t point) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        EXPECT_EQ(tag_text(ctx + ctx_err_tag + tag_size * slot), tag);
        EXPECT_EQ(read32(ctx + ctx_err_point + 4 * slot), point);
        EXPECT_EQ(ctx[ctx_err_used + slot], 1);
    }

    testing::temp_dir dir;
    unsigned char *info = nullptr;
    unsigned char *current = nullptr;
    std::string missing;
};

#define REQUIRE_CHECKSUM_SERVICE()                                                                   \
    do {                                                                                             \
        if (!checksum_service_built()) GTEST_SKIP() << "the file checksum service is not built yet"; \
    } while (0)

TEST_F(Recording, WithTracingOffTheTagStaysEmpty) {
    EXPECT_EQ(fail_once(), -1);
    EXPECT_EQ(tag_text(current + ctx_tag), "");
}

TEST_F(Recording, TracingOnLeavesTheTagAndTheErrorOfTheFailingService) {
    REQUIRE_CHECKSUM_SERVICE();
    current[ctx_trace_enable] = 1;
    EXPECT_EQ(fail_once(), -1);
    EXPECT_EQ(tag_text(current + ctx_tag), "A0004:0125");
    EXPECT_EQ(static_cast<std::int8_t>(current[ctx_err_count]), 1);
    expect_slot(current, 0, "A0004:0125", 1);
    EXPECT_EQ(current[ctx_err_used + 1], 0);
    EXPECT_EQ(current[ctx_err_enable], 1);
}

TEST_F(Recording, ErrorsAreRecordedWithTracingOffButNotWithRecordingOff) {
    REQUIRE_CHECKSUM_SERVICE();
    EXPECT_EQ(fail_once(), -1);
    EXPECT_EQ(tag_text(current + ctx_tag), "");
    expect_slot(current, 0, "A0004:0125", 1);

    // Any value but 1 switches recording off.
    for (const unsigned char off : std::initializer_list<unsigned char>{0x00, 0x02, 0xFF}) {
        current[ctx_err_enable] = off;
        const std::vector<unsigned char> before = snapshot(info);
        EXPECT_EQ(fail_once(), -1);
        EXPECT_EQ(snapshot(info), before) << "err_enable " << int{off};
    }
}

TEST_F(Recording, TheFifthErrorFreezesTheListUntilTheHostResetsIt) {
    REQUIRE_CHECKSUM_SERVICE();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fail_once(), -1);
    EXPECT_EQ(static_cast<std::int8_t>(current[ctx_err_count]), 5);
    EXPECT_EQ(current[ctx_err_enable], 0);
    for (int slot = 0; slot < 5; ++slot) expect_slot(current, slot, "A0004:0125", 1);

    const std::vector<unsigned char> frozen = snapshot(info);
    EXPECT_EQ(fail_once(), -1) << "the service still reports its failure";
    EXPECT_EQ(snapshot(info), frozen) << "the sixth error leaves no trace";

    // The host empties the list and switches recording on again: the next error goes into slot 0.
    current[ctx_err_count] = 0;
    current[ctx_err_used] = 0;
    current[ctx_err_enable] = 1;
    EXPECT_EQ(fail_once(), -1);
    EXPECT_EQ(static_cast<std::int8_t>(current[ctx_err_count]), 1);
    expect_slot(current, 0, "A0004:0125", 1);
}

// A host that switches recording on again without putting the count back into 0..4: nothing is written outside
// the five slots (the switch may go off, as after a fifth error), and nothing else in the contexts changes.
TEST_F(Recording, ACountLeftOutOfRangeWritesNothingOutsideTheSlots) {
    const bool built = checksum_service_built();
    for (int count : {5, 6, 127, -1, -128}) {
        SCOPED_TRACE(::testing::Message() << "err_count " << count);
        current[ctx_err_count] = static_cast<unsigned char>(static_cast<std::int8_t>(count));
        current[ctx_err_enable] = 1;
        std::vector<unsigned char> before = snapshot(info);
        EXPECT_EQ(fail_once(), -1);
        std::vector<unsigned char> after = snapshot(info);
        before[ctx_err_enable] = after[ctx_err_enable] = 0;
        EXPECT_EQ(after, before);
    }
    if (!built) GTEST_SKIP() << "the file checksum service is not built yet: nothing was recorded in any case";
}

TEST_F(Recording, TheHostRedirectsTagsAndErrorsThroughCtxCurrent) {
    REQUIRE_CHECKSUM_SERVICE();
    unsigned char *third = context(info, 2);
    write_pointer(info + info_ctx_current, third);
    third[ctx_trace_enable] = 1;
    third[ctx_err_enable] = 1;
    current[ctx_trace_enable] = 1;
    const std::vector<unsigned char> first_before(current, current + ctx_size);

    EXPECT_EQ(fail_once(), -1);
    EXPECT_EQ(tag_text(third + ctx_tag), "A0004:0125");
    expect_slot(third, 0, "A0004:0125", 1);
    EXPECT_EQ(std::vector<unsigned char>(current, current + ctx_size), first_before);

    // Pointing back at the first context sends the next error there.
    write_pointer(info + info_ctx_current, current);
    EXPECT_EQ(fail_once(), -1);
    expect_slot(current, 0, "A0004:0125", 1);
    EXPECT_EQ(static_cast<std::int8_t>(third[ctx_err_count]), 1);
}

}  // namespace
}  // namespace brodix1d::host_test
