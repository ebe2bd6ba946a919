#include <gtest/gtest.h>

#include "module_session.h"

namespace {

using brodix1d::loader::module_session;

TEST(Handshake, OpensWithTheLoadHandleOnly) {
    module_session m;
    ASSERT_TRUE(m.load(brodix1d::loader::default_module_path())) << m.error();
    EXPECT_EQ(m.info(), nullptr);
    lib_module_handle wrong = reinterpret_cast<lib_module_handle>(0x1234);
    EXPECT_EQ(m.call(LIB_GROUP_MODULE, LIB_CMD_HANDSHAKE, &wrong), -1);
    EXPECT_TRUE(m.handshake());
    EXPECT_NE(m.info(), nullptr);
}

}  // namespace
