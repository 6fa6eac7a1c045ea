// The ledger of the composition root: which installer filled which slot, and the slots filled
// twice.
#include "system/slot_ledger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct FakeTable {
  int (*first)();
  int (*second)();
  int (*third)();
};
FakeTable g_table;
int g_other_array[2];  // not a table of pointers: only the fake table is watched below

int One() { return 1; }
int Two() { return 2; }

void FillFirst() { g_table.first = One; }
void FillSecond() { g_table.second = One; }
void FillFirstAgain() { g_table.first = Two; }
void FillFirstWithTheSame() { g_table.first = One; }
void FillNothing() {}
void FillSecondAndThird() {
  g_table.second = Two;
  g_table.third = Two;
}

using Install = void (*)();
struct Case {
  const char* name;
  std::vector<std::pair<const char*, Install>> installers;
  std::string report;  // the expected conflicts
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SlotLedgerTest : public ::testing::TestWithParam<Case> {};

TEST_P(SlotLedgerTest, ReportsEverySlotFilledByASecondInstaller) {
  g_table = {};
  g_other_array[0] = 0;
  const ServiceTable tables[] = {ServiceTableOf("Fake", g_table)};
  SlotLedger ledger(tables);
  for (const auto& [name, install] : GetParam().installers) ledger.Run(name, install);
  EXPECT_EQ(ledger.Report(), GetParam().report);
  EXPECT_EQ(ledger.conflicts().size(),
            static_cast<size_t>(std::count(GetParam().report.begin(), GetParam().report.end(),
                                           '\n')));
}

INSTANTIATE_TEST_SUITE_P(
    Installers, SlotLedgerTest,
    ::testing::Values(
        Case{"separate_slots", {{"A", FillFirst}, {"B", FillSecond}}, ""},
        Case{"one_slot_twice", {{"A", FillFirst}, {"B", FillFirstAgain}},
             "Fake slot 0: A, then B\n"},
        // The same function again changes nothing: no second owner shows.
        Case{"the_same_value_again", {{"A", FillFirst}, {"B", FillFirstWithTheSame}}, ""},
        Case{"an_installer_filling_nothing", {{"A", FillNothing}, {"B", FillFirst}}, ""},
        // Every later installer that changes a slot is named against the one that owns it.
        Case{"three_installers",
             {{"A", FillFirst}, {"B", FillSecond}, {"C", FillFirstAgain}, {"D", FillSecondAndThird}},
             "Fake slot 0: A, then C\nFake slot 1: B, then D\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
