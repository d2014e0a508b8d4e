// The display common to both backends: installing it, windows coming and going, input and composing.

#include "kit/display/Display.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/display/FontEngine.h"
#include "kit/display/Painter.h"
#include "kit/kernel/OS.h"

namespace kit {
namespace {

// Joins the window stack, the input and the compositor. Calls that change the stack do so under
// fMutex, hand the resulting damage to the compositor and then call Wake; ComposeToShow later
// takes that damage, composes it and returns the areas to show. Input is matched to a window under
// the same lock, but its message is sent after the lock is released. The installed display sits in
// a global pointer with a lock of its own.
std::mutex gCurrentLock;
std::shared_ptr<Display> gCurrent;

}  // namespace

// The font files are looked for while the program reads its data, before a window needs them.
Display::Display(int32 width, int32 height) : fCompositor(width, height), fFaceFinder(fonts::FindDefaultFaces) {}

Display::~Display()
{
  // Waits for the font search begun in the constructor, so its thread does not outlive the
  // display.
  fFaceFinder.join();
}

std::shared_ptr<Display> Display::Current()
{
  std::lock_guard lock(gCurrentLock);
  // The caller gets a share of its own, so the display stays alive while in use even if Install
  // replaces it meanwhile.
  return gCurrent;
}

void Display::Install(std::shared_ptr<Display> display)
{
  std::shared_ptr<Display> old;
  // Noted now, because the move below leaves display null.
  const bool installing = display != nullptr;
  {
    std::lock_guard lock(gCurrentLock);
    old = std::move(gCurrent);
    gCurrent = std::move(display);
  }
  // Runs outside gCurrentLock, so code reached from Shutdown can call Current without a deadlock.
  if (old)
    old->Shutdown();
  // The application remembers the pointer's state; the hook hands it to whichever display
  // is open (and is called at once with the present state).
  if (installing)
    BApplication::SetCursorHook([](bool hidden) {
      if (auto current = Display::Current())
        current->SetCursorHidden(hidden);
    });
}

void Display::Uninstall()
{
  Install(nullptr);
}

void CloseDisplay()
{
  Display::Uninstall();
}

BRect Display::Frame() const
{
  std::lock_guard lock(fMutex);
  return BRect(0, 0, float(fCompositor.WidthLocked() - 1), float(fCompositor.HeightLocked() - 1));
}

int32 Display::Width() const
{
  std::lock_guard lock(fMutex);
  return fCompositor.WidthLocked();
}

int32 Display::Height() const
{
  std::lock_guard lock(fMutex);
  return fCompositor.HeightLocked();
}

// Runs change with fMutex held, so it must not call display functions that take the lock. The
// damage is queued whatever change returns; its result only decides whether Wake is called, and
// that happens after the lock is released.
void Display::ChangeStack(const std::function<bool(WindowStack::Damage&)>& change)
{
  bool changed = false;
  {
    std::lock_guard lock(fMutex);
    WindowStack::Damage damage;
    changed = change(damage);
    fCompositor.AddDirtyLocked(damage);
  }
  if (changed)
    Wake();
}

void Display::AddWindow(const std::shared_ptr<WindowLink>& link, BRect frame, const char* title)
{
  std::lock_guard lock(fMutex);
  fStack.Add(link, frame, title);
}

void Display::RemoveWindow(WindowLink* link)
{
  ChangeStack([&](WindowStack::Damage& damage) { return fStack.Remove(link, damage); });
}

void Display::ShowWindow(WindowLink* link)
{
  ChangeStack([&](WindowStack::Damage& damage) { return fStack.Show(link, damage); });
}

void Display::HideWindow(WindowLink* link)
{
  ChangeStack([&](WindowStack::Damage& damage) { return fStack.Hide(link, damage); });
}

void Display::SetWindowFrame(WindowLink* link, BRect frame)
{
  ChangeStack([&](WindowStack::Damage& damage) { return fStack.SetFrame(link, frame, damage); });
}

void Display::SetWindowTitle(WindowLink* link, const char* title)
{
  ChangeStack([&](WindowStack::Damage& damage) { return fStack.SetTitle(link, title, damage); });
}

void Display::ActivateWindow(WindowLink* link)
{
  ChangeStack([&](WindowStack::Damage& damage) { return fStack.Activate(link, damage); });
}

void Display::DeactivateWindow(WindowLink* link)
{
  ChangeStack([&](WindowStack::Damage& damage) { return fStack.Deactivate(link, damage); });
}

void Display::WindowDrawn(WindowLink* link, const std::vector<BRect>& windowRects, uint64 pixelsWritten)
{
  fDrawnPixels.fetch_add(pixelsWritten);
  {
    std::lock_guard lock(fMutex);
    const WindowStack::Entry* entry = fStack.Find(link);
    if (!entry || !entry->shown)
      return;
    // Window rectangles move to the screen by the frame's pixel position, the same rounding that
    // places the content in DeliverMouse. With the frame's corner at (100, 50), a rectangle
    // starting at (10, 10) becomes damage starting at (110, 60).
    const BPoint origin(float(PixelOf(entry->frame.left)), float(PixelOf(entry->frame.top)));
    for (const BRect& windowRect : windowRects)
      fCompositor.AddDirtyLocked(windowRect.OffsetByCopy(origin));
  }
  Wake();
}

void Display::DeliverKey(const BMessage& message)
{
  BMessenger target;
  {
    std::lock_guard lock(fMutex);
    WindowLink* active = fStack.Active();
    if (!active)
      return;
    // Only the messenger is copied under the lock; sending comes after it, so a slow delivery does
    // not hold up the display.
    target = active->focusTarget;
  }
  BMessage copy(message);
  target.SendMessage(&copy);
}

void Display::DeliverMouse(uint32 what, BPoint point, int32 clicks, int32 buttons, uint32 modifiers)
{
  BMessenger target;
  BPoint where;
  // Stored before the hit test, as is the position below, so both stay current when the pointer is
  // over no window.
  fButtons.store(buttons);
  {
    std::lock_guard lock(fMutex);
    fMouse = point;
    const WindowStack::Entry* hit = fStack.TopAt(point);
    if (!hit)
      return;
    // Behind an open alert a click does nothing at all: it neither reaches the window nor
    // raises it. Moving the pointer still reaches every window.
    if (what != B_MOUSE_MOVED && fStack.IsHeldBack(hit))
      return;
    WindowLink* link = hit->link.get();
    target = link->windowTarget;
    where = BPoint(point.x - float(PixelOf(hit->frame.left)), point.y - float(PixelOf(hit->frame.top)));
    // A click outside the content (on the border or tab) only activates.
    if (!hit->frame.Contains(point) && what != B_MOUSE_MOVED)
      target = BMessenger();
    if (what == B_MOUSE_DOWN) {
      // Goes to the stack directly, because ActivateWindow would take fMutex a second time.
      WindowStack::Damage damage;
      fStack.Activate(link, damage);
      fCompositor.AddDirtyLocked(damage);
    }
  }
  // Comes before the target check, so a click on a tab, which sends no message, still gets its
  // activation composed.
  Wake();
  if (!target.IsValid())
    return;
  BMessage message(what);
  message.AddPoint("where", where);
  message.AddPoint("screen_where", point);
  message.AddInt64("when", system_time());
  message.AddInt32("buttons", buttons);
  message.AddInt32("modifiers", int32(modifiers));
  if (what == B_MOUSE_DOWN)
    message.AddInt32("clicks", clicks);
  target.SendMessage(&message);
}

void Display::DeliverWheel(BPoint point, float notches)
{
  BMessenger target;
  BPoint where;
  {
    std::lock_guard lock(fMutex);
    fMouse = point;
    const WindowStack::Entry* hit = fStack.TopAt(point);
    // Unlike a pointer move, the wheel is dropped over a border or tab and for a held back window.
    if (!hit || !hit->frame.Contains(point) || fStack.IsHeldBack(hit))
      return;
    target = hit->link->windowTarget;
    where = BPoint(point.x - float(PixelOf(hit->frame.left)), point.y - float(PixelOf(hit->frame.top)));
  }
  BMessage message(B_MOUSE_WHEEL_CHANGED);
  message.AddPoint("where", where);
  message.AddPoint("screen_where", point);
  message.AddInt64("when", system_time());
  message.AddFloat("be:wheel_delta_x", 0);
  message.AddFloat("be:wheel_delta_y", notches);
  target.SendMessage(&message);
}

void Display::DeliverCloseRequest()
{
  std::vector<BMessenger> targets;
  {
    std::lock_guard lock(fMutex);
    // Copied so that the requests go out unlocked: a window that closes in answer needs fMutex in
    // RemoveWindow.
    targets = fStack.WindowTargets(true);
  }
  for (const BMessenger& target : targets)
    target.SendMessage(B_QUIT_REQUESTED);
}

void Display::DeliverWorkspaceActivated(bool active)
{
  std::vector<BMessenger> targets;
  {
    std::lock_guard lock(fMutex);
    if (fWorkspaceActive == active)
      return;
    fWorkspaceActive = active;
    targets = fStack.WindowTargets(false);
  }
  BMessage message(B_WORKSPACE_ACTIVATED);
  message.AddInt32("workspace", 0);
  message.AddBool("active", active);
  for (const BMessenger& target : targets)
    target.SendMessage(&message);
}

BPoint Display::MousePosition() const
{
  std::lock_guard lock(fMutex);
  return fMouse;
}

void Display::SetCursorHidden(bool hidden)
{
  // The exchange stores and compares in one step, so setting the present state again does not
  // cause a wake.
  if (fCursorHidden.exchange(hidden) != hidden)
    Wake();
}

BWindow* Display::ActiveWindow() const
{
  std::lock_guard lock(fMutex);
  WindowLink* active = fStack.Active();
  return active ? active->window : nullptr;
}

std::vector<BWindow*> Display::WindowsFrontToBack() const
{
  std::lock_guard lock(fMutex);
  std::vector<BWindow*> windows;
  const std::vector<const WindowStack::Entry*> order = fStack.ZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    windows.push_back((*it)->link->window);
  return windows;
}

BRect Display::WindowFrame(const BWindow* window) const
{
  std::lock_guard lock(fMutex);
  const WindowStack::Entry* entry = fStack.Find(window);
  return entry ? entry->frame : BRect();
}

bool Display::HasDirty() const
{
  std::lock_guard lock(fMutex);
  return fCompositor.HasDirtyLocked();
}

bool Display::IsComposed() const
{
  std::lock_guard lock(fMutex);
  // An empty dirty list is not enough: ComposeToShow empties it at the start of a round, and
  // fComposing covers the time until the pixels are done.
  return !fCompositor.HasDirtyLocked() && !fComposing;
}

bool Display::WaitUntilComposed(bigtime_t timeout) const
{
  std::unique_lock lock(fMutex);
  return fComposedCondition.wait_for(lock, std::chrono::microseconds(timeout),
                                     [this] { return !fCompositor.HasDirtyLocked() && !fComposing; });
}

void Display::NotifyComposed()
{
  fComposedCondition.notify_all();
}

std::vector<uint32> Display::ScreenCopy() const
{
  return fCompositor.ScreenCopy();
}

uint32 Display::ScreenPixel(int32 x, int32 y) const
{
  return fCompositor.ScreenPixel(x, y);
}

void Display::ResizeScreen(int32 width, int32 height)
{
  // Taken first, so waiting for a running Compose does not keep fMutex from window calls and
  // input.
  std::lock_guard screen(fCompositor.ScreenLock());
  std::lock_guard lock(fMutex);
  fCompositor.ResizeLocked(width, height);
}

void Display::DirtyAll()
{
  {
    std::lock_guard lock(fMutex);
    fCompositor.DirtyAllLocked();
  }
  Wake();
}

std::vector<BRect> Display::ComposeToShow()
{
  std::vector<Compositor::Layer> layers;
  std::vector<BRect> dirty;
  {
    std::lock_guard lock(fMutex);
    if (!fCompositor.HasDirtyLocked())
      return {};
    dirty = fCompositor.TakeDirtyLocked();
    // Each layer shares ownership of its link, so a window removed during Compose keeps its pixels
    // until the round ends.
    for (const WindowStack::Entry* entry : fStack.ZOrder())
      layers.push_back({entry->link, entry->frame, entry->title});
    // Set in the same locked section that empties the dirty list, so a waiter cannot see the
    // screen as composed in between.
    fComposing = true;
  }
  std::vector<BRect> shown = fCompositor.Compose(dirty, layers);
  // Until some window's own pixels are composed, nothing is returned to show. The first round that
  // has them returns the whole frame, because the areas of earlier rounds were held back.
  if (!fFirstFrameShown) {
    if (HasComposedContent()) {
      fFirstFrameShown = true;
      shown = {Frame()};
      // Still composing: whoever waits for the screen to be composed finds it taken.
      FirstFrameComposed();
    } else {
      shown.clear();
    }
  }
  {
    // The flag changes under the lock so that a waiter cannot test it, miss the notification and
    // sleep on.
    std::lock_guard lock(fMutex);
    fComposing = false;
  }
  NotifyComposed();
  return shown;
}

}  // namespace kit
