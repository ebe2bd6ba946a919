// Two processes that load the module each have their own handshake state and their own contexts.
#include <gtest/gtest.h>

#include <sstream>

#include "child_process.h"
#include "host_module.h"

namespace brodix1d::host_test {
namespace {

using TwoProcesses = host_module;

// Indents the child's report so that it reads as part of the parent's failure message.
std::string indented(const std::string &text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) out += "  child| " + line + "\n";
    return out;
}

TEST_F(TwoProcesses, EachHasItsOwnClosedHandshakeStateAndContexts) {
    unsigned char *info = open_and_get_info();
    ASSERT_NE(info, nullptr);
    unsigned char *current = context(info, 0);
    // Marks that the child must not see: tracing on and a tag in the parent's current context.
    current[ctx_trace_enable] = 1;
    std::memcpy(current + ctx_tag, "PARENT", 7);

    const testing::child_result child =
        testing::run_self({"--gtest_filter=SecondProcess.DISABLED_*", "--gtest_also_run_disabled_tests"});
    EXPECT_EQ(child.exit_code, 0) << indented(child.output);
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << indented(child.output);

    // The child opened its own module and wrote its own mark; the parent's state is as it left it.
    EXPECT_NE(module.info(), nullptr);
    EXPECT_EQ(tag_text(current + ctx_tag), "PARENT");
    EXPECT_EQ(current[ctx_trace_enable], 1);
}

// Runs only in the child started by the test above.
using SecondProcess = host_module;

TEST_F(SecondProcess, DISABLED_FindsTheModuleClosedAndItsContextsFresh) {
    lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, nullptr};
    EXPECT_EQ(module.function()(&req), -1) << "the parent's handshake does not open the child's module";
    unsigned char *info = open_and_get_info();
    ASSERT_NE(info, nullptr);
    unsigned char *current = context(info, 0);
    EXPECT_EQ(tag_text(current + ctx_tag), "");
    EXPECT_EQ(current[ctx_trace_enable], 0);
    EXPECT_EQ(current[ctx_err_enable], 1);
    std::memcpy(current + ctx_tag, "CHILD", 6);
}

}  // namespace
}  // namespace brodix1d::host_test
