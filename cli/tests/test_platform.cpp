// The processors the program may use, which the tables take for their default number of jobs.
#include "platform_io.hpp"

#include <gtest/gtest.h>

#include <thread>

#ifdef __linux__
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace nerlo::cli::platform {
namespace {

TEST(UsableProcessors, AreAtLeastOneAndNoMoreThanTheMachineHas) {
    const unsigned usable = usableProcessors();
    EXPECT_GE(usable, 1u);
    if (std::thread::hardware_concurrency() != 0) {
        EXPECT_LE(usable, std::thread::hardware_concurrency());
    }
}

#ifdef __linux__
// As taskset or a container's CPU set leaves them: one, then two of the processors this test may use.
TEST(UsableProcessors, FollowTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int count = CPU_COUNT(&original);
    EXPECT_EQ(usableProcessors(), static_cast<unsigned>(count));
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &fewer);
            ++kept;
            ASSERT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
            EXPECT_EQ(usableProcessors(), static_cast<unsigned>(kept));
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}
#elif defined(_WIN32)
// As an affinity mask (start /affinity, a job object) leaves them: one, then two of the processors.
TEST(UsableProcessors, FollowTheAffinityMask) {
    DWORD_PTR original = 0;
    DWORD_PTR system = 0;
    ASSERT_NE(GetProcessAffinityMask(GetCurrentProcess(), &original, &system), 0);
    DWORD_PTR fewer = 0;
    unsigned kept = 0;
    for (DWORD_PTR bit = 1; bit != 0 && kept < 2; bit <<= 1) {
        if ((original & bit) != 0) {
            fewer |= bit;
            ++kept;
            ASSERT_NE(SetProcessAffinityMask(GetCurrentProcess(), fewer), 0);
            EXPECT_EQ(usableProcessors(), kept);
        }
    }
    ASSERT_NE(SetProcessAffinityMask(GetCurrentProcess(), original), 0);
}
#endif

} // namespace
} // namespace nerlo::cli::platform
