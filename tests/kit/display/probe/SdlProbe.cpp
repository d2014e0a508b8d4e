// Opens the SDL display full screen, prints every key message it gets, one per line, and ends
// after the second framing key (left Control alone). Driven by tests/scripts/sdl_xvfb.sh.
#include <atomic>
#include <cstdio>

#include "kit/app/Message.h"
#include "kit/display/Display.h"
#include "kit/interface/Screen.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"

namespace {

constexpr int32 kFramingKey = 92;
// Set in the window's thread and polled from main, so it has to be atomic.
std::atomic<bool> gDone{false};

class ProbeWindow : public BWindow {
public:
  explicit ProbeWindow(BRect frame)
    : BWindow(frame, "probe", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_MOVABLE)
  {
  }

  void MessageReceived(BMessage* message) override
  {
    // The default -1 keeps a message with no key field from matching the framing key.
    const int32 key = message->GetInt32("key", -1);
    if (message->what == B_KEY_DOWN) {
      std::printf("key bytes=%s byte=%d key=%d\n", message->GetString("bytes", ""), int(message->GetInt8("byte", 0)),
                  int(key));
    } else if (message->what == B_UNMAPPED_KEY_DOWN) {
      std::printf("unmapped %d\n", int(key));
      // The counter rises for the framing key alone: keys 92, 40, 92 leave it at 1, 1, 2, and the
      // third ends the wait.
      if (key == kFramingKey && ++fFramingKeys == 2)
        gDone.store(true);
    }
    BWindow::MessageReceived(message);
  }

private:
  int fFramingKeys = 0;
};

// Polls every 2 ms. The last load lets a flag that was set right at the deadline still count as
// success.
bool WaitFor(const std::atomic<bool>& flag, bigtime_t timeout)
{
  const bigtime_t end = system_time() + timeout;
  while (!flag.load() && system_time() < end)
    snooze(2000);
  return flag.load();
}

}  // namespace

int main()
{
  // Line buffering, because stdout to a pipe or file is otherwise held back in blocks and a script
  // waiting for "ready" would not see it in time.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  kit::OpenDisplayOrExit();
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  // A BRect includes both edges, so a width of 799 means 800 pixels.
  std::printf("screen %dx%d\n", int(screen.Width()) + 1, int(screen.Height()) + 1);

  auto* window = new ProbeWindow(screen);
  auto* view = new BView(window->Bounds(), "probe view", B_FOLLOW_ALL_SIDES, 0);
  view->SetViewColor(20, 200, 0);
  window->AddChild(view);
  window->Show();
  const bigtime_t end = system_time() + 5000000;
  while (!window->IsActive() && system_time() < end)
    snooze(2000);
  std::printf("ready\n");

  const bool done = WaitFor(gDone, 30000000);
  // Quit() needs the window locked and deletes it, so the pointer is dead before the display is
  // closed.
  window->Lock();
  window->Quit();
  kit::CloseDisplay();
  std::printf(done ? "done\n" : "timeout\n");
  return done ? 0 : 3;
}
