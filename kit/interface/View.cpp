// BView's geometry, tree of children, drawing state, invalidation and the hooks' defaults.

#include "kit/interface/View.h"

#include <algorithm>
#include <cstring>

#include "kit/app/Message.h"
#include "kit/display/Display.h"
#include "kit/display/Painter.h"
#include "kit/interface/Window.h"

namespace {

// Keeps views in a tree in which each has a frame in its parent's coordinates and a scroll origin
// of its own, and derives conversion, hit testing, clipping and drawing from the two. Joining a
// window sets the window in the whole subtree and then runs the attach hooks; leaving it runs the
// detach hooks first and clears the window afterwards. Changes of place or size meet in
// SetFrameInternal, which also adjusts the children. Invalidate cuts an area to what can be seen
// and reports it to the window, and DrawTree later paints from parent to child, so later children
// lie on top.
float EdgeDelta(uint32 rule, float delta)
{
  switch (rule) {
    case kit::follow::kRight:
    case kit::follow::kBottom:
      return delta;
    case kit::follow::kCenter:
      return delta / 2;
    default:
      return 0;
  }
}

// The casts drop fractions towards zero, so the edges should already be whole numbers.
kit::PixelRect ToPixels(BRect integral)
{
  return {int32(integral.left), int32(integral.top), int32(integral.right), int32(integral.bottom)};
}

BRect FromPixels(kit::PixelRect p)
{
  return BRect(float(p.left), float(p.top), float(p.right), float(p.bottom));
}

}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
  : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags)
{
}

// A view owns its children and deletes them with itself. Derived destructors have already run by
// now, so the detach hooks called for this view are BView's own, while those of the children are
// still their overrides.
BView::~BView()
{
  if (fWindow && fParent)
    fParent->RemoveChild(this);
  else if (fWindow)
    DetachTree();
  for (BView* child : fChildren) {
    // Cleared first so that the child's destructor does not reach back into the list being walked
    // here.
    child->fParent = nullptr;
    delete child;
  }
  fChildren.clear();
}

// --- Hooks with default behaviour ---

void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::WindowActivated(bool) {}

void BView::KeyDown(const char*, int32)
{
  // Not handled here: the key message travels on to the parent and then the window.
  BMessage* message = fWindow ? fWindow->CurrentMessage() : nullptr;
  // KeyDown may also be called outside the handling of a key message; then there is nothing to
  // pass on. For a child view the next handler is its parent, whose MessageReceived turns the
  // message into its own KeyDown, and so on upwards.
  if (message && message->what == B_KEY_DOWN && NextHandler())
    NextHandler()->MessageReceived(message);
}

void BView::KeyUp(const char*, int32)
{
  BMessage* message = fWindow ? fWindow->CurrentMessage() : nullptr;
  if (message && message->what == B_KEY_UP && NextHandler())
    NextHandler()->MessageReceived(message);
}

void BView::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case B_KEY_DOWN:
    case B_KEY_UP: {
      const char* bytes = nullptr;
      if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
        break;
      if (message->what == B_KEY_DOWN)
        KeyDown(bytes, int32(std::strlen(bytes)));
      else
        KeyUp(bytes, int32(std::strlen(bytes)));
      return;
    }
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED: {
      BPoint where;
      if (message->FindPoint("where", &where) != B_OK)
        break;
      if (message->what == B_MOUSE_DOWN)
        MouseDown(where);
      else if (message->what == B_MOUSE_UP)
        MouseUp(where);
      else
        MouseMoved(where, B_INSIDE_VIEW, nullptr);
      return;
    }
    case B_MOUSE_WHEEL_CHANGED:
      // A view that does not scroll leaves the wheel to the view it lies in (a list's parts).
      if (Parent())
        Parent()->MessageReceived(message);
      // The wheel ends here even when there is no parent to take it; it does not go on to
      // BHandler.
      return;
    default:
      break;
  }
  BHandler::MessageReceived(message);
}

// --- Tree ---

BView* BView::Parent() const
{
  // The window's top view is kept from callers, so a view placed directly in it reports no parent.
  // Code here that must walk the whole way up uses fParent instead.
  if (fParent && fWindow && fParent == fWindow->TopView())
    return nullptr;
  return fParent;
}

void BView::AddChild(BView* child, BView* before)
{
  // A view that already has a parent is refused; it has to be removed there first.
  if (!child || child->fParent || child == this)
    return;
  // If `before` is not among the children, std::find gives the end and the child is appended. The
  // order matters: later children are drawn over earlier ones and are hit first.
  auto at = std::find(fChildren.begin(), fChildren.end(), before);
  fChildren.insert(before ? at : fChildren.end(), child);
  child->fParent = this;
  child->SetNextHandler(this);
  if (!fWindow)
    return;
  // The whole subtree knows its window before any hook runs.
  child->AttachTree(fWindow);
  child->CallAttached();
  child->CallAllAttached();
  child->InvalidateFrameInParent(child->fFrame);
}

bool BView::RemoveChild(BView* child)
{
  if (!child || child->fParent != this)
    return false;
  if (fWindow) {
    // This must come before DetachTree, which clears the window that the invalidation needs.
    child->InvalidateFrameInParent(child->fFrame);
    child->DetachTree();
  }
  // Looked up only after the detach hooks, which may have changed the list and made an earlier
  // iterator stale. The child is not deleted; it now belongs to the caller.
  fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
  child->fParent = nullptr;
  child->SetNextHandler(nullptr);
  return true;
}

bool BView::RemoveSelf()
{
  return fParent ? fParent->RemoveChild(this) : false;
}

BView* BView::ChildAt(int32 index) const
{
  if (index < 0 || index >= int32(fChildren.size()))
    return nullptr;
  return fChildren[size_t(index)];
}

BView* BView::NextSibling() const
{
  if (!fParent)
    return nullptr;
  const auto& siblings = fParent->fChildren;
  auto at = std::find(siblings.begin(), siblings.end(), this);
  return (at == siblings.end() || at + 1 == siblings.end()) ? nullptr : *(at + 1);
}

BView* BView::PreviousSibling() const
{
  if (!fParent)
    return nullptr;
  const auto& siblings = fParent->fChildren;
  auto at = std::find(siblings.begin(), siblings.end(), this);
  return (at == siblings.end() || at == siblings.begin()) ? nullptr : *(at - 1);
}

// Searches depth first, starting with this view, so of several views with the same name the first
// in that order is found.
BView* BView::FindView(const char* name) const
{
  if (!name)
    return nullptr;
  if (std::strcmp(Name(), name) == 0)
    return const_cast<BView*>(this);
  for (BView* child : fChildren)
    if (BView* found = child->FindView(name))
      return found;
  return nullptr;
}

bool BView::IsAncestorOf(const BView* view) const
{
  // The walk starts at the parent, so a view is not its own ancestor; callers that want the view
  // included compare it separately.
  for (const BView* v = view ? view->fParent : nullptr; v; v = v->fParent)
    if (v == this)
      return true;
  return false;
}

void BView::AttachTree(BWindow* window)
{
  fWindow = window;
  window->AddHandler(this);
  for (BView* child : fChildren)
    child->AttachTree(window);
}

// Parent before children. A hook may add children; those were told already when added.
void BView::CallAttached()
{
  if (fAttachedNotified || !fWindow)
    return;
  fAttachedNotified = true;
  AttachedToWindow();
  // An index is used because a hook may add children, and growth of the vector would invalidate an
  // iterator.
  for (size_t i = 0; i < fChildren.size(); ++i)
    fChildren[i]->CallAttached();
}

// Runs after CallAttached has gone through the subtree and works from the children up, so a view's
// AllAttached comes after those of its descendants.
void BView::CallAllAttached()
{
  for (size_t i = 0; i < fChildren.size(); ++i)
    fChildren[i]->CallAllAttached();
  if (fWindow)
    AllAttached();
}

void BView::CallDetached()
{
  if (!fAttachedNotified)
    return;
  DetachedFromWindow();
  for (size_t i = 0; i < fChildren.size(); ++i)
    fChildren[i]->CallDetached();
}

void BView::CallAllDetached()
{
  for (size_t i = 0; i < fChildren.size(); ++i)
    fChildren[i]->CallAllDetached();
  if (fAttachedNotified)
    AllDetached();
  // Cleared only in this second pass. Both passes test the flag, so clearing it in CallDetached
  // would suppress AllDetached. From here the view can be attached again.
  fAttachedNotified = false;
}

void BView::DetachTree()
{
  if (!fWindow)
    return;
  BView* focus = fWindow->CurrentFocus();
  // The window must not keep a view of this subtree as its focus once the subtree is gone.
  if (focus == this || IsAncestorOf(focus))
    fWindow->SetFocusInternal(nullptr);
  // Both hook passes run while fWindow is still set, so overrides can still reach the window;
  // Release then clears it, children before their parent.
  CallDetached();
  CallAllDetached();
  struct Walk {
    static void Release(BView* v)
    {
      for (BView* child : v->fChildren)
        Release(child);
      if (v->fWindow)
        v->fWindow->RemoveHandler(v);
      v->fWindow = nullptr;
    }
  };
  Walk::Release(this);
}

void BView::SetWindowInternal(BWindow* window)
{
  if (window == fWindow)
    return;
  if (fWindow)
    DetachTree();
  if (window) {
    AttachTree(window);
    CallAttached();
    CallAllAttached();
  }
}

// --- State ---

bool BView::IsHidden() const
{
  return IsHidden(nullptr);
}

bool BView::IsHidden(const BView* lookingFrom) const
{
  // Each view's own level is tested before the comparison, so a hidden lookingFrom makes the
  // answer true. What lies above lookingFrom is ignored; with null the walk goes up to the top.
  for (const BView* v = this; v; v = v->fParent) {
    if (v->fHideLevel > 0)
      return true;
    if (v == lookingFrom)
      return false;
  }
  return false;
}

bool BView::IsFocus() const
{
  return fWindow && fWindow->CurrentFocus() == this;
}

void BView::SetFlags(uint32 flags)
{
  if (flags == fFlags)
    return;
  fFlags = flags;
  Invalidate();
}

void BView::SetResizingMode(uint32 mode)
{
  fResizingMode = mode;
}

void BView::TakeFocusFromSubtree()
{
  if (!fWindow)
    return;
  BView* focus = fWindow->CurrentFocus();
  if (focus && (focus == this || IsAncestorOf(focus))) {
    // The window's focus is cleared before the call, so BView's MakeFocus has nothing left to do;
    // the call is there for overrides that react to losing the focus.
    fWindow->SetFocusInternal(nullptr);
    focus->MakeFocus(false);
  }
}

// Calls are counted: after two calls of Hide it takes two of Show to make the view visible. Only
// the change between shown and hidden repaints the parent's area, and a hidden view gives up the
// focus for itself and its descendants.
void BView::Hide()
{
  if (fHideLevel == 0 && fWindow)
    InvalidateFrameInParent(fFrame);
  ++fHideLevel;
  if (fHideLevel == 1)
    TakeFocusFromSubtree();
}

void BView::Show()
{
  --fHideLevel;
  if (fHideLevel == 0 && fWindow)
    InvalidateFrameInParent(fFrame);
}

void BView::MakeFocus(bool focus)
{
  if (!fWindow)
    return;
  BView* current = fWindow->CurrentFocus();
  if (focus) {
    // A hidden view cannot become the focus, whether it is hidden itself or through an ancestor.
    if (current == this || IsHidden())
      return;
    if (current)
      current->MakeFocus(false);
    // The old focus view's hook may have moved the focus itself; this call still wins.
    fWindow->SetFocusInternal(this);
  } else if (current == this) {
    fWindow->SetFocusInternal(nullptr);
  }
}

// --- Geometry ---

BRect BView::Frame() const
{
  return fFrame;
}

BRect BView::Bounds() const
{
  // The size comes from the frame and the origin from scrolling: a frame from (10, 20) to (109,
  // 69) scrolled to (0, 30) has bounds from (0, 30) to (99, 79).
  return BRect(fBoundsOrigin.x, fBoundsOrigin.y, fBoundsOrigin.x + fFrame.Width(), fBoundsOrigin.y + fFrame.Height());
}

void BView::InvalidateFrameInParent(BRect frame)
{
  if (!fWindow)
    return;
  if (fParent)
    fParent->Invalidate(frame);
  else
    fWindow->InvalidateInternal(frame);
}

// The old place is invalidated before the change and the new one after it, so that what was
// uncovered is repainted too. Children are adjusted before the hooks run, so FrameResized finds
// them in their new places. The hooks are called only with B_FRAME_EVENTS.
void BView::SetFrameInternal(BRect frame)
{
  const BRect old = fFrame;
  if (old == frame)
    return;
  const bool moved = old.left != frame.left || old.top != frame.top;
  const float dw = frame.Width() - old.Width(), dh = frame.Height() - old.Height();
  const bool resized = dw != 0 || dh != 0;
  if (fWindow && fHideLevel <= 0)
    InvalidateFrameInParent(old);
  fFrame = frame;
  if (resized)
    for (size_t i = 0; i < fChildren.size(); ++i)
      fChildren[i]->ParentResized(dw, dh);
  if (fWindow && fHideLevel <= 0)
    InvalidateFrameInParent(frame);
  if ((fFlags & B_FRAME_EVENTS) != 0) {
    if (moved)
      FrameMoved(frame.LeftTop());
    if (resized)
      FrameResized(frame.Width(), frame.Height());
  }
}

// The mode holds four bits for each edge, from the top: left, top, right, bottom. An axis with
// neither edge set stays at the left or top. If the parent grows by 20, a frame from 10 to 90
// becomes 10 to 110 with left and right followed, 30 to 110 with both edges following the right,
// and 20 to 100 when centred.
void BView::ParentResized(float dw, float dh)
{
  uint32 l = (fResizingMode >> 12) & 0xf, t = (fResizingMode >> 8) & 0xf;
  uint32 r = (fResizingMode >> 4) & 0xf, b = fResizingMode & 0xf;
  if (l == 0 && r == 0)
    l = r = kit::follow::kLeft;
  if (t == 0 && b == 0)
    t = b = kit::follow::kTop;
  BRect frame = fFrame;
  frame.left += EdgeDelta(l, dw);
  frame.right += EdgeDelta(r, dw);
  frame.top += EdgeDelta(t, dh);
  frame.bottom += EdgeDelta(b, dh);
  SetFrameInternal(frame);
}

void BView::MoveTo(BPoint where)
{
  SetFrameInternal(fFrame.OffsetToCopy(where));
}

void BView::MoveBy(float dx, float dy)
{
  SetFrameInternal(fFrame.OffsetByCopy(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
  SetFrameInternal(BRect(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height));
}

void BView::ResizeBy(float dw, float dh)
{
  ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BView::GetPreferredSize(float* width, float* height)
{
  if (width)
    *width = fFrame.Width();
  if (height)
    *height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
  float width = 0, height = 0;
  GetPreferredSize(&width, &height);
  ResizeTo(width, height);
}

void BView::ScrollTo(BPoint where)
{
  if (where == fBoundsOrigin)
    return;
  // The children's frames are not touched; they move on screen because every conversion to the
  // parent subtracts this origin.
  fBoundsOrigin = where;
  Invalidate();
}

void BView::ScrollBy(float dx, float dy)
{
  ScrollTo(fBoundsOrigin + BPoint(dx, dy));
}

BPoint BView::ConvertToParent(BPoint p) const
{
  // With the frame at (10, 20) and scrolled to (0, 30), the point (5, 40) lies at (15, 30) in the
  // parent. ConvertFromParent is the exact reverse.
  return p - fBoundsOrigin + fFrame.LeftTop();
}

BRect BView::ConvertToParent(BRect r) const
{
  return r.OffsetByCopy(fFrame.LeftTop() - fBoundsOrigin);
}

BPoint BView::ConvertFromParent(BPoint p) const
{
  return p - fFrame.LeftTop() + fBoundsOrigin;
}

BRect BView::ConvertFromParent(BRect r) const
{
  return r.OffsetByCopy(fBoundsOrigin - fFrame.LeftTop());
}

BPoint BView::OriginInWindow() const
{
  // Carries the view's point (0, 0) up through each ancestor. In a scrolled view that point is not
  // the visible corner, and the result can be added to any point of the view because the
  // conversions only shift.
  BPoint origin;
  for (const BView* v = this; v; v = v->fParent)
    origin = v->ConvertToParent(origin);
  return origin;
}

BPoint BView::ConvertToWindow(BPoint p) const
{
  return p + OriginInWindow();
}

BRect BView::ConvertToWindow(BRect r) const
{
  return r.OffsetByCopy(OriginInWindow());
}

BPoint BView::ConvertFromWindow(BPoint p) const
{
  return p - OriginInWindow();
}

BRect BView::ConvertFromWindow(BRect r) const
{
  const BPoint o = OriginInWindow();
  return r.OffsetByCopy(-o.x, -o.y);
}

BPoint BView::ConvertToScreen(BPoint p) const
{
  p = ConvertToWindow(p);
  // Without a window the result stays in the coordinates reached by going up the tree.
  return fWindow ? fWindow->ConvertToScreen(p) : p;
}

BRect BView::ConvertToScreen(BRect r) const
{
  r = ConvertToWindow(r);
  return fWindow ? fWindow->ConvertToScreen(r) : r;
}

BPoint BView::ConvertFromScreen(BPoint p) const
{
  if (fWindow)
    p = fWindow->ConvertFromScreen(p);
  return ConvertFromWindow(p);
}

BRect BView::ConvertFromScreen(BRect r) const
{
  if (fWindow)
    r = fWindow->ConvertFromScreen(r);
  return ConvertFromWindow(r);
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
  auto display = kit::Display::Current();
  if (location)
    *location = ConvertFromScreen(display ? display->MousePosition() : BPoint());
  if (buttons)
    *buttons = display ? uint32(display->MouseButtons()) : 0;
}

BRect BView::VisibleWindowRect() const
{
  if (!fWindow || IsHidden())
    return BRect();
  BRect r = ConvertToWindow(Bounds());
  // Each ancestor's bounds cut the rectangle further, since a child is not drawn outside its
  // parents. Siblings lying on top are not considered.
  for (const BView* v = fParent; v; v = v->fParent)
    r = r & v->ConvertToWindow(v->Bounds());
  return r & fWindow->Bounds();
}

BView* BView::ViewAt(BPoint point)
{
  // `point` is in the parent's coordinates.
  if (fHideLevel > 0 || !fFrame.Contains(point))
    return nullptr;
  const BPoint local = ConvertFromParent(point);
  // Backwards, so that of overlapping children the one drawn last, on top, is hit. A child is
  // asked only for points inside this view, so a part sticking out of it cannot be hit.
  for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it)
    if (BView* hit = (*it)->ViewAt(local))
      return hit;
  return this;
}

// --- Redrawing ---

void BView::Invalidate()
{
  Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
  if (!fWindow || !rect.IsValid())
    return;
  const BRect visible = VisibleWindowRect();
  if (!visible.IsValid())
    return;
  // Cut to the bounds while still in view coordinates, then moved to window coordinates and cut to
  // what the ancestors let through.
  const BRect r = ConvertToWindow(rect & Bounds()) & visible;
  if (r.IsValid())
    fWindow->InvalidateInternal(r);
}

void BView::DrawTree(kit::Painter& painter, BRect update)
{
  // The top view: its parent is the window itself, at the window's origin.
  DrawRecursive(painter, BPoint(), FromPixels(painter.Clip()), update);
}

namespace {

// `from` without `hole`, as up to four rectangles appended to `out`.
void Subtract(const kit::PixelRect& from, const kit::PixelRect& hole, std::vector<kit::PixelRect>& out)
{
  const kit::PixelRect cut = from & hole;
  if (cut.IsEmpty()) {
    out.push_back(from);
    return;
  }
  // The strips above and below take the full width and those at the sides only the height of the
  // cut, so no pixel is in two pieces. With 0 to 9 both ways and a hole from 3 to 5, they are rows
  // 0 to 2, rows 6 to 9, and columns 0 to 2 and 6 to 9 of rows 3 to 5. Edges are inclusive, hence
  // the 1.
  if (from.top < cut.top)
    out.push_back({from.left, from.top, from.right, cut.top - 1});
  if (cut.bottom < from.bottom)
    out.push_back({from.left, cut.bottom + 1, from.right, from.bottom});
  if (from.left < cut.left)
    out.push_back({from.left, cut.top, cut.left - 1, cut.bottom});
  if (cut.right < from.right)
    out.push_back({cut.right + 1, cut.top, from.right, cut.bottom});
}

}  // namespace

// A view that counts as covering must paint its whole frame, because the parent leaves that area
// unfilled. A view colour ensures this; a transparent view counts only when fCoversFrame is set.
bool BView::CoversFrame() const
{
  return fHideLevel <= 0 && (fCoversFrame || !(fViewColor == B_TRANSPARENT_COLOR));
}

void BView::SetCoversFrameInternal(bool covers)
{
  fCoversFrame = covers;
}

// The view colour goes only where no child paints over it: nested views of the same size would
// otherwise each fill the same area once more. Whatever a Draw hook puts there is painted over
// by the child as well, so the fill is not missed under it.
void BView::FillAroundChildren(kit::Painter& painter, const kit::PixelRect& area, BPoint toWindow)
{
  const uint32 color = kit::PackColor(fViewColor);
  std::vector<kit::PixelRect> uncovered{area}, rest;
  for (const BView* child : fChildren) {
    if (!child->CoversFrame())
      continue;
    // Computed just as DrawRecursive computes the child's own frame, so the area left out here
    // matches the pixels the child paints, with no gap from different rounding.
    const kit::PixelRect frame = kit::PixelsOf(child->fFrame.OffsetByCopy(toWindow));
    rest.clear();
    for (const kit::PixelRect& piece : uncovered)
      Subtract(piece, frame, rest);
    uncovered.swap(rest);
    if (uncovered.empty())
      return;
  }
  for (const kit::PixelRect& piece : uncovered)
    painter.FillPixels(piece, color);
}

void BView::DrawRecursive(kit::Painter& painter, BPoint parentToWindow, BRect parentClip, BRect update)
{
  if (fHideLevel > 0)
    return;
  // Only clip, without the update area, goes on to the children; each of them cuts it to the
  // update itself.
  const kit::PixelRect clip = kit::PixelsOf(fFrame.OffsetByCopy(parentToWindow)) & ToPixels(parentClip);
  const kit::PixelRect area = clip & ToPixels(update);
  if (area.IsEmpty())
    return;
  // Added to a point in this view's coordinates, this gives its place in the window; for the
  // children it is their parentToWindow.
  const BPoint toWindow = parentToWindow + fFrame.LeftTop() - fBoundsOrigin;
  if (!(fViewColor == B_TRANSPARENT_COLOR)) {
    painter.SetClip(area);
    FillAroundChildren(painter, area, toWindow);
  }
  const BRect updateInView = FromPixels(area).OffsetByCopy(-toWindow.x, -toWindow.y);
  if (fFlags & B_WILL_DRAW) {
    painter.SetClip(area);
    painter.SetOrigin(toWindow);
    // The painter is known to the view only while one of its hooks runs, and is cleared straight
    // after.
    fPainter = &painter;
    Draw(updateInView);
    fPainter = nullptr;
  }
  for (size_t i = 0; i < fChildren.size(); ++i)
    fChildren[i]->DrawRecursive(painter, toWindow, FromPixels(clip), update);
  if (fFlags & B_WILL_DRAW) {
    // Set once more because the children have left their own clip and origin in the shared
    // painter.
    painter.SetClip(area);
    painter.SetOrigin(toWindow);
    fPainter = &painter;
    DrawAfterChildren(updateInView);
    fPainter = nullptr;
  }
}
