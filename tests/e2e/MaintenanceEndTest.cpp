// The way in for maintenance at the till: Alt+Shift+F12 on the main menu asks whether to end the
// till; "Abbrechen" keeps it, "Beenden" ends it without an export and without a power-off (the
// kiosk unit then leaves it ended). Other combinations of F12, and the key on other pages, ask
// nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Window.h"
#include "tests/support/WholeTill.h"
#include "ui/MainView.h"
#include "ui/Theme.h"

namespace {

using namespace std::chrono_literals;
using kit::HeadlessDisplay;

struct KeyCase {
  const char* name;
  uint32 modifiers;
};

class MaintenanceEndTest : public ::testing::Test {
protected:
  kit::HeadlessDisplayScope display{1024, 768};
  WholeTillDirectory dir{{StoredProduct{1, "Apfel", "4001", 2.5f, 10}}};

  static void PressF12(WholeTill& till, uint32 modifiers)
  {
    HeadlessDisplay::FunctionKey(12, modifiers);
    till.Idle();
  }
  static void ToMainMenu(WholeTill& till)
  {
    till.Press(B_ESCAPE);
    ASSERT_EQ(till.Page(), STACK_MAIN_VIEW);
  }
  bool Exported() const
  {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().extension() == ".cvs")
        return true;
    return false;
  }
};

constexpr uint32 kAltShift = B_SHIFT_KEY | B_LEFT_SHIFT_KEY | B_COMMAND_KEY | B_LEFT_COMMAND_KEY;

TEST_F(MaintenanceEndTest, OnlyAltShiftF12OnTheMainMenuAsks)
{
  WholeTill till(dir.Path());
  const KeyCase others[] = {
    {"F12", 0},
    {"Shift+F12", B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
    {"Alt+F12", B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
    {"Ctrl+Alt+Shift+F12", kAltShift | B_CONTROL_KEY | B_RIGHT_CONTROL_KEY},
  };
  ToMainMenu(till);
  for (const KeyCase& key : others) {
    PressF12(till, key.modifiers);
    EXPECT_TRUE(till.OtherWindows().empty()) << key.name << " asked something";
  }
  // On the sales screen the combination is nobody's.
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);  // "Verkauf"
  ASSERT_EQ(till.Page(), STACK_SELL_VIEW);
  PressF12(till, kAltShift);
  EXPECT_TRUE(till.OtherWindows().empty()) << "the sales screen asked";
  EXPECT_FALSE(till.Ended());
}

TEST_F(MaintenanceEndTest, AsksAndEndsOnlyWhenConfirmed)
{
  testing::internal::CaptureStdout();
  WholeTill till(dir.Path());
  ToMainMenu(till);

  PressF12(till, kAltShift);
  ASSERT_EQ(till.OtherWindows().size(), 1u);
  EXPECT_STREQ(till.OtherWindows()[0]->Title(), "Wartung");
  // Asked once however often the keys come.
  PressF12(till, kAltShift);
  EXPECT_EQ(till.OtherWindows().size(), 1u);
  till.Press(B_ESCAPE);  // "Abbrechen"
  EXPECT_TRUE(till.OtherWindows().empty());
  EXPECT_FALSE(till.Ended()) << "Abbrechen ended the till";
  EXPECT_EQ(till.Page(), STACK_MAIN_VIEW);

  PressF12(till, kAltShift);
  ASSERT_EQ(till.OtherWindows().size(), 1u);
  HeadlessDisplay::PressKey(B_ENTER);  // "Beenden", the default button
  ASSERT_TRUE(till.WaitForEnd(20s)) << "the till did not end after \"Beenden\"";
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ended for maintenance\n"), std::string::npos);
  EXPECT_EQ(out.find("shutdown\n"), std::string::npos) << "the till tried to power off";
  EXPECT_FALSE(Exported()) << "ending for maintenance exported";
}

}  // namespace
