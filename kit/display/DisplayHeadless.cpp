// The headless backend: an in-memory screen, injected keys and mouse, and waiting until it is idle.

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "kit/app/AppDefs.h"
#include "kit/app/Looper.h"
#include "kit/display/Display.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/display/KeyMap.h"
#include "kit/interface/View.h"
#include "kit/kernel/OS.h"
#include "kit/translation/PNGWriter.h"

namespace kit {
namespace {

// The in-memory screen: composes on its own thread like the SDL backend, shows nothing.
class HeadlessBackend : public Display {
public:
  HeadlessBackend(int32 width, int32 height) : Display(width, height)
  {
    // Started in the body, when the base and all members are initialised, because Loop uses them
    // at once.
    fThread = std::thread([this] { Loop(); });
  }
  // Ends the thread while the lock, the condition and the base it works with still exist. After an
  // earlier Shutdown the thread is no longer joinable, so the second call does no harm.
  ~HeadlessBackend() override { Shutdown(); }

  bool HasAudio() const override { return false; }
  const char* BackendName() const override { return "headless"; }

protected:
  void Wake() override
  {
    {
      std::lock_guard lock(fWakeLock);
      fWake = true;
    }
    fWakeCondition.notify_one();
  }

  void Shutdown() override
  {
    {
      std::lock_guard lock(fWakeLock);
      fStop = true;
    }
    fWakeCondition.notify_one();
    // A thread cannot join itself, so the join is skipped when the call comes from the backend's
    // own thread.
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
      fThread.join();
  }

private:
  void Loop()
  {
    for (;;) {
      {
        std::unique_lock lock(fWakeLock);
        fWakeCondition.wait(lock, [this] { return fWake || fStop; });
        if (fStop)
          return;
        fWake = false;
      }
      ComposeToShow();
    }
  }

  // The first frame is kept for the check that the screen never shows the bare desktop. A
  // screen is mostly long runs of one colour, so it is kept as runs: a copy of a full screen
  // cost 8 MiB at 1920 x 1080, and the page faults of fresh memory on this thread at every
  // start. A frame of short runs (a photograph) is kept as a copy, which is then the smaller.
  void FirstFrameComposed() override
  {
    std::vector<Run> runs;
    std::vector<uint32> copy;
    {
      std::lock_guard screen(ScreenLock());
      const std::vector<uint32>& pixels = ScreenPixelsLocked();
      for (uint32 pixel : pixels) {
        pixel &= 0xffffffu;
        if (!runs.empty() && runs.back().pixel == pixel) {
          runs.back().count++;
          continue;
        }
        if (runs.size() >= pixels.size() / 2) {
          runs.clear();
          copy = pixels;
          break;
        }
        runs.push_back({pixel, 1});
      }
    }
    for (uint32& pixel : copy)
      pixel &= 0xffffffu;
    runs.shrink_to_fit();
    std::lock_guard lock(fFirstFrameLock);
    fFirstRuns = std::move(runs);
    fFirstCopy = std::move(copy);
  }

public:
  std::vector<uint32> FirstFrame() const
  {
    std::lock_guard lock(fFirstFrameLock);
    if (!fFirstCopy.empty())
      return fFirstCopy;
    std::vector<uint32> frame;
    for (const Run& run : fFirstRuns)
      frame.insert(frame.end(), run.count, run.pixel);
    return frame;
  }

private:
  struct Run {
    uint32 pixel;
    uint32 count;
  };
  mutable std::mutex fFirstFrameLock;
  std::vector<Run> fFirstRuns;     // the first frame as runs of one colour, or
  std::vector<uint32> fFirstCopy;  // as a copy, when runs would take more room

  std::mutex fWakeLock;
  std::condition_variable fWakeCondition;
  // Starts true, so a first round runs without any Wake.
  bool fWake = true;
  bool fStop = false;
  std::thread fThread;
};

// Returns whichever display is installed, of either backend; only IsRunning checks which one it
// is.
std::shared_ptr<Display> Headless()
{
  return Display::Current();
}

void Deliver(const BMessage& message, uint32 modifiers)
{
  if (auto display = Headless()) {
    // Set before the key goes out, so that whoever handles it finds matching modifiers. They stay
    // set afterwards, and MouseMove passes them on.
    display->SetModifiers(modifiers);
    display->DeliverKey(message);
  }
}

}  // namespace

void HeadlessDisplay::Start(int32 width, int32 height)
{
  Display::Install(std::make_shared<HeadlessBackend>(width, height));
}

void HeadlessDisplay::Stop()
{
  Display::Uninstall();
}

bool HeadlessDisplay::IsRunning()
{
  auto display = Headless();
  return display && std::strcmp(display->BackendName(), "headless") == 0;
}

void HeadlessDisplay::KeyDown(int32 rawKey, const char* bytes, uint32 modifiers)
{
  Deliver(MakeKeyMessage(B_KEY_DOWN, rawKey, bytes, modifiers, system_time()), modifiers);
}

void HeadlessDisplay::KeyUp(int32 rawKey, const char* bytes, uint32 modifiers)
{
  Deliver(MakeKeyMessage(B_KEY_UP, rawKey, bytes, modifiers, system_time()), modifiers);
}

void HeadlessDisplay::UnmappedKeyDown(int32 rawKey, uint32 modifiers)
{
  Deliver(MakeKeyMessage(B_UNMAPPED_KEY_DOWN, rawKey, nullptr, modifiers, system_time()), modifiers);
}

void HeadlessDisplay::UnmappedKeyUp(int32 rawKey, uint32 modifiers)
{
  Deliver(MakeKeyMessage(B_UNMAPPED_KEY_UP, rawKey, nullptr, modifiers, system_time()), modifiers);
}

void HeadlessDisplay::TypeText(const char* utf8)
{
  if (!utf8)
    return;
  for (const BMessage& character : TextMessagesFor(utf8, 0, system_time())) {
    const char* text = character.GetString("bytes", "");
    // Only a single ASCII capital counts as shifted: "aB" sends a without modifiers and B with
    // shift, while a multi-byte character such as "Ä" goes without. No key-up messages are sent.
    const bool upper = text[0] >= 'A' && text[0] <= 'Z' && text[1] == '\0';
    const uint32 modifiers = upper ? (B_SHIFT_KEY | B_LEFT_SHIFT_KEY) : 0;
    KeyDown(RawKeyForGermanText(text), text, modifiers);
  }
}

void HeadlessDisplay::PressKey(uint8 byte, uint32 modifiers)
{
  const char bytes[2] = {char(byte), '\0'};
  KeyDown(RawKeyForByte(byte), bytes, modifiers);
}

void HeadlessDisplay::FunctionKey(int32 number, uint32 modifiers)
{
  const char bytes[2] = {char(B_FUNCTION_KEY), '\0'};
  // Every function key sends the same byte and is told apart by its raw key: number 1 gives
  // B_F1_KEY, number 12 gives B_F1_KEY + 11.
  KeyDown(B_F1_KEY + number - 1, bytes, modifiers);
}

void HeadlessDisplay::Click(BPoint screenPoint, int32 clicks, int32 buttons, uint32 modifiers)
{
  auto display = Headless();
  if (!display)
    return;
  // A double click is two presses, the second one counted as the second click.
  for (int32 click = 1; click <= std::max(1, clicks); ++click) {
    display->DeliverMouse(B_MOUSE_DOWN, screenPoint, click, buttons, modifiers);
    // No button is held after the release, hence 0. With clicks = 2 the order is down 1, up 1,
    // down 2, up 2; a count below 1 still gives one click.
    display->DeliverMouse(B_MOUSE_UP, screenPoint, click, 0, modifiers);
  }
}

void HeadlessDisplay::MouseMove(BPoint screenPoint)
{
  if (auto display = Headless())
    display->DeliverMouse(B_MOUSE_MOVED, screenPoint, 0, 0, display->Modifiers());
}

void HeadlessDisplay::Wheel(BPoint screenPoint, float notches)
{
  if (auto display = Headless())
    display->DeliverWheel(screenPoint, notches);
}

void HeadlessDisplay::MouseDown(BPoint screenPoint, int32 buttons)
{
  if (auto display = Headless())
    display->DeliverMouse(B_MOUSE_DOWN, screenPoint, 1, buttons, display->Modifiers());
}

void HeadlessDisplay::MouseUp(BPoint screenPoint, int32 buttons)
{
  if (auto display = Headless())
    display->DeliverMouse(B_MOUSE_UP, screenPoint, 1, buttons, display->Modifiers());
}

void HeadlessDisplay::SetWorkspaceActive(bool active)
{
  if (auto display = Headless())
    display->DeliverWorkspaceActivated(active);
}

void HeadlessDisplay::CloseRequest()
{
  if (auto display = Headless())
    display->DeliverCloseRequest();
}

// Idle is exact: no looper has a message queued or is inside a handler (a handler that posts to
// another looper makes it busy before it is done itself, and a window's drawing is a message of
// its own), and the display has composed what the windows handed it. Waited for in this order:
// an idle looper has drawn and handed over what it drew, and composing posts nothing. The
// loopers are looked at once more after the compose, for a thread outside any looper (a timer,
// a test's helper) that posted meanwhile.
bool HeadlessDisplay::WaitForIdle(bigtime_t timeout)
{
  const bigtime_t deadline = system_time() + timeout;
  for (;;) {
    if (!BLooper::WaitForAllLoopersIdle(std::max<bigtime_t>(deadline - system_time(), 0)))
      return false;
    auto display = Headless();
    if (display && !display->WaitUntilComposed(std::max<bigtime_t>(deadline - system_time(), 0)))
      return false;
    if (BLooper::AllLoopersIdle() && (!display || display->IsComposed()))
      return true;
    if (system_time() >= deadline)
      return false;
  }
}

rgb_color HeadlessDisplay::Pixel(int32 x, int32 y)
{
  auto display = Headless();
  const uint32 pixel = display ? display->ScreenPixel(x, y) : 0;
  // Unpacks 0x00RRGGBB: 0x00102030 gives red 0x10, green 0x20, blue 0x30. Without a display the
  // result is opaque black.
  return make_color(uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel), 255);
}

std::vector<uint32> HeadlessDisplay::Pixels()
{
  auto display = Headless();
  return display ? display->ScreenCopy() : std::vector<uint32>();
}

std::vector<uint32> HeadlessDisplay::FirstShownFrame()
{
  auto display = std::dynamic_pointer_cast<HeadlessBackend>(Headless());
  return display ? display->FirstFrame() : std::vector<uint32>();
}

bool HeadlessDisplay::SavePNG(const char* path)
{
  auto display = Headless();
  if (!display || !path)
    return false;
  const std::vector<uint32> pixels = display->ScreenCopy();
  const int32 width = display->Width();
  // Derived from the copy itself, so width times height never exceeds the pixels held: 480000
  // pixels at width 800 give 600 rows. The max avoids dividing by zero.
  const int32 height = int32(pixels.size() / size_t(std::max(1, width)));
  return WritePNG(path, pixels.data(), width, height, false);
}

BRect HeadlessDisplay::WindowFrame(const BWindow* window)
{
  auto display = Headless();
  return display ? display->WindowFrame(window) : BRect();
}

BRect HeadlessDisplay::ViewFrame(const BView* view)
{
  return view ? view->ConvertToScreen(view->Bounds()) : BRect();
}

BWindow* HeadlessDisplay::ActiveWindow()
{
  auto display = Headless();
  return display ? display->ActiveWindow() : nullptr;
}

std::vector<BWindow*> HeadlessDisplay::WindowsFrontToBack()
{
  auto display = Headless();
  return display ? display->WindowsFrontToBack() : std::vector<BWindow*>();
}

bool HeadlessDisplay::IsCursorHidden()
{
  auto display = Headless();
  return display && display->IsCursorHidden();
}

uint64 HeadlessDisplay::DrawnPixels()
{
  auto display = Headless();
  return display ? display->DrawnPixels() : 0;
}

uint64 HeadlessDisplay::ComposedPixels()
{
  auto display = Headless();
  return display ? display->ComposedPixels() : 0;
}

int32 HeadlessDisplay::CountPixelsNot(BRect screenRect, rgb_color color)
{
  auto display = Headless();
  if (!display)
    return 0;
  const std::vector<uint32> pixels = display->ScreenCopy();
  const int32 width = display->Width();
  const int32 height = int32(pixels.size() / size_t(std::max(1, width)));
  // Packed like a screen pixel; the colour's alpha is ignored.
  const uint32 wanted = (uint32(color.red) << 16) | (uint32(color.green) << 8) | uint32(color.blue);
  int32 count = 0;
  // Both edges are inclusive, so a rectangle (0, 0, 9, 9) covers 100 pixels. Clipping keeps the
  // index inside the copy, and a rectangle wholly off the screen leaves an empty range and counts
  // 0.
  const int32 left = std::max(0, int32(screenRect.left)), right = std::min(width - 1, int32(screenRect.right));
  const int32 top = std::max(0, int32(screenRect.top)), bottom = std::min(height - 1, int32(screenRect.bottom));
  for (int32 y = top; y <= bottom; ++y)
    for (int32 x = left; x <= right; ++x)
      if (pixels[size_t(y) * size_t(width) + size_t(x)] != wanted)
        ++count;
  return count;
}

}  // namespace kit
