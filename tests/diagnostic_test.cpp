#include "platform/win31.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void FailingCheck() { CHECK_AT(1 + 1 == 3, "this != 0", "MYSPRITE", 48); }

TEST(DiagnosticDeathTest, ReportsInTwoBoxesAndExitsWithThree)
{
    ASSERT_EXIT(FailingCheck(), ::testing::ExitedWithCode(3),
                "dovrelin_tests: Assertion failed: this != 0, file MYSPRITE, line 48\n"
                "dovrelin_tests: Program Aborted\n");
}

// A check that holds says nothing, cleans nothing up and lets the program
// go on to the next line.
TEST(Diagnostic, PassingCheckSaysNothingAndGoesOn)
{
    static int cleanups;
    cleanups = 0;
    SetAbortCleanup([] { ++cleanups; });
    ::testing::internal::CaptureStderr();
    int evaluated = 0;
    CHECK_AT(++evaluated == 1, "++evaluated == 1", "DOVRELIN", 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    SetAbortCleanup(nullptr);
    EXPECT_EQ(said, "");
    EXPECT_EQ(cleanups, 0);
    EXPECT_EQ(evaluated, 1) << "the condition is evaluated once";
}

} // namespace
