#include "platform/win31.h"

#include <gtest/gtest.h>

namespace {

void FailingCheck() { CHECK_AT(1 + 1 == 3, "this != 0", "MYSPRITE", 48); }

TEST(DiagnosticDeathTest, ReportsInTwoBoxesAndExitsWithThree)
{
    ASSERT_EXIT(FailingCheck(), ::testing::ExitedWithCode(3),
                "dovrelin_tests: Assertion failed: this != 0, file MYSPRITE, line 48\n"
                "dovrelin_tests: Program Aborted\n");
}

TEST(Diagnostic, PassingCheckDoesNothing) { CHECK_AT(2 + 2 == 4, "2 + 2 == 4", "DOVRELIN", 1); }

} // namespace
