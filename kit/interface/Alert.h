// BAlert: a modal window with a text and up to three buttons.

#pragma once

#include <memory>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"

class BButton;
class BInvoker;
class BTextView;

enum alert_type { B_EMPTY_ALERT = 0, B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT };

enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

// A modal window with a text and up to three buttons, laid out at the bottom right in order;
// the last one is the default button. It is its own window with its own thread, centred on
// the screen and sized to its text, laid out again by Go() so that fonts set on TextView()
// or the buttons before then are taken into account (the buttons take the text's font). All
// of the text is always shown: it wraps at about 60 % of the screen's width, at the whole
// width when that would be too tall for the screen, and only a text that does not fit even
// then is set in a smaller size.
//
// Keys: a button's shortcut (SetShortcut) presses it; Enter presses the default button;
// Escape presses a button only when it is that button's shortcut.
//
// Go() shows the alert and blocks the calling thread until a button is pressed, and returns
// that button's index (−1 if the alert was closed otherwise). Called from a window's thread
// it blocks that window until then. Go(invoker) returns at once; when a button is pressed, a
// copy of the invoker's message with "which" (int32, the button's index) goes to the
// invoker's target. The message and the target are copied when Go is called, so the invoker
// may be deleted while the alert is open. Either way the alert then closes itself.
class BAlert : public BWindow {
public:
  BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
         const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
  ~BAlert() override;

  void SetShortcut(int32 index, char key);
  char Shortcut(int32 index) const;
  BTextView* TextView() const { return fTextView; }
  BButton* ButtonAt(int32 index) const;
  int32 CountButtons() const { return int32(fButtons.size()); }
  alert_type Type() const { return fType; }

  int32 Go();
  status_t Go(BInvoker* invoker);

  void MessageReceived(BMessage* message) override;

private:
  class KeyFilter;
  class Panel;
  struct Outcome;

  static constexpr float kSmallestTextSize = 8;

  void LayOut();
  // Lays the alert out for the text's present font; false when it does not fit the screen.
  bool LayOutWithin(float screenWidth, float screenHeight);
  void ButtonPressed(int32 index);
  BRect IconFrame() const { return fIconFrame; }

  Panel* fPanel;          // the window's only child; owned by the view tree
  BTextView* fTextView;   // a child of fPanel
  std::vector<BButton*> fButtons;  // children of fPanel
  std::vector<char> fShortcuts;    // 0: none
  button_width fButtonWidth;
  alert_type fType;
  BRect fIconFrame;
  bool fStarted = false;

  // How the answer leaves the alert: to a thread waiting in Go(), or as a message.
  std::shared_ptr<Outcome> fOutcome;
  bool fAsynchronous = false;
  std::unique_ptr<BMessage> fReply;
  BMessenger fReplyTarget;
  bigtime_t fReplyTimeout = B_INFINITE_TIMEOUT;
};
