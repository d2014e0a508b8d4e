// StartupErrorWindow: the whole screen that says why the till cannot start.

#pragma once

#include "kit/interface/Window.h"

class BStringView;

// The whole screen, when the till cannot start: what failed, the database file and the reason,
// in German, until a key is pressed. Any key (or the scanner's framing key) asks the
// application to quit.
class StartupErrorWindow : public BWindow {
public:
  StartupErrorWindow(const char* databasePath, const char* reason);
  ~StartupErrorWindow() override;

  // The texts on display, top to bottom.
  const char* TitleText() const;
  const char* PathText() const;
  const char* ReasonText() const;
  const char* PromptText() const;

  static constexpr const char* kTitle = "Die Kasse kann nicht starten.";
  static constexpr const char* kPathLabel = "Datenbank: ";
  static constexpr const char* kReasonLabel = "Grund: ";
  static constexpr const char* kPrompt = "Bitte eine Taste drücken.";

private:
  BStringView* title;
  BStringView* path;
  BStringView* reason;
  BStringView* prompt;
};

// Shows the window in an application of its own and returns once a key was pressed. Needs an
// open display and no other application object.
void ShowStartupError(const char* databasePath, const char* reason);
