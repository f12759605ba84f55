/*
 * Lets a test rerun itself in a second process: RunChildHalf starts this executable filtered to
 * one test and passes its name in TOVI_CHILD_HALF, which IsChildHalf compares with the running
 * test.
 */
#include "tests/support/ChildHalf.h"

#include <chrono>
#include <cstdlib>

#include "tests/support/SpawnLogged.h"

namespace tovi::test {

namespace {

constexpr const char* kVariable = "TOVI_CHILD_HALF";
constexpr auto kRunLimit = std::chrono::seconds(300);

} // namespace

bool IsChildHalf()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* wanted = std::getenv(kVariable);
    return test && wanted && std::string(test->test_suite_name()) + "." + test->name() == wanted;
}

bool RunChildHalf(const std::string& name, const std::vector<std::string>& extraEnv, std::string& output)
{
    std::vector<std::string> env(extraEnv);
    env.push_back(std::string(kVariable) + "=" + name);
    const int code
        = RunLogged("/proc/self/exe", {"/proc/self/exe", "--gtest_filter=" + name}, env, output, kRunLimit);
    // A filter that matches nothing, or a skipped test, can also exit with 0, so the summary must
    // show one pass.
    return code == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
}

} // namespace tovi::test
