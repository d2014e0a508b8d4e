// BWindow: a window on the screen, a looper with its own thread that owns a tree of views.

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

class BView;

namespace kit {
struct WindowLink;
}

// A window on the screen: a looper with its own thread and queue that owns a tree of views.
//
// The window starts hidden; the first Show() starts its thread. Frame() is the content area
// in screen coordinates (borders and title tab, if the look has any, lie outside it); Bounds()
// is the same area at (0, 0).
//
// Input: the display sends key messages to the active window, where they go to the focus view
// (PreferredHandler), or to the window itself when no view has the focus. Tab and Shift+Tab
// move the focus to the next or previous view with B_NAVIGABLE in tree order, skipping hidden
// views, before any view sees the key — unless the focus view itself lacks B_NAVIGABLE: such
// a view keeps the focus and gets the Tab as an ordinary key. A mouse click goes to the deepest shown view under the
// pointer, with "where" in that view's coordinates, "clicks" (1 or 2), "buttons", "modifiers"
// and "when". A close request from the display arrives as B_QUIT_REQUESTED.
//
// Drawing: invalidated areas are collected and drawn once the queue is empty (but at least
// every ~16 ms while messages keep coming), in the window's thread, into the window's own
// pixel buffer, which is then handed to the display. The display thread never touches views.
//
// Quit() takes the window off the screen, deletes its views and filters, then the window.
class BWindow : public BLooper {
public:
  BWindow(BRect frame, const char* title, window_type type, uint32 flags,
          uint32 workspace = B_CURRENT_WORKSPACE);
  BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
          uint32 workspace = B_CURRENT_WORKSPACE);
  ~BWindow() override;

  // --- Hooks ---
  void MessageReceived(BMessage* message) override;
  void DispatchMessage(BMessage* message, BHandler* handler) override;
  bool QuitRequested() override;
  void Quit() override;
  BHandler* PreferredHandler() override;  // the focus view, or the window
  virtual void WindowActivated(bool active);
  // The screen the window is on was shown (active) or hidden, e.g. the user switched the
  // desktop away from the till; there is one workspace, 0.
  virtual void WorkspaceActivated(int32 workspace, bool active);
  virtual void FrameMoved(BPoint newPosition);
  virtual void FrameResized(float newWidth, float newHeight);

  // --- Showing ---
  virtual void Show();
  virtual void Hide();
  bool IsHidden() const;
  void Activate(bool active = true);
  bool IsActive() const;

  // --- Geometry ---
  BRect Frame() const;
  BRect Bounds() const;
  void MoveTo(BPoint where);
  void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
  void MoveBy(float dx, float dy);
  void ResizeTo(float width, float height);
  void ResizeBy(float dw, float dh);
  void CenterOnScreen();
  BPoint ConvertToScreen(BPoint p) const;
  BRect ConvertToScreen(BRect r) const;
  BPoint ConvertFromScreen(BPoint p) const;
  BRect ConvertFromScreen(BRect r) const;

  // --- Views ---
  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;
  BView* FindView(const char* name) const;
  BView* FindView(BPoint point) const;  // the deepest shown view under a window point
  BView* CurrentFocus() const { return fFocus; }

  // --- Properties ---
  const char* Title() const { return fTitle.c_str(); }
  void SetTitle(const char* title);
  window_look Look() const { return fLook; }
  window_feel Feel() const { return fFeel; }
  // Moves the window into the layer of its new feel (an alert asked to float, for instance).
  status_t SetFeel(window_feel feel);
  uint32 Flags() const { return fFlags; }
  status_t SetFlags(uint32 flags);
  uint32 Workspaces() const { return fWorkspace; }

  // Draws what is invalid right now instead of waiting for the queue to empty.
  void UpdateIfNeeded();
  bool NeedsUpdate() const;

  // --- kit internals ---
  BView* TopView() const { return fTopView; }
  void SetFocusInternal(BView* view);
  void InvalidateInternal(BRect windowRect);  // window coordinates, any thread holding the lock
  std::shared_ptr<kit::WindowLink> Link() const { return fLink; }
  // True while the window has areas it has not drawn yet (for waiting until idle).
  bool HasPendingUpdate() const { return fUpdatePending.load(); }
  // Test seam: the clock (microseconds) that tells when a queue that never empties is due for a
  // drawing; set it before Show. An empty function puts system_time back.
  void SetDrawClockForTesting(std::function<bigtime_t()> clock);

private:
  void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspace);
  void DrawIfDue();
  void DrawNow();
  void HandleMouse(BMessage* message);
  bool HandleNavigation(BMessage* message);
  void NotifyActivated(BView* view, bool active);
  void RequestUpdate();
  BPoint ScreenOrigin() const;  // screen pixel of the window's (0, 0)

  std::string fTitle;
  window_look fLook = B_TITLED_WINDOW_LOOK;
  window_feel fFeel = B_NORMAL_WINDOW_FEEL;
  uint32 fFlags = 0;
  uint32 fWorkspace = B_CURRENT_WORKSPACE;
  BRect fFrame;
  BView* fTopView = nullptr;  // owned; holds the window's children
  BView* fFocus = nullptr;
  int32 fShowLevel = 1;
  bool fStarted = false;
  std::shared_ptr<kit::WindowLink> fLink;
  // Areas to redraw, window coordinates; guarded by the window's lock.
  std::vector<BRect> fInvalid;
  std::atomic<bool> fUpdatePending{false};  // an update message is queued or areas wait
  bigtime_t fFirstInvalid = 0;
  std::function<bigtime_t()> fDrawClock;  // empty: system_time
};
