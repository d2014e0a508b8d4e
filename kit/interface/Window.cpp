// BWindow's thread, view tree, focus, updates and drawing, and routing input to its views.

#include "kit/interface/Window.h"

#include <algorithm>
#include <functional>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/PendingWork.h"
#include "kit/display/Display.h"
#include "kit/display/FreshPixels.h"
#include "kit/display/Painter.h"
#include "kit/interface/Screen.h"
#include "kit/interface/View.h"
#include "kit/kernel/OS.h"

namespace {

constexpr uint32 kUpdateMessage = FourCC("_UPD");
// Under a flood of messages a window still draws at least this often.
constexpr bigtime_t kMaxDrawDelay = 16000;
// Each area costs one pass over the view tree, so a longer list is merged into a single bounding
// rectangle.
constexpr size_t kMaxInvalidRects = 8;

window_look LookFor(window_type type)
{
  switch (type) {
    case B_MODAL_WINDOW: return B_MODAL_WINDOW_LOOK;
    case B_DOCUMENT_WINDOW: return B_DOCUMENT_WINDOW_LOOK;
    case B_BORDERED_WINDOW: return B_BORDERED_WINDOW_LOOK;
    case B_FLOATING_WINDOW: return B_FLOATING_WINDOW_LOOK;
    default: return B_TITLED_WINDOW_LOOK;
  }
}

// Only modal and floating types leave the normal feel: a document or bordered window differs from
// a titled one in its look alone.
window_feel FeelFor(window_type type)
{
  switch (type) {
    case B_MODAL_WINDOW: return B_MODAL_APP_WINDOW_FEEL;
    case B_FLOATING_WINDOW: return B_FLOATING_APP_WINDOW_FEEL;
    default: return B_NORMAL_WINDOW_FEEL;
  }
}

// Locks a window for the scope when its thread runs (before that, only the creator uses it).
class WindowLock {
public:
  // Whether the looper runs is asked once and remembered in fLooper. The destructor thus unlocks
  // exactly when the constructor locked, even if the thread starts in between.
  explicit WindowLock(BLooper* looper) : fLooper(looper->IsRunning() ? looper : nullptr)
  {
    if (fLooper)
      fLooper->Lock();
  }
  ~WindowLock()
  {
    if (fLooper)
      fLooper->Unlock();
  }
  // A copy would unlock the same looper a second time.
  WindowLock(const WindowLock&) = delete;
  WindowLock& operator=(const WindowLock&) = delete;

private:
  BLooper* fLooper;
};

double AreaOf(const BRect& r)
{
  return double(r.Width() + 1) * double(r.Height() + 1);
}

// What merging two areas into their bounding rectangle would redraw that neither needs.
double MergeWaste(const BRect& a, const BRect& b)
{
  const BRect both = a | b;
  const BRect overlap = a & b;
  return AreaOf(both) - AreaOf(a) - AreaOf(b) + (overlap.IsValid() ? AreaOf(overlap) : 0);
}

// Adds an area to redraw to the list. Areas stay apart, so that a change in one corner and one
// in the other redraw two small rectangles, not everything between them; an area is merged into
// another when their bounding rectangle costs no more than drawing both, and when the list is
// full the pair that wastes least is merged.
void AddInvalidArea(std::vector<BRect>& areas, BRect rect, size_t maxAreas)
{
  for (;;) {
    bool merged = false;
    for (size_t i = 0; i < areas.size(); ++i) {
      if (areas[i].Contains(rect))
        return;
      if (rect.Contains(areas[i]) || MergeWaste(areas[i], rect) <= 0) {
        rect = rect | areas[i];
        areas.erase(areas.begin() + std::ptrdiff_t(i));
        merged = true;
        break;
      }
    }
    if (!merged)
      break;
  }
  areas.push_back(rect);
  while (areas.size() > maxAreas) {
    size_t bestA = 0, bestB = 1;
    double best = MergeWaste(areas[0], areas[1]);
    for (size_t a = 0; a < areas.size(); ++a)
      for (size_t b = a + 1; b < areas.size(); ++b)
        if (const double waste = MergeWaste(areas[a], areas[b]); waste < best) {
          best = waste;
          bestA = a;
          bestB = b;
        }
    areas[bestA] = areas[bestA] | areas[bestB];
    areas.erase(areas.begin() + std::ptrdiff_t(bestB));
  }
}

// Visits a parent before its children and siblings by index, which is the tree order that Tab
// follows. The indexes are live, so a visit must not add or remove views in the tree being walked.
void Walk(BView* view, const std::function<void(BView*)>& visit)
{
  visit(view);
  for (int32 i = 0; i < view->CountChildren(); ++i)
    Walk(view->ChildAt(i), visit);
}

}  // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
  : BLooper(title, B_DISPLAY_PRIORITY)
{
  Init(frame, title, LookFor(type), FeelFor(type), flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspace)
  : BLooper(title, B_DISPLAY_PRIORITY)
{
  Init(frame, title, look, feel, flags, workspace);
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspace)
{
  fTitle = title ? title : "";
  fLook = look;
  fFeel = feel;
  fFlags = flags;
  fWorkspace = workspace;
  // Must be set before the top view is created, because Bounds() is computed from it.
  fFrame = frame;
  fLink = std::make_shared<kit::WindowLink>();
  fLink->window = this;
  fLink->focusTarget = BMessenger(nullptr, this);
  fLink->windowTarget = BMessenger(this, this);
  fLink->look = look;
  fLink->feel = feel;
  fLink->flags = flags;
  fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
  fTopView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  // Makes the window the next handler after the top view, so a message that the views pass on can
  // end up in the window's MessageReceived().
  fTopView->SetNextHandler(this);
  fTopView->SetWindowInternal(this);
  // Registered last, when the link and the top view exist, so the application never gets to see a
  // half-built window.
  if (be_app)
    be_app->RegisterWindow(this);
}

BWindow::~BWindow()
{
  // Quit() makes the same call; this one covers a window that is deleted without it. The display
  // lets go of the link before the views disappear.
  if (auto display = kit::Display::Current())
    display->RemoveWindow(fLink.get());
  // Cleared first so that it does not point at a freed view while the tree is being deleted.
  fFocus = nullptr;
  delete fTopView;
  fTopView = nullptr;
  if (be_app)
    be_app->UnregisterWindow(this);
}

// --- Hooks ---

void BWindow::MessageReceived(BMessage* message)
{
  BLooper::MessageReceived(message);
}

bool BWindow::QuitRequested()
{
  return true;
}

void BWindow::Quit()
{
  // Has to come before BLooper::Quit(), after which the window may no longer exist and no member
  // may be used.
  if (auto display = kit::Display::Current())
    display->RemoveWindow(fLink.get());
  BLooper::Quit();
}

BHandler* BWindow::PreferredHandler()
{
  return fFocus ? static_cast<BHandler*>(fFocus) : this;
}

void BWindow::WindowActivated(bool) {}
void BWindow::WorkspaceActivated(int32, bool) {}
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
  switch (message->what) {
    case kUpdateMessage:
      if (handler == this) {
        DrawIfDue();
        return;
      }
      break;
    case B_KEY_DOWN:
      if (HandleNavigation(message)) {
        DrawIfDue();
        return;
      }
      break;
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED:
    case B_MOUSE_WHEEL_CHANGED:
      if (handler == this) {
        HandleMouse(message);
        DrawIfDue();
        return;
      }
      break;
    case B_WORKSPACE_ACTIVATED:
      if (handler == this) {
        WorkspaceActivated(message->GetInt32("workspace", 0), message->GetBool("active", false));
        DrawIfDue();
        return;
      }
      break;
    case B_WINDOW_ACTIVATED:
      if (handler == this) {
        const bool active = message->GetBool("active", false);
        WindowActivated(active);
        NotifyActivated(fTopView, active);
        DrawIfDue();
        return;
      }
      break;
    default:
      break;
  }
  BLooper::DispatchMessage(message, handler);
  DrawIfDue();
}

void BWindow::NotifyActivated(BView* view, bool active)
{
  Walk(view, [active](BView* v) { v->WindowActivated(active); });
}

// Tab and Shift+Tab move the focus through the navigable views in tree order.
bool BWindow::HandleNavigation(BMessage* message)
{
  if (message->GetInt8("byte", 0) != B_TAB)
    return false;
  const uint32 mods = uint32(message->GetInt32("modifiers", 0));
  // Shift is left out because it only reverses the direction. With any of the other modifiers the
  // Tab is treated as an ordinary key.
  if (mods & (B_CONTROL_KEY | B_COMMAND_KEY | B_OPTION_KEY))
    return false;
  // A focus view that takes no part in keyboard navigation (a list the window put the focus
  // on) keeps it: its keys would otherwise stop working for good, as nothing moves the focus
  // back. The Tab then reaches it like any other key.
  if (fFocus && (fFocus->Flags() & B_NAVIGABLE) == 0)
    return false;
  // The list is rebuilt for each Tab, so views added, hidden or removed since the last one need no
  // bookkeeping. The top view itself is not a candidate.
  std::vector<BView*> navigable;
  for (int32 i = 0; i < fTopView->CountChildren(); ++i)
    Walk(fTopView->ChildAt(i), [&](BView* v) {
      if ((v->Flags() & B_NAVIGABLE) && !v->IsHidden())
        navigable.push_back(v);
    });
  if (navigable.empty())
    return false;
  const bool backwards = (mods & B_SHIFT_KEY) != 0;
  // Not found when there is no focus or the focus view is hidden; the walk then starts at the
  // first view, or at the last one going backwards.
  auto at = std::find(navigable.begin(), navigable.end(), fFocus);
  BView* next;
  if (at == navigable.end()) {
    next = backwards ? navigable.back() : navigable.front();
  } else {
    size_t index = size_t(at - navigable.begin());
    // Wraps at both ends. With three views, going back from index 0 gives (0 + 3 - 1) % 3 = 2, and
    // forward from 2 gives 3 % 3 = 0. Adding the size first keeps the unsigned index from dropping
    // below zero.
    index = backwards ? (index + navigable.size() - 1) % navigable.size() : (index + 1) % navigable.size();
    next = navigable[index];
  }
  next->MakeFocus(true);
  return true;
}

void BWindow::HandleMouse(BMessage* message)
{
  BPoint where;
  if (message->FindPoint("where", &where) != B_OK)
    return;
  BView* view = fTopView->ViewAt(where);
  // A click that hits no child goes to the window's own hook, with "where" still in window
  // coordinates.
  if (!view || view == fTopView) {
    MessageReceived(message);
    return;
  }
  // A message can hold several values under one name, so the old point has to go first; otherwise
  // the view would find the window coordinates before its own. They stay available as
  // "be:window_where".
  message->RemoveName("where");
  message->AddPoint("where", view->ConvertFromWindow(where));
  message->AddPoint("be:window_where", where);
  view->MessageReceived(message);
}

// --- Showing ---

void BWindow::Show()
{
  // Locked even before the loop runs, and the loop started with the lock still held: otherwise
  // the application, closing its windows from its own thread, could quit and delete a window
  // that is half-way through being shown.
  Lock();
  // The window is on the screen before its loop runs, with its first drawing queued; until the
  // loop runs that queue counts for nothing, so the showing itself counts as work under way.
  const kit::PendingWork::Hold showing = kit::PendingWork::Hold::Take();
  --fShowLevel;
  if (fShowLevel == 0) {
    if (auto display = kit::Display::Current()) {
      display->AddWindow(fLink, fFrame, fTitle.c_str());
      display->SetWindowFrame(fLink.get(), fFrame);
      InvalidateInternal(Bounds());
      display->ShowWindow(fLink.get());
    }
  }
  if (!fStarted) {
    fStarted = true;
    Run();
  }
  Unlock();
}

void BWindow::Hide()
{
  WindowLock lock(this);
  ++fShowLevel;
  // Only the step from shown to hidden reaches the display; further calls just raise the level.
  if (fShowLevel == 1)
    if (auto display = kit::Display::Current())
      display->HideWindow(fLink.get());
}

bool BWindow::IsHidden() const
{
  return fShowLevel > 0;
}

void BWindow::Activate(bool active)
{
  auto display = kit::Display::Current();
  if (!display)
    return;
  if (active)
    display->ActivateWindow(fLink.get());
  else
    display->DeactivateWindow(fLink.get());
}

bool BWindow::IsActive() const
{
  return fLink->active.load();
}

// --- Geometry ---

BRect BWindow::Frame() const
{
  return fFrame;
}

BRect BWindow::Bounds() const
{
  return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

BPoint BWindow::ScreenOrigin() const
{
  // The origin is a whole pixel even if the frame is not, so all four conversions use the same
  // offset and converting there and back cancels out.
  return BPoint(float(kit::PixelOf(fFrame.left)), float(kit::PixelOf(fFrame.top)));
}

void BWindow::MoveTo(BPoint where)
{
  if (where == fFrame.LeftTop())
    return;
  // Nothing is invalidated here: the pixel buffer is relative to the window and stays usable at
  // the new position.
  fFrame.OffsetTo(where);
  if (auto display = kit::Display::Current())
    display->SetWindowFrame(fLink.get(), fFrame);
  FrameMoved(where);
}

void BWindow::MoveBy(float dx, float dy)
{
  MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

void BWindow::ResizeTo(float width, float height)
{
  if (width == fFrame.Width() && height == fFrame.Height())
    return;
  // Widths are edge distances, so a width of 99 covers 100 pixels; DrawNow() adds that 1 when it
  // sizes the buffer.
  fFrame.right = fFrame.left + width;
  fFrame.bottom = fFrame.top + height;
  // The views take their new size before FrameResized() is called, so the hook finds the tree
  // already adjusted.
  fTopView->ResizeTo(width, height);
  if (auto display = kit::Display::Current())
    display->SetWindowFrame(fLink.get(), fFrame);
  InvalidateInternal(Bounds());
  FrameResized(width, height);
}

void BWindow::ResizeBy(float dw, float dh)
{
  ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BWindow::CenterOnScreen()
{
  const BRect screen = BScreen(this).Frame();
  // With a screen width of 1023 and a window width of 399, the left edge goes to 312 and the right
  // to 711, which leaves 312 on either side. A window larger than the screen gets a negative
  // position.
  MoveTo((screen.Width() - fFrame.Width()) / 2, (screen.Height() - fFrame.Height()) / 2);
}

BPoint BWindow::ConvertToScreen(BPoint p) const
{
  return p + ScreenOrigin();
}

BRect BWindow::ConvertToScreen(BRect r) const
{
  return r.OffsetByCopy(ScreenOrigin());
}

BPoint BWindow::ConvertFromScreen(BPoint p) const
{
  return p - ScreenOrigin();
}

BRect BWindow::ConvertFromScreen(BRect r) const
{
  const BPoint o = ScreenOrigin();
  return r.OffsetByCopy(-o.x, -o.y);
}

// --- Views ---

void BWindow::AddChild(BView* child, BView* before)
{
  fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
  return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
  return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
  return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
  // Starts below the top view, so its internal name cannot be found from outside.
  for (int32 i = 0; i < fTopView->CountChildren(); ++i)
    if (BView* found = fTopView->ChildAt(i)->FindView(name))
      return found;
  return nullptr;
}

BView* BWindow::FindView(BPoint point) const
{
  BView* view = fTopView->ViewAt(point);
  // The top view is an internal container, so hitting only it counts as finding nothing.
  return view == fTopView ? nullptr : view;
}

void BWindow::SetFocusInternal(BView* view)
{
  fFocus = view;
}

// --- Properties ---

void BWindow::SetTitle(const char* title)
{
  fTitle = title ? title : "";
  SetName(fTitle.c_str());
  if (auto display = kit::Display::Current())
    display->SetWindowTitle(fLink.get(), fTitle.c_str());
}

status_t BWindow::SetFeel(window_feel feel)
{
  WindowLock lock(this);
  if (feel == fFeel)
    return B_OK;
  fFeel = feel;
  // The display reads the feel while it stacks shown windows, so a shown window leaves the
  // screen while it changes.
  auto display = kit::Display::Current();
  // If the window is not on the screen, changing the link is enough; the next showing uses the new
  // feel.
  const bool shown = display && fStarted && !IsHidden();
  if (shown)
    display->HideWindow(fLink.get());
  fLink->feel = feel;
  if (shown)
    display->ShowWindow(fLink.get());
  return B_OK;
}

status_t BWindow::SetFlags(uint32 flags)
{
  fFlags = flags;
  return B_OK;
}

// --- Drawing ---

void BWindow::InvalidateInternal(BRect rect)
{
  rect = rect & Bounds();
  if (!rect.IsValid())
    return;
  AddInvalidArea(fInvalid, rect, kMaxInvalidRects);
  RequestUpdate();
}

void BWindow::RequestUpdate()
{
  // Only the first invalidation of a round posts a message and sets fFirstInvalid; later ones
  // share both, so a steady stream of them cannot push the deadline back.
  if (fUpdatePending.exchange(true))
    return;
  fFirstInvalid = fDrawClock ? fDrawClock() : system_time();
  BMessage update(kUpdateMessage);
  PostMessage(&update, this);
}

bool BWindow::NeedsUpdate() const
{
  return !fInvalid.empty();
}

void BWindow::UpdateIfNeeded()
{
  // Draws at once and leaves the posted update in the queue. When that arrives and nothing new is
  // invalid, DrawIfDue() returns without drawing.
  WindowLock lock(this);
  DrawNow();
}

// Checked after every message: drawing waits until the queue is empty, so that a burst of
// changes costs one drawing, but a queue that never empties still gets a frame every
// kMaxDrawDelay.
void BWindow::DrawIfDue()
{
  if (fInvalid.empty())
    return;
  // If the first area came at 1000000 and messages are still queued, 1010000 waits but 1016000
  // draws. Waiting is possible only because a queued message is certain to bring another check.
  if (CountQueuedMessages() > 0 && (fDrawClock ? fDrawClock() : system_time()) - fFirstInvalid < kMaxDrawDelay)
    return;
  DrawNow();
}

void BWindow::SetDrawClockForTesting(std::function<bigtime_t()> clock)
{
  fDrawClock = std::move(clock);
}

void BWindow::DrawNow()
{
  if (fInvalid.empty())
    return;
  std::vector<BRect> areas;
  areas.swap(fInvalid);
  // From here on, an Invalidate() (even one from a Draw hook) asks for a new round.
  fUpdatePending.store(false);
  auto display = kit::Display::Current();
  if (!display || IsHidden())
    return;
  const int32 width = kit::PixelOf(fFrame.right) - kit::PixelOf(fFrame.left) + 1;
  const int32 height = kit::PixelOf(fFrame.bottom) - kit::PixelOf(fFrame.top) + 1;
  if (width <= 0 || height <= 0)
    return;
  std::vector<BRect> drawn;
  uint64 written = 0;
  {
    kit::WindowLink& link = *fLink;
    std::lock_guard pixels(link.pixelLock);
    if (link.width != width || link.height != height) {
      link.pixels = kit::FreshPixels(size_t(width) * size_t(height), 0xffd8d8d8u);
      link.width = width;
      link.height = height;
      areas.assign(1, BRect(0, 0, float(width - 1), float(height - 1)));
    }
    kit::Painter painter(link.pixels.data(), width, height);
    const kit::PixelRect all{0, 0, width - 1, height - 1};
    for (const BRect& area : areas) {
      const kit::PixelRect p = kit::PixelsOf(area) & all;
      if (p.IsEmpty())
        continue;
      const BRect pixelArea(float(p.left), float(p.top), float(p.right), float(p.bottom));
      painter.SetClip(all);
      fTopView->DrawTree(painter, pixelArea);
      drawn.push_back(pixelArea);
    }
    written = painter.PixelsWritten();
    link.hasContent = true;
  }
  // Each area goes to the screen on its own: a cell at the left and one at the right do not
  // make the screen compose the whole row between them.
  if (!drawn.empty())
    display->WindowDrawn(fLink.get(), drawn, written);
}
