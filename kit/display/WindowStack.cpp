// The order of the display's windows, which one is active, and where modal windows hold the input.

#include "kit/display/WindowStack.h"

#include <algorithm>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/display/Compositor.h"

namespace kit {
namespace {

// Keeps the windows in an unsorted list and derives the stacking from it on demand: ZOrder() sorts
// the shown entries, and both hit testing and the choice of the active window walk that result
// from its top end. Showing, hiding, raising or removing a window changes its entry first and then
// lets UpdateActive() settle the focus, so the choice is made on the new state. Entries with equal
// layer and equal look are told apart by a counter that grows with each show or activation.
int Layer(window_feel feel)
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

// A modal window or an alert that can take the keys holds all input while it is shown.
bool HoldsInput(const WindowLink& link)
{
  return (Layer(link.feel) == 2 || IsAlert(link)) && CanFocus(link);
}

void SendActivated(WindowLink* link, bool active)
{
  BMessage message(B_WINDOW_ACTIVATED);
  message.AddBool("active", active);
  link->windowTarget.SendMessage(&message);
}

BRect Decorated(const WindowStack::Entry& entry)
{
  return Compositor::Decorated(*entry.link, entry.frame);
}

}  // namespace

// The pointer leads into the vector's storage, so it holds only until Add() or Remove() changes
// fEntries.
WindowStack::Entry* WindowStack::FindEntry(const WindowLink* link)
{
  for (Entry& entry : fEntries)
    if (entry.link.get() == link)
      return &entry;
  return nullptr;
}

const WindowStack::Entry* WindowStack::Find(const WindowLink* link) const
{
  for (const Entry& entry : fEntries)
    if (entry.link.get() == link)
      return &entry;
  return nullptr;
}

const WindowStack::Entry* WindowStack::Find(const BWindow* window) const
{
  for (const Entry& entry : fEntries)
    if (entry.link->window == window)
      return &entry;
  return nullptr;
}

std::vector<const WindowStack::Entry*> WindowStack::ZOrder() const
{
  std::vector<const Entry*> order;
  for (const Entry& entry : fEntries)
    if (entry.shown)
      order.push_back(&entry);
  // Layer decides before look, and look before the counter: a floating window with order 9 still
  // lies below a modal one with order 2. Each shown entry drew its own counter value, so there are
  // no ties and the sort need not be stable.
  std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) {
    const int la = Layer(a->link->feel), lb = Layer(b->link->feel);
    if (la != lb)
      return la < lb;
    // Within a layer an alert stays above the windows that are not alerts.
    if (IsAlert(*a->link) != IsAlert(*b->link))
      return IsAlert(*b->link);
    return a->order < b->order;
  });
  return order;
}

const WindowStack::Entry* WindowStack::TopAt(BPoint point) const
{
  const std::vector<const Entry*> order = ZOrder();
  // ZOrder() puts the top-most window last, hence the walk from the back.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (Decorated(**it).Contains(point))
      return *it;
  return nullptr;
}

bool WindowStack::IsHeldBack(const Entry* entry) const
{
  // A window that holds input itself is not held back, even with another modal window above it. A
  // null entry, as TopAt() gives for a bare spot, skips this test and is held back whenever some
  // window holds input.
  if (entry && HoldsInput(*entry->link))
    return false;
  for (const Entry& other : fEntries)
    if (other.shown && HoldsInput(*other.link))
      return true;
  return false;
}

std::vector<BMessenger> WindowStack::WindowTargets(bool shownOnly) const
{
  std::vector<BMessenger> targets;
  if (shownOnly) {
    for (const Entry* entry : ZOrder())
      targets.push_back(entry->link->windowTarget);
  } else {
    for (const Entry& entry : fEntries)
      targets.push_back(entry.link->windowTarget);
  }
  return targets;
}

// Sends no message and adds no damage; a caller that wants the window to hear of it calls
// SendActivated() itself.
void WindowStack::SetInactive(WindowLink* link)
{
  fActive = nullptr;
  link->active.store(false);
}

// A shown modal window or alert keeps the focus from all windows below it; otherwise
// `preferred` wins when it can take focus, else the current one stays, else the top-most
// window that can.
void WindowStack::UpdateActive(WindowLink* preferred, Damage& damage)
{
  const std::vector<const Entry*> order = ZOrder();
  auto focusable = [](const Entry* e) { return CanFocus(*e->link); };
  WindowLink* next = nullptr;
  const Entry* topModal = nullptr;
  auto holdsKeys = [](const WindowLink& link) { return Layer(link.feel) == 2 || IsAlert(link); };
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (holdsKeys(*(*it)->link) && focusable(*it)) {
      topModal = *it;
      break;
    }
  // Looks the pointer up among the shown entries before reading through it, so a hidden or unknown
  // window simply counts as unable to take focus. isModal relies on this order of tests.
  auto shownFocusable = [&](WindowLink* link) {
    for (const Entry* e : order)
      if (e->link.get() == link)
        return focusable(e);
    return false;
  };
  auto isModal = [&](WindowLink* link) { return link && shownFocusable(link) && holdsKeys(*link); };
  if (topModal) {
    // With a modal window or alert up, a click on a normal window changes nothing: `preferred`
    // fails isModal and the active modal one keeps the keys. Among several modal ones `preferred`
    // wins, then the current one, then the top-most.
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
  // An unchanged choice ends here, so activating the active window again sends no second
  // B_WINDOW_ACTIVATED.
  if (next == fActive)
    return;
  WindowLink* old = fActive;
  fActive = next;
  // The window losing the focus is told before the one gaining it, and fActive already names the
  // new one by then.
  if (old) {
    old->active.store(false);
    SendActivated(old, false);
    if (const Entry* e = Find(old))
      damage.push_back(Decorated(*e));
  }
  if (next) {
    next->active.store(true);
    SendActivated(next, true);
    if (const Entry* e = Find(next))
      damage.push_back(Decorated(*e));
  }
}

// A new window starts hidden with order 0, so there is nothing to redraw and no focus to settle
// until Show().
bool WindowStack::Add(const std::shared_ptr<WindowLink>& link, BRect frame, const char* title)
{
  if (Find(link.get()))
    return false;
  Entry entry;
  entry.link = link;
  entry.frame = frame;
  entry.title = title ? title : "";
  fEntries.push_back(std::move(entry));
  return true;
}

bool WindowStack::Remove(WindowLink* link, Damage& damage)
{
  auto it = std::find_if(fEntries.begin(), fEntries.end(), [&](const Entry& e) { return e.link.get() == link; });
  if (it == fEntries.end())
    return false;
  // The area must be taken while the entry still exists; a hidden window covers nothing and adds
  // none.
  if (it->shown)
    damage.push_back(Decorated(*it));
  fEntries.erase(it);
  if (fActive == link)
    SetInactive(link);
  UpdateActive(nullptr, damage);
  return true;
}

bool WindowStack::Show(WindowLink* link, Damage& damage)
{
  Entry* entry = FindEntry(link);
  if (!entry || entry->shown)
    return false;
  entry->shown = true;
  // A fresh counter on every show brings a window that was hidden back above its equals, not to
  // its former place.
  entry->order = fNextOrder++;
  damage.push_back(Decorated(*entry));
  // For a window that avoids focus null is passed, so it comes up while the current active window
  // stays as it is.
  UpdateActive(CanFocus(*link) ? link : nullptr, damage);
  return true;
}

bool WindowStack::Hide(WindowLink* link, Damage& damage)
{
  Entry* entry = FindEntry(link);
  if (!entry || !entry->shown)
    return false;
  entry->shown = false;
  damage.push_back(Decorated(*entry));
  // Clearing fActive first means UpdateActive() finds no old window, so the hidden one gets its
  // deactivation message here and just once.
  if (fActive == link) {
    SetInactive(link);
    SendActivated(link, false);
  }
  UpdateActive(nullptr, damage);
  return true;
}

bool WindowStack::SetFrame(WindowLink* link, BRect frame, Damage& damage)
{
  Entry* entry = FindEntry(link);
  if (!entry || entry->frame == frame)
    return false;
  // Both the area left and the area newly covered need a redraw, so damage is added on each side
  // of the assignment.
  if (entry->shown)
    damage.push_back(Decorated(*entry));
  entry->frame = frame;
  if (entry->shown)
    damage.push_back(Decorated(*entry));
  return true;
}

bool WindowStack::SetTitle(WindowLink* link, const char* title, Damage& damage)
{
  Entry* entry = FindEntry(link);
  if (!entry)
    return false;
  entry->title = title ? title : "";
  // The title is stored even for a hidden window or a look without a title; only the redraw is
  // skipped.
  if (entry->shown && Compositor::ShowsTitle(link->look))
    damage.push_back(Decorated(*entry));
  return true;
}

bool WindowStack::Activate(WindowLink* link, Damage& damage)
{
  Entry* entry = FindEntry(link);
  if (!entry || !entry->shown)
    return false;
  // Raising happens even when the window cannot take focus; it moves up among its equals only,
  // since layer and look still decide first.
  entry->order = fNextOrder++;
  damage.push_back(Decorated(*entry));
  UpdateActive(CanFocus(*link) ? link : nullptr, damage);
  return true;
}

bool WindowStack::Deactivate(WindowLink* link, Damage& damage)
{
  if (fActive != link)
    return false;
  const std::vector<const Entry*> order = ZOrder();
  WindowLink* next = nullptr;
  // Takes the top-most other window that accepts focus. The counters are left alone, so the window
  // giving up the focus keeps its place on screen.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->link.get() != link && CanFocus(*(*it)->link)) {
      next = (*it)->link.get();
      break;
    }
  if (next) {
    UpdateActive(next, damage);
  } else {
    SetInactive(link);
    SendActivated(link, false);
  }
  return true;
}

}  // namespace kit
