// A GoogleTest program whose one test skips as a test without the sample files does, for
// CIRun.cmake to run in and out of a CI run.
#include <gtest/gtest.h>

TEST(SamplesInCI, SkipsAsWithoutSamples) {
    GTEST_SKIP() << "samples absent";
}
