// The whole screen while a long start-up reads its data, with the day's end band saying how far.

#include "ui/StartupProgressWindow.h"

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/interface/Screen.h"
#include "kit/interface/View.h"
#include "ui/DayEndView.h"
#include "ui/Theme.h"

StartupProgressWindow::StartupProgressWindow()
  : BWindow(BScreen(B_MAIN_SCREEN_ID).Frame(), "start-up", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
            B_NOT_MOVABLE, B_CURRENT_WORKSPACE)
{
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  MoveTo(0, 0);
  ResizeTo(screen.Width(), screen.Height());
  auto* background = new BView(Bounds(), "start-up", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
  background->SetViewColor(kViewColor);
  AddChild(background);
  // Added after the background, so that the band lies in front of it.
  fBand = new DayEndView(Bounds());
  AddChild(fBand);
}

void StartupProgressWindow::MessageReceived(BMessage* message)
{
  if (message->what != DAY_END_PROGRESS) {
    BWindow::MessageReceived(message);
    return;
  }
  // A message without "done" counts as progress, so only an explicit true closes the window.
  if (message->GetBool("done", false)) {
    // Quit() destroys the window along with fBand, so nothing here may touch a member afterwards.
    Quit();
    return;
  }
  fBand->Update(message);
}
