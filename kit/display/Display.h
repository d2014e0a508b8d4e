// The screen server of the process: the screen, the composing thread, input routing and its two backends.

#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/app/Messenger.h"
#include "kit/display/Compositor.h"
#include "kit/display/WindowLink.h"
#include "kit/display/WindowStack.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

class BMessage;
class BWindow;

namespace kit {

// The screen server of the process: owns the screen, composes the shown windows in z-order on
// its own thread and routes input. The order of the windows and which one is active is the
// window stack's (WindowStack.h); what the screen shows is the compositor's (Compositor.h).
// Keys go to the active window; a click activates the window under the pointer and goes to it.
//
// Two backends: SDL (a full-screen SDL window is the screen) and headless (an in-memory screen
// for tests, HeadlessDisplay.h). Windows talk to Current(); without a display they keep working
// but draw nothing.
class Display {
public:
  virtual ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // The open display, or null.
  static std::shared_ptr<Display> Current();

  BRect Frame() const;  // (0, 0, width − 1, height − 1)
  int32 Width() const;
  int32 Height() const;
  virtual bool HasAudio() const = 0;
  virtual const char* BackendName() const = 0;

  // --- Windows (any thread) ---
  void AddWindow(const std::shared_ptr<WindowLink>& link, BRect frame, const char* title);
  void RemoveWindow(WindowLink* link);
  void ShowWindow(WindowLink* link);
  void HideWindow(WindowLink* link);
  void SetWindowFrame(WindowLink* link, BRect frame);
  void SetWindowTitle(WindowLink* link, const char* title);
  // Raises the window within its layer and makes it active if it can take focus.
  void ActivateWindow(WindowLink* link);
  void DeactivateWindow(WindowLink* link);
  // The window finished drawing these parts of itself (window coordinates), covering
  // `pixelsWritten` pixels of its buffer while it drew them.
  void WindowDrawn(WindowLink* link, const std::vector<BRect>& windowRects, uint64 pixelsWritten);

  // --- Input (the backend's thread, or a test injecting) ---
  // Sends a key message (B_KEY_DOWN, B_UNMAPPED_KEY_DOWN, ...) to the active window.
  void DeliverKey(const BMessage& message);
  void DeliverMouse(uint32 what, BPoint screenPoint, int32 clicks, int32 buttons, uint32 modifiers);
  // The wheel turned by `notches` (positive towards the user) with the pointer at the screen
  // point: B_MOUSE_WHEEL_CHANGED to the window under the pointer.
  void DeliverWheel(BPoint screenPoint, float notches);
  // The screen is being closed: every shown window gets B_QUIT_REQUESTED.
  void DeliverCloseRequest();
  // The screen was hidden (false) or shown again (true): every window gets
  // B_WORKSPACE_ACTIVATED for workspace 0, once per change.
  void DeliverWorkspaceActivated(bool active);
  void SetModifiers(uint32 modifiers) { fModifiers.store(modifiers); }
  uint32 Modifiers() const { return fModifiers.load(); }
  BPoint MousePosition() const;
  // The mouse buttons held, as of the last mouse message delivered (B_PRIMARY_MOUSE_BUTTON, ...).
  int32 MouseButtons() const { return fButtons.load(); }

  void SetCursorHidden(bool hidden);
  bool IsCursorHidden() const { return fCursorHidden.load(); }

  // --- Queries (tests) ---
  BWindow* ActiveWindow() const;
  std::vector<BWindow*> WindowsFrontToBack() const;  // shown windows, top-most first
  BRect WindowFrame(const BWindow* window) const;    // content frame on screen; invalid if unknown
  // True when nothing is waiting to be composed.
  bool IsComposed() const;
  // Returns once nothing is waiting to be composed (true), false when the timeout passed first.
  bool WaitUntilComposed(bigtime_t timeout) const;
  // Copy of the composed screen (0x00RRGGBB per pixel, row by row).
  std::vector<uint32> ScreenCopy() const;
  uint32 ScreenPixel(int32 x, int32 y) const;
  // Counts of work since the display opened: pixels the windows wrote while drawing, and
  // pixels composed into the screen.
  uint64 DrawnPixels() const { return fDrawnPixels.load(); }
  uint64 ComposedPixels() const { return fCompositor.ComposedPixels(); }

  // --- Installing the process-wide display ---
  static void Install(std::shared_ptr<Display> display);
  static void Uninstall();

protected:
  Display(int32 width, int32 height);

  // Ends the backend's thread; called once when the display is uninstalled. Afterwards the
  // object may still be used by windows that hold it, but nothing is composed or shown.
  virtual void Shutdown() {}

  // Composes what is dirty into the screen buffer and returns what the backend is to show:
  // nothing until some window's own frame has been composed, so that the first frame shown is
  // the program's (never the bare desktop colour), then the whole screen once, then the
  // composed rectangles (none when there was nothing). Runs in the backend's thread.
  std::vector<BRect> ComposeToShow();
  // The first frame to be shown has just been composed (the backend's thread, before anyone
  // waiting for the screen to be composed goes on).
  virtual void FirstFrameComposed() {}
  // Something needs composing (or the cursor changed): wake the backend's thread.
  virtual void Wake() = 0;
  // Changes the screen size (the backend's thread); everything becomes dirty.
  void ResizeScreen(int32 width, int32 height);
  // The whole screen must be composed and shown again (it was exposed).
  void DirtyAll();
  // Called with the screen lock held: the composed pixels.
  const std::vector<uint32>& ScreenPixelsLocked() const { return fCompositor.PixelsLocked(); }
  std::mutex& ScreenLock() const { return fCompositor.ScreenLock(); }
  bool HasDirty() const;
  // Some window's own pixels have been composed (a first real frame exists).
  bool HasComposedContent() const { return fCompositor.HasComposedContent(); }
  // Called by the backend after a compose round, to wake threads waiting for IsComposed.
  void NotifyComposed();

private:
  // Runs a change of the stack under the lock, adds what it left to redraw and wakes the
  // backend when anything changed.
  void ChangeStack(const std::function<bool(WindowStack::Damage&)>& change);

  // The stack, the compositor's dirty list and size, the mouse; never held while taking the
  // screen lock or a pixel lock.
  mutable std::mutex fMutex;
  WindowStack fStack;
  Compositor fCompositor;
  BPoint fMouse;
  bool fComposing = false;
  bool fFirstFrameShown = false;  // the backend's thread only

  mutable std::condition_variable fComposedCondition;
  std::atomic<uint32> fModifiers{0};
  std::atomic<int32> fButtons{0};
  bool fWorkspaceActive = true;  // under fMutex
  std::atomic<bool> fCursorHidden{false};
  std::atomic<uint64> fDrawnPixels{0};
  // Finds the default font files while the program starts (fonts::FindDefaultFaces).
  std::thread fFaceFinder;

  friend class HeadlessDisplay;
};

// The SDL display opening on a thread of its own from construction on, so that the program can
// read its data in the meantime. Wait() blocks until it is open, then installs it.
class DisplayOpeningSDL {
public:
  DisplayOpeningSDL();
  // A display never waited for is closed again.
  ~DisplayOpeningSDL();
  DisplayOpeningSDL(const DisplayOpeningSDL&) = delete;
  DisplayOpeningSDL& operator=(const DisplayOpeningSDL&) = delete;

  // True once the display is open and installed; false, with the reason in *error, when it
  // could not be opened. Every call gives the first call's answer.
  bool Wait(std::string* error);

private:
  std::shared_ptr<Display> fDisplay;
  bool fAnswered = false;
  bool fOpen = false;
  std::string fError;
};

// Opens the SDL display (a borderless full-screen window) and installs it. On failure the
// program ends with a message on standard error and exit status 1.
void OpenDisplayOrExit();
// Opens and installs the SDL display; on failure returns false with the reason in *error.
bool OpenDisplaySDL(std::string* error);
// Stops and uninstalls whatever display is open.
void CloseDisplay();

}  // namespace kit
