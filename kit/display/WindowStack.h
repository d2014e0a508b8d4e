// The display's windows: which exist and are shown, their order on screen and which one is active.

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/display/WindowLink.h"
#include "kit/support/Rect.h"

namespace kit {

// The display's windows: which exist, which are shown, their order on screen and which one is
// active. Normal windows lie at the bottom, floating windows above them, modal windows on top;
// within a layer alerts (B_MODAL_WINDOW_LOOK) stand above the other windows, and the window
// shown or activated last is on top. The active window is the top-most shown window that can
// take focus (not B_AVOID_FOCUS); while a modal window or an alert is shown, the keys stay with
// the one of them that was shown or clicked last, and the mouse buttons and wheel reach none of
// the other windows.
//
// Not locked by itself: the display calls it with its lock held. A change that alters what
// the screen shows adds the screen areas to redraw to `damage`; a change of the active window
// sends B_WINDOW_ACTIVATED to the windows concerned.
class WindowStack {
public:
  using Damage = std::vector<BRect>;

  struct Entry {
    std::shared_ptr<WindowLink> link;
    BRect frame;  // content frame on screen
    std::string title;
    bool shown = false;
    uint64 order = 0;  // raise counter: higher is nearer the top within a layer
  };

  // False when the window is known already.
  bool Add(const std::shared_ptr<WindowLink>& link, BRect frame, const char* title);
  bool Remove(WindowLink* link, Damage& damage);
  bool Show(WindowLink* link, Damage& damage);
  bool Hide(WindowLink* link, Damage& damage);
  bool SetFrame(WindowLink* link, BRect frame, Damage& damage);
  bool SetTitle(WindowLink* link, const char* title, Damage& damage);
  // Raises the window within its layer and makes it active if it can take focus.
  bool Activate(WindowLink* link, Damage& damage);
  // The next window down that can take focus becomes active, or none.
  bool Deactivate(WindowLink* link, Damage& damage);

  WindowLink* Active() const { return fActive; }
  const Entry* Find(const WindowLink* link) const;
  const Entry* Find(const BWindow* window) const;
  // The top-most shown window whose frame with its decoration holds the screen point.
  const Entry* TopAt(BPoint point) const;
  // True while a shown modal window or alert holds the input and `entry` is not one of them:
  // the mouse then leaves that window alone, as the keyboard does.
  bool IsHeldBack(const Entry* entry) const;
  // Shown windows, bottom to top.
  std::vector<const Entry*> ZOrder() const;
  // The windows that are shown, or all of them.
  std::vector<BMessenger> WindowTargets(bool shownOnly) const;

private:
  Entry* FindEntry(const WindowLink* link);
  // Picks the active window after a change: `preferred` if the policy lets it.
  void UpdateActive(WindowLink* preferred, Damage& damage);
  void SetInactive(WindowLink* link);

  std::vector<Entry> fEntries;
  uint64 fNextOrder = 1;
  WindowLink* fActive = nullptr;
};

}  // namespace kit
