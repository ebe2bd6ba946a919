/*
 * Calls the module's entry point directly, as a loader would, and checks what each reason does to
 * the module state and the diagnostic contexts. Process attach changes a few fields, while the
 * other reasons must leave everything alone. Both kinds of state are global, so the fixture saves
 * them before each test and restores them afterwards.
 */
#include "host/module_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diag/diag.h"
#include "host/module_state.h"

namespace brodix1d::host {
namespace {

// Runs the entry point against the module state and contexts of this program, and puts both back afterwards.
class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override {
        saved_state = g_module;
        // The buffer was sized for all contexts when the fixture was built, so its size bounds
        // both this copy and the one back.
        std::memcpy(saved.data(), diag::contexts(), saved.size());
    }
    void TearDown() override {
        g_module = saved_state;
        std::memcpy(static_cast<void *>(diag::contexts()), saved.data(), saved.size());
    }

    // Comparing raw bytes also catches a change to a field that no test names.
    static std::vector<unsigned char> bytes() {
        const auto *p = reinterpret_cast<const unsigned char *>(diag::contexts());
        return std::vector<unsigned char>(p, p + sizeof(diag_context) * diag::context_count);
    }

    module_state saved_state{};
    std::vector<unsigned char> saved = std::vector<unsigned char>(sizeof(diag_context) * diag::context_count);
};

TEST_F(EntryPoint, ProcessAttachSwitchesRecordingOnStoresTheHandleAndLeavesTheModuleClosed) {
    // Each field starts with a value that tells a write from none: 0xAB must become 0, err_enable
    // must go from 0 to 1 and open from 1 to 0, while 7 and 3 must survive.
    diag_context &c = *diag::current_context();
    std::memset(c.unused_232, 0xAB, sizeof c.unused_232);
    c.err_enable = 0;
    c.trace_enable = 7;
    c.err_count = 3;
    g_module.open = 1;
    int handle_target = 0;
    EXPECT_EQ(dll_entry(&handle_target, reason_process_attach), 1);
    EXPECT_EQ(lib_instance(), static_cast<platform::module_handle>(&handle_target));
    EXPECT_EQ(lib_open(), 0);
    for (std::uint8_t b : c.unused_232) EXPECT_EQ(b, 0);
    EXPECT_EQ(c.err_enable, 1);
    EXPECT_EQ(c.trace_enable, 7) << "tracing stays as the host set it";
    EXPECT_EQ(c.err_count, 3);
}

TEST_F(EntryPoint, OtherReasonsChangeNothing) {
    int handle_target = 0;
    g_module.instance = &handle_target;
    g_module.open = 1;
    diag::current_context()->err_enable = 0;
    // Taken after the set-up writes above, so only what the entry point does can make a
    // difference.
    const auto before = bytes();
    for (int reason : {reason_process_detach, reason_thread_attach, reason_thread_detach}) {
        // The null handle would replace the stored one if these reasons stored it too.
        EXPECT_EQ(dll_entry(nullptr, reason), 1) << reason;
        EXPECT_EQ(lib_instance(), static_cast<platform::module_handle>(&handle_target)) << reason;
        EXPECT_EQ(lib_open(), 1) << reason;
        EXPECT_EQ(bytes(), before) << reason;
    }
}

}  // namespace
}  // namespace brodix1d::host
