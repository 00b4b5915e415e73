// Compiled into every GoogleTest program: in a CI run (CI=true) a test that skips because the
// sample files or the game tables are absent fails instead, so that a run without them cannot
// pass with those tests unrun.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

bool InCI() {
    const char* ci = std::getenv("CI");
    if (!ci) return false;
    const std::string v = ci;
    return v == "true" || v == "TRUE" || v == "True" || v == "1" || v == "yes";
}

bool ForMissingFiles(const std::string& message) {
    return message.find("absent") != std::string::npos &&
           (message.find("sample") != std::string::npos ||
            message.find("game tables") != std::string::npos);
}

class TSamplesInCI : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        if (!InCI() || !info.result()->Skipped()) return;
        const testing::TestResult& result = *info.result();
        for (int i = 0; i < result.total_part_count(); ++i) {
            const testing::TestPartResult& part = result.GetTestPartResult(i);
            if (part.skipped() && ForMissingFiles(part.message())) {
                ADD_FAILURE() << "a CI run needs the files this test reads: " << part.message();
                return;
            }
        }
    }
};

// Before main: gtest_main's InitGoogleTest keeps the listeners appended here.
const bool Registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TSamplesInCI);
    return true;
}();

} // namespace
