/*
 * Keeps the windows of a screen with their stacking order and focus, routes input to them and
 * composes their pixels. Window calls change the entries under fMutex, record the screen areas
 * affected and call Wake() once the lock is released. Compose() takes the recorded areas and a
 * copy of the shown windows under that lock, then paints under fScreenLock alone. Where both locks
 * are held, fScreenLock is taken first; the reverse order could deadlock. Functions named
 * ...Locked expect fMutex to be held.
 */
#include "kit/display/Display.h"

#include <algorithm>
#include <cstring>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/display/FontEngine.h"
#include "kit/interface/Font.h"
#include "kit/display/Painter.h"
#include "kit/kernel/OS.h"

namespace kit {
namespace {

std::mutex gCurrentLock;
std::shared_ptr<Display> gCurrent;

constexpr uint32 kDesktopColor = 0xff336698;
constexpr uint32 kBorderColor = 0xff6e6e6e;
constexpr uint32 kTabColor = 0xffffcb00;
constexpr uint32 kInactiveTabColor = 0xffe8e8e8;
constexpr int32 kTabHeight = 20;
constexpr size_t kMaxDirtyRects = 32;

bool HasBorder(window_look look)
{
  return look != B_NO_BORDER_WINDOW_LOOK;
}

bool HasTab(window_look look)
{
  return look == B_TITLED_WINDOW_LOOK || look == B_DOCUMENT_WINDOW_LOOK || look == B_FLOATING_WINDOW_LOOK;
}

// A window that avoids focus can still be shown, raised and clicked; it is just passed over when
// the active window is chosen.
bool CanFocus(const WindowLink& link)
{
  return (link.flags & B_AVOID_FOCUS) == 0;
}

// An alert (the modal look) holds the keyboard until it is answered, whatever layer its feel
// puts it in: a floating alert as much as a modal one.
bool IsAlert(const WindowLink& link)
{
  return link.look == B_MODAL_WINDOW_LOOK;
}

}  // namespace

Display::Display(int32 width, int32 height)
  : fWidth(width), fHeight(height), fScreen(size_t(width) * size_t(height), kDesktopColor)
{
  fDirty.push_back(Frame());
}

Display::~Display() = default;

// The caller gets a share in the display, which keeps the object alive even if Install() replaces
// it meanwhile.
std::shared_ptr<Display> Display::Current()
{
  std::lock_guard lock(gCurrentLock);
  return gCurrent;
}

void Display::Install(std::shared_ptr<Display> display)
{
  std::shared_ptr<Display> old;
  // Noted before the move below, which leaves display null.
  const bool installing = display != nullptr;
  {
    std::lock_guard lock(gCurrentLock);
    old = std::move(gCurrent);
    gCurrent = std::move(display);
  }
  // Runs after gCurrentLock is released, so that Shutdown() may call Current() without blocking on
  // it.
  if (old)
    old->Shutdown();
  // The application remembers the pointer's state; the hook hands it to whichever display
  // is open (and is called at once with the present state).
  if (installing)
    BApplication::SetCursorHook([](bool hidden) {
      // Looked up on each call instead of captured, so the hook follows a later Install() and does
      // nothing when no display is open.
      if (auto current = Display::Current())
        current->SetCursorHidden(hidden);
    });
}

void Display::Uninstall()
{
  Install(nullptr);
}

BRect Display::Frame() const
{
  std::lock_guard lock(fMutex);
  return BRect(0, 0, float(fWidth - 1), float(fHeight - 1));
}

int32 Display::Width() const
{
  std::lock_guard lock(fMutex);
  return fWidth;
}

int32 Display::Height() const
{
  std::lock_guard lock(fMutex);
  return fHeight;
}

// A higher number is nearer the front: modal windows over floating ones, and those over the rest.
int Display::Layer(window_feel feel)
{
  switch (feel) {
    case B_MODAL_APP_WINDOW_FEEL:
    case B_MODAL_ALL_WINDOW_FEEL:
    case B_MODAL_SUBSET_WINDOW_FEEL:
      return 2;
    case B_FLOATING_APP_WINDOW_FEEL:
    case B_FLOATING_ALL_WINDOW_FEEL:
    case B_FLOATING_SUBSET_WINDOW_FEEL:
      return 1;
    default:
      return 0;
  }
}

// The area a window takes up on screen, used both for marking it dirty and for finding the window
// under the mouse. With a border and no tab, (10, 10, 19, 19) becomes (9, 9, 20, 20).
BRect Display::Decorated(const Entry& entry)
{
  BRect r = entry.frame;
  if (HasBorder(entry.link->look))
    r.InsetBy(-1, -1);
  if (HasTab(entry.link->look))
    r.top -= kTabHeight;
  return r;
}

// The pointer is good only while fMutex stays held, as AddWindow() and RemoveWindow() change the
// entries. Null when the window was not added or has been removed.
Display::Entry* Display::FindLocked(const WindowLink* link)
{
  for (Entry& entry : fEntries)
    if (entry.link.get() == link)
      return &entry;
  return nullptr;
}

const Display::Entry* Display::FindLocked(const BWindow* window) const
{
  for (const Entry& entry : fEntries)
    if (entry.link->window == window)
      return &entry;
  return nullptr;
}

// Lists the shown windows from back to front; callers that look for the front-most one walk it in
// reverse. The layer outweighs the order number: a normal window with order 9 is still below a
// floating one with order 3.
std::vector<const Display::Entry*> Display::ZOrderLocked() const
{
  std::vector<const Entry*> order;
  for (const Entry& entry : fEntries)
    if (entry.shown)
      order.push_back(&entry);
  std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) {
    const int la = Layer(a->link->feel), lb = Layer(b->link->feel);
    if (la != lb)
      return la < lb;
    // Within a layer an alert stays above the windows that are not alerts.
    if (IsAlert(*a->link) != IsAlert(*b->link))
      return IsAlert(*b->link);
    // Each showing, raising or click takes a new number from fNextOrder, so the latest is in front
    // and two shown windows do not tie.
    return a->order < b->order;
  });
  return order;
}

void Display::AddDirtyLocked(BRect r)
{
  r = r & BRect(0, 0, float(fWidth - 1), float(fHeight - 1));
  if (!r.IsValid())
    return;
  fDirty.push_back(r);
  // Beyond 32 areas the list becomes the one rectangle around them, trading some extra painting
  // for a short list.
  if (fDirty.size() > kMaxDirtyRects) {
    BRect all;
    for (const BRect& d : fDirty)
      all = all | d;
    fDirty.assign(1, all);
  }
}

// Picks the active window after a change. A shown modal window keeps the focus from all
// windows below it; otherwise `preferred` wins when it can take focus, else the current one
// stays, else the top-most window that can.
void Display::UpdateActiveLocked(WindowLink* preferred)
{
  const std::vector<const Entry*> order = ZOrderLocked();
  auto focusable = [](const Entry* e) { return CanFocus(*e->link); };
  WindowLink* next = nullptr;
  const Entry* topModal = nullptr;
  // Both the modal feels and the alert look count, so a floating alert blocks the windows below it
  // although its layer is 1.
  auto holdsKeys = [](const WindowLink& link) { return Layer(link.feel) == 2 || IsAlert(link); };
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (holdsKeys(*(*it)->link) && focusable(*it)) {
      topModal = *it;
      break;
    }
  auto shownFocusable = [&](WindowLink* link) {
    for (const Entry* e : order)
      if (e->link.get() == link)
        return focusable(e);
    return false;
  };
  auto isModal = [&](WindowLink* link) { return link && shownFocusable(link) && holdsKeys(*link); };
  if (topModal) {
    // With several modal windows shown, the preferred one wins, then the one already active, then
    // the top-most. A click can thus move the focus between modal windows but not to an ordinary
    // one.
    next = isModal(preferred) ? preferred : isModal(fActive) ? fActive : topModal->link.get();
  } else if (preferred && shownFocusable(preferred)) {
    next = preferred;
  } else if (fActive && shownFocusable(fActive)) {
    next = fActive;
  } else {
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (focusable(*it)) {
        next = (*it)->link.get();
        break;
      }
  }
  // Nothing changed hands, so no window gets a message and no tab is repainted.
  if (next == fActive)
    return;
  WindowLink* old = fActive;
  fActive = next;
  BMessage message(B_WINDOW_ACTIVATED);
  // The old window hears of its loss before the new one hears of its gain. Both are marked dirty
  // because the colour of the tab shows which window is active.
  if (old) {
    old->active.store(false);
    message.AddBool("active", false);
    old->windowTarget.SendMessage(&message);
    if (Entry* e = FindLocked(old))
      AddDirtyLocked(Decorated(*e));
  }
  if (next) {
    next->active.store(true);
    // The message object is used twice; without this it would carry the earlier false next to the
    // true.
    message.MakeEmpty();
    message.AddBool("active", true);
    next->windowTarget.SendMessage(&message);
    if (Entry* e = FindLocked(next))
      AddDirtyLocked(Decorated(*e));
  }
}

// The window starts out hidden: nothing is marked dirty and no focus changes until ShowWindow().
// Adding the same link twice keeps the first entry.
void Display::AddWindow(const std::shared_ptr<WindowLink>& link, BRect frame, const char* title)
{
  std::lock_guard lock(fMutex);
  if (FindLocked(link.get()))
    return;
  Entry entry;
  entry.link = link;
  entry.frame = frame;
  entry.title = title ? title : "";
  fEntries.push_back(std::move(entry));
}

void Display::RemoveWindow(WindowLink* link)
{
  {
    std::lock_guard lock(fMutex);
    auto it = std::find_if(fEntries.begin(), fEntries.end(), [&](const Entry& e) { return e.link.get() == link; });
    if (it == fEntries.end())
      return;
    // Must come before the erase, which takes away the frame needed to find the area to repaint.
    if (it->shown)
      AddDirtyLocked(Decorated(*it));
    fEntries.erase(it);
    // Cleared here so that UpdateActiveLocked() does not treat the removed window as the old one:
    // it gets no message, and its successor is chosen from the remaining windows.
    if (fActive == link) {
      fActive = nullptr;
      link->active.store(false);
    }
    UpdateActiveLocked(nullptr);
  }
  Wake();
}

void Display::ShowWindow(WindowLink* link)
{
  {
    std::lock_guard lock(fMutex);
    Entry* entry = FindLocked(link);
    if (!entry || entry->shown)
      return;
    entry->shown = true;
    // The new number puts the window in front within its own layer.
    entry->order = fNextOrder++;
    AddDirtyLocked(Decorated(*entry));
    // A window that avoids focus passes null, which leaves the current active window in place if
    // it can still hold the focus.
    UpdateActiveLocked(CanFocus(*link) ? link : nullptr);
  }
  Wake();
}

void Display::HideWindow(WindowLink* link)
{
  {
    std::lock_guard lock(fMutex);
    Entry* entry = FindLocked(link);
    if (!entry || !entry->shown)
      return;
    entry->shown = false;
    AddDirtyLocked(Decorated(*entry));
    // With fActive cleared, UpdateActiveLocked() no longer knows the old window, so this one is
    // told here that it lost the focus.
    if (fActive == link) {
      fActive = nullptr;
      link->active.store(false);
      BMessage message(B_WINDOW_ACTIVATED);
      message.AddBool("active", false);
      link->windowTarget.SendMessage(&message);
    }
    UpdateActiveLocked(nullptr);
  }
  Wake();
}

void Display::SetWindowFrame(WindowLink* link, BRect frame)
{
  {
    std::lock_guard lock(fMutex);
    Entry* entry = FindLocked(link);
    if (!entry || entry->frame == frame)
      return;
    // The old area is repainted to uncover what lay beneath, the new one to show the window there;
    // a resize needs both as well.
    if (entry->shown)
      AddDirtyLocked(Decorated(*entry));
    entry->frame = frame;
    if (entry->shown)
      AddDirtyLocked(Decorated(*entry));
  }
  Wake();
}

void Display::SetWindowTitle(WindowLink* link, const char* title)
{
  {
    std::lock_guard lock(fMutex);
    Entry* entry = FindLocked(link);
    if (!entry)
      return;
    entry->title = title ? title : "";
    // Without a tab the title is not visible, so it is stored and nothing is repainted.
    if (entry->shown && HasTab(link->look))
      AddDirtyLocked(Decorated(*entry));
  }
  Wake();
}

void Display::ActivateWindow(WindowLink* link)
{
  {
    std::lock_guard lock(fMutex);
    Entry* entry = FindLocked(link);
    if (!entry || !entry->shown)
      return;
    // The window is raised within its layer even when it cannot take the focus or a modal window
    // holds it.
    entry->order = fNextOrder++;
    AddDirtyLocked(Decorated(*entry));
    UpdateActiveLocked(CanFocus(*link) ? link : nullptr);
  }
  Wake();
}

void Display::DeactivateWindow(WindowLink* link)
{
  {
    std::lock_guard lock(fMutex);
    if (fActive != link)
      return;
    // The next window down that can take focus becomes active.
    const std::vector<const Entry*> order = ZOrderLocked();
    WindowLink* next = nullptr;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if ((*it)->link.get() != link && CanFocus(*(*it)->link)) {
        next = (*it)->link.get();
        break;
      }
    if (next) {
      // The choice still goes through UpdateActiveLocked(), so a shown modal window keeps the
      // focus from a next window that is not modal. The stacking order stays as it is.
      UpdateActiveLocked(next);
    } else {
      // No other window can take the focus, so none is active and DeliverKey() drops keys until
      // one is.
      fActive = nullptr;
      link->active.store(false);
      BMessage message(B_WINDOW_ACTIVATED);
      message.AddBool("active", false);
      link->windowTarget.SendMessage(&message);
    }
  }
  Wake();
}

void Display::WindowDrawn(WindowLink* link, BRect windowRect)
{
  {
    std::lock_guard lock(fMutex);
    Entry* entry = FindLocked(link);
    if (!entry || !entry->shown)
      return;
    // Moves the area from window to screen coordinates: (10, 10, 19, 19) in a window at (100, 50)
    // becomes (110, 60, 119, 69). The origin is taken in whole pixels, as the content is placed
    // when composing.
    const BPoint origin(float(PixelOf(entry->frame.left)), float(PixelOf(entry->frame.top)));
    AddDirtyLocked(windowRect.OffsetByCopy(origin));
  }
  Wake();
}

// The target is copied under the lock and the message sent after it, so sending does not hold up
// the display. The key is dropped when no window is active.
void Display::DeliverKey(const BMessage& message)
{
  BMessenger target;
  {
    std::lock_guard lock(fMutex);
    if (!fActive)
      return;
    target = fActive->focusTarget;
  }
  BMessage copy(message);
  target.SendMessage(&copy);
}

void Display::DeliverMouse(uint32 what, BPoint point, int32 clicks, int32 buttons, uint32 modifiers)
{
  BMessenger target;
  BPoint where;
  {
    std::lock_guard lock(fMutex);
    // Recorded before the search, so MousePosition() is right even over the bare desktop.
    fMouse = point;
    const std::vector<const Entry*> order = ZOrderLocked();
    const Entry* hit = nullptr;
    // Goes from front to back and stops at the first window whose border, tab or content holds the
    // point, so a covered window gets nothing.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (Decorated(**it).Contains(point)) {
        hit = *it;
        break;
      }
    if (!hit)
      return;
    WindowLink* link = hit->link.get();
    target = link->windowTarget;
    where = BPoint(point.x - float(PixelOf(hit->frame.left)), point.y - float(PixelOf(hit->frame.top)));
    // A press raises the window before anything is sent, wherever it lands on it. The entry is
    // looked up again because the ones in the order are const.
    if (what == B_MOUSE_DOWN) {
      Entry* entry = FindLocked(link);
      entry->order = fNextOrder++;
      AddDirtyLocked(Decorated(*entry));
      UpdateActiveLocked(CanFocus(*link) ? link : nullptr);
    }
    // A click outside the content (on the border or tab) only activates.
    if (!hit->frame.Contains(point) && what != B_MOUSE_MOVED)
      target = BMessenger();
  }
  Wake();
  // Also reached with the empty messenger set for a press on the border or tab.
  if (!target.IsValid())
    return;
  BMessage message(what);
  // In window coordinates: the screen point (130, 90) over a window at (100, 50) arrives as (30,
  // 40), and a move over the tab has a negative y.
  message.AddPoint("where", where);
  message.AddPoint("screen_where", point);
  message.AddInt64("when", system_time());
  message.AddInt32("buttons", buttons);
  message.AddInt32("modifiers", int32(modifiers));
  if (what == B_MOUSE_DOWN)
    message.AddInt32("clicks", clicks);
  target.SendMessage(&message);
}

void Display::DeliverCloseRequest()
{
  std::vector<BMessenger> targets;
  {
    std::lock_guard lock(fMutex);
    // Hidden windows are not in this order and so are not asked to quit. The messages go out after
    // the lock is released.
    for (const Entry* entry : ZOrderLocked())
      targets.push_back(entry->link->windowTarget);
  }
  for (const BMessenger& target : targets)
    target.SendMessage(B_QUIT_REQUESTED);
}

BPoint Display::MousePosition() const
{
  std::lock_guard lock(fMutex);
  return fMouse;
}

void Display::SetCursorHidden(bool hidden)
{
  // The exchange stores the new state and returns the old one in one step, so repeating the same
  // state does not wake the display.
  if (fCursorHidden.exchange(hidden) != hidden)
    Wake();
}

BWindow* Display::ActiveWindow() const
{
  std::lock_guard lock(fMutex);
  return fActive ? fActive->window : nullptr;
}

std::vector<BWindow*> Display::WindowsFrontToBack() const
{
  std::lock_guard lock(fMutex);
  std::vector<BWindow*> windows;
  const std::vector<const Entry*> order = ZOrderLocked();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    windows.push_back((*it)->link->window);
  return windows;
}

BRect Display::WindowFrame(const BWindow* window) const
{
  std::lock_guard lock(fMutex);
  const Entry* entry = FindLocked(window);
  return entry ? entry->frame : BRect();
}

bool Display::HasDirty() const
{
  std::lock_guard lock(fMutex);
  return !fDirty.empty();
}

bool Display::IsComposed() const
{
  std::lock_guard lock(fMutex);
  // An empty dirty list is not enough: Compose() empties it before it paints, and fComposing
  // covers the time until the pixels are there.
  return fDirty.empty() && !fComposing;
}

void Display::NotifyComposed()
{
  fComposedCondition.notify_all();
}

std::vector<uint32> Display::ScreenCopy() const
{
  std::lock_guard lock(fScreenLock);
  std::vector<uint32> copy(fScreen);
  for (uint32& pixel : copy)
    pixel &= 0xffffffu;
  return copy;
}

uint32 Display::ScreenPixel(int32 x, int32 y) const
{
  std::lock_guard lock(fScreenLock);
  // Needed next to the screen lock for the size; taken second, as in ResizeScreen().
  std::lock_guard windows(fMutex);
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
    return 0;
  return fScreen[size_t(y) * size_t(fWidth) + size_t(x)] & 0xffffffu;
}

// Holds both locks, so the size and the buffer change together for a reader that holds either one.
// The areas recorded for the old size are replaced by the whole new screen.
void Display::ResizeScreen(int32 width, int32 height)
{
  std::lock_guard screen(fScreenLock);
  std::lock_guard lock(fMutex);
  if (width == fWidth && height == fHeight)
    return;
  fWidth = width;
  fHeight = height;
  fScreen.assign(size_t(width) * size_t(height), kDesktopColor);
  fDirty.assign(1, BRect(0, 0, float(width - 1), float(height - 1)));
}

void Display::DirtyAll()
{
  {
    std::lock_guard lock(fMutex);
    fDirty.assign(1, BRect(0, 0, float(fWidth - 1), float(fHeight - 1)));
  }
  Wake();
}

void Display::DrawDecoration(const Entry& entry, BRect clip, uint32* screen, int32 stride)
{
  const window_look look = entry.link->look;
  if (!HasBorder(look))
    return;
  // The height follows from the buffer and its row length, so fMutex is not needed here.
  Painter painter(screen, stride, int32(fScreen.size() / size_t(stride)));
  painter.SetClip(PixelsOf(clip));
  const PixelRect content = PixelsOf(entry.frame);
  // The border lies just outside the content, and the tab sits on top of the border; neither takes
  // pixels from the window.
  const PixelRect outer{content.left - 1, content.top - 1, content.right + 1, content.bottom + 1};
  painter.FillPixels({outer.left, outer.top, outer.right, outer.top}, kBorderColor);
  painter.FillPixels({outer.left, outer.bottom, outer.right, outer.bottom}, kBorderColor);
  painter.FillPixels({outer.left, outer.top, outer.left, outer.bottom}, kBorderColor);
  painter.FillPixels({outer.right, outer.top, outer.right, outer.bottom}, kBorderColor);
  if (!HasTab(look))
    return;
  const bool active = entry.link->active.load();
  const PixelRect tab{outer.left, outer.top - kTabHeight, outer.right, outer.top - 1};
  painter.FillPixels(tab, active ? kTabColor : kInactiveTabColor);
  const FontKey key = fonts::KeyFor(kDefaultFontFamily, true, 12);
  if (auto mask = fonts::Render(key, entry.title)) {
    const int32 baseline = tab.top + (kTabHeight + 9) / 2;
    // Narrowed to the tab, so that a title longer than the window is cut at its edge.
    painter.SetClip(PixelsOf(clip) & tab);
    painter.DrawMask(mask->alpha.data(), mask->width, mask->height, mask->width, tab.left + 6,
                     baseline - mask->ascent, 0xff000000u);
  }
}

std::vector<BRect> Display::Compose()
{
  // A copy of the entry, so windows may move, hide or be removed while painting goes on; the
  // shared link keeps the pixels alive until then.
  struct Layer {
    std::shared_ptr<WindowLink> link;
    Entry entry;
  };
  std::vector<Layer> layers;
  std::vector<BRect> dirty;
  {
    std::lock_guard lock(fMutex);
    if (fDirty.empty())
      return {};
    // Leaves the list empty, so areas that get dirty during painting are kept for the next call.
    dirty.swap(fDirty);
    for (const Entry* entry : ZOrderLocked())
      layers.push_back({entry->link, *entry});
    // Set under the same lock as the swap, so IsComposed() cannot see an empty list and no
    // composition in between.
    fComposing = true;
  }
  std::vector<BRect> composed;
  {
    std::lock_guard screen(fScreenLock);
    // ResizeScreen() changes the width with both locks held, so this one is enough to read it. The
    // maximum of 1 avoids a division by zero.
    const int32 width = fWidth, height = int32(fScreen.size() / size_t(std::max(1, fWidth)));
    uint32* pixels = fScreen.data();
    Painter painter(pixels, width, height);
    for (const BRect& d : dirty) {
      const PixelRect area = PixelsOf(d) & PixelRect{0, 0, width - 1, height - 1};
      if (area.IsEmpty())
        continue;
      composed.push_back(BRect(float(area.left), float(area.top), float(area.right), float(area.bottom)));
      painter.SetClip(area);
      // Starts from the bare desktop, then the windows go over it from back to front, so the areas
      // uncovered by a move need no special case.
      painter.FillPixels(area, kDesktopColor);
      for (const Layer& layer : layers) {
        if (!Decorated(layer.entry).Intersects(d))
          continue;
        DrawDecoration(layer.entry, d, pixels, width);
        const PixelRect content = PixelsOf(layer.entry.frame);
        // Held for one window at a time while its size and pixels are read, so a window waiting to
        // draw is held up only for its own copy.
        std::lock_guard windowPixels(layer.link->pixelLock);
        const WindowLink& link = *layer.link;
        // The buffer can be smaller than the frame, for instance before a window has followed a
        // resize; limiting the area to both keeps the copy within the pixels.
        const PixelRect shown =
          area & content & PixelRect{content.left, content.top, content.left + link.width - 1, content.top + link.height - 1};
        if (shown.IsEmpty())
          continue;
        // A window with no content yet is filled with a plain colour instead of showing the
        // desktop or whatever its buffer holds.
        if (!link.hasContent) {
          painter.FillPixels(shown, 0xffd8d8d8u);
          continue;
        }
        for (int32 y = shown.top; y <= shown.bottom; ++y) {
          // Skips whole rows of the window's buffer, then the columns left of the area: for a
          // width of 300, the third row from column 10 on starts at 2 * 300 + 10 = 610.
          const uint32* src = link.pixels.data() + size_t(y - content.top) * size_t(link.width) + (shown.left - content.left);
          std::memcpy(pixels + size_t(y) * size_t(width) + shown.left, src, size_t(shown.Width()) * sizeof(uint32));
        }
      }
    }
  }
  {
    std::lock_guard lock(fMutex);
    fComposing = false;
  }
  // Comes after fComposing is cleared, so that a woken waiter finds the composition finished.
  NotifyComposed();
  return composed;
}

}  // namespace kit
