// Shows the main window's notice line saying that a sale is being stored, alone on a full screen
// window of the display, until it is ended with a signal. tests/scripts/wheel_xvfb.sh reads the
// strip from the screen as the picture the till's own notice must match, pixel for pixel.

#include <cstdio>

#include "kit/display/Display.h"
#include "kit/interface/Screen.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "ui/NoticeLine.h"

int main()
{
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  kit::OpenDisplayOrExit();
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  auto* window = new BWindow(screen, "notice probe", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_MOVABLE);
  auto* ground = new BView(window->Bounds(), "ground", B_FOLLOW_ALL_SIDES, 0);
  ground->SetViewColor(20, 200, 0);
  window->AddChild(ground);
  auto* notice = new NoticeLine(window->Bounds());
  window->AddChild(notice);
  notice->Say(NoticeLine::Kind::kSaving);
  window->Show();
  std::printf("shown: %s\n", NoticeLine::kSavingText);
  // The script ends it by its process id once it has read the strip.
  for (;;)
    snooze(1000000);
}
