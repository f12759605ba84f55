#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovi::test {

/// A test whose second half must run in a process of its own (on an X server, or to see how the
/// process ends) starts this test program again for that half. The half is an ordinary test
/// whose body begins with TOVI_CHILD_HALF(); the normal run skips it.
bool IsChildHalf();

/// Runs the test name ("Suite.Test") of this test program as a child half, with extraEnv
/// ("NAME=value") over this process's environment; output gets what it wrote. True when the
/// child ended with 0 after running that one test to a pass.
bool RunChildHalf(const std::string& name, const std::vector<std::string>& extraEnv, std::string& output);

} // namespace tovi::test

#define TOVI_CHILD_HALF()                                                                                    \
    if (!::tovi::test::IsChildHalf())                                                                        \
    GTEST_SKIP() << "the second half of a test: runs in the child that its first half starts"
