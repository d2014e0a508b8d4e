#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/app/Messenger.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

class BMessage;
class BWindow;

namespace kit {

// What a window shares with the display. The window thread draws into `pixels` while it holds
// `pixelLock` and then tells the display which part changed; the display thread copies from
// them while composing. Pixels are 0xAARRGGBB, `width` × `height`, rows without padding.
struct WindowLink {
  BWindow* window = nullptr;  // identity only: the display never calls into windows or views
  BMessenger focusTarget;     // the window's preferred handler (keys)
  BMessenger windowTarget;    // the window itself (mouse, activation, close)
  window_look look = B_TITLED_WINDOW_LOOK;
  window_feel feel = B_NORMAL_WINDOW_FEEL;
  uint32 flags = 0;

  std::mutex pixelLock;
  int32 width = 0;
  int32 height = 0;
  std::vector<uint32> pixels;
  bool hasContent = false;  // nothing is shown before the first finished frame

  std::atomic<bool> active{false};
};

// The screen server of the process: owns the screen, composes the shown windows in z-order on
// its own thread and routes input. Normal windows lie at the bottom, floating windows above
// them, modal windows on top; within a layer alerts (B_MODAL_WINDOW_LOOK) stand above the
// other windows, and the window shown or activated last is on top. Keys go to the active
// window — the top-most shown window that can take focus (not B_AVOID_FOCUS); a click
// activates the window under the pointer and goes to it. While a modal window or an alert is
// shown, the keys stay with the one of them that was shown or clicked last.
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
  // The window finished drawing this part of itself (window coordinates).
  void WindowDrawn(WindowLink* link, BRect windowRect);

  // --- Input (the backend's thread, or a test injecting) ---
  // Sends a key message (B_KEY_DOWN, B_UNMAPPED_KEY_DOWN, ...) to the active window.
  void DeliverKey(const BMessage& message);
  void DeliverMouse(uint32 what, BPoint screenPoint, int32 clicks, int32 buttons, uint32 modifiers);
  // The screen is being closed: every shown window gets B_QUIT_REQUESTED.
  void DeliverCloseRequest();
  void SetModifiers(uint32 modifiers) { fModifiers.store(modifiers); }
  uint32 Modifiers() const { return fModifiers.load(); }
  BPoint MousePosition() const;

  void SetCursorHidden(bool hidden);
  bool IsCursorHidden() const { return fCursorHidden.load(); }

  // --- Queries (tests) ---
  BWindow* ActiveWindow() const;
  std::vector<BWindow*> WindowsFrontToBack() const;  // shown windows, top-most first
  BRect WindowFrame(const BWindow* window) const;    // content frame on screen; invalid if unknown
  // True when nothing is waiting to be composed.
  bool IsComposed() const;
  // Copy of the composed screen (0x00RRGGBB per pixel, row by row).
  std::vector<uint32> ScreenCopy() const;
  uint32 ScreenPixel(int32 x, int32 y) const;

  // --- Installing the process-wide display ---
  static void Install(std::shared_ptr<Display> display);
  static void Uninstall();

protected:
  Display(int32 width, int32 height);

  // Ends the backend's thread; called once when the display is uninstalled. Afterwards the
  // object may still be used by windows that hold it, but nothing is composed or shown.
  virtual void Shutdown() {}

  // Composes what is dirty into the screen buffer; returns the composed rectangles (none when
  // there was nothing). Runs in the backend's thread.
  std::vector<BRect> Compose();
  // Something needs composing (or the cursor changed): wake the backend's thread.
  virtual void Wake() = 0;
  // Changes the screen size (the backend's thread); everything becomes dirty.
  void ResizeScreen(int32 width, int32 height);
  // The whole screen must be composed and shown again (it was exposed).
  void DirtyAll();
  // Called with the screen lock held: the composed pixels.
  const std::vector<uint32>& ScreenPixelsLocked() const { return fScreen; }
  std::mutex& ScreenLock() const { return fScreenLock; }
  bool HasDirty() const;
  // Called by the backend after a compose round, to wake threads waiting for IsComposed.
  void NotifyComposed();

private:
  struct Entry {
    std::shared_ptr<WindowLink> link;
    BRect frame;
    std::string title;
    bool shown = false;
    uint64 order = 0;  // raise counter: higher is nearer the top within a layer
  };

  static int Layer(window_feel feel);
  static BRect Decorated(const Entry& entry);
  Entry* FindLocked(const WindowLink* link);
  const Entry* FindLocked(const BWindow* window) const;
  void AddDirtyLocked(BRect screenRect);
  void UpdateActiveLocked(WindowLink* preferred);
  std::vector<const Entry*> ZOrderLocked() const;  // bottom to top, shown only
  void DrawDecoration(const Entry& entry, BRect clip, uint32* screen, int32 stride);

  mutable std::mutex fMutex;  // windows, order, dirty list; never held while taking a pixel lock
  std::vector<Entry> fEntries;
  std::vector<BRect> fDirty;
  uint64 fNextOrder = 1;
  WindowLink* fActive = nullptr;
  int32 fWidth;
  int32 fHeight;
  BPoint fMouse;
  bool fComposing = false;

  mutable std::mutex fScreenLock;  // the composed screen; taken before pixel locks
  std::vector<uint32> fScreen;

  mutable std::condition_variable fComposedCondition;
  std::atomic<uint32> fModifiers{0};
  std::atomic<bool> fCursorHidden{false};

  friend class HeadlessDisplay;
};

// Opens the SDL display (a borderless full-screen window) and installs it. On failure the
// program ends with a message on standard error and exit status 1.
void OpenDisplayOrExit();
// Opens and installs the SDL display; on failure returns false with the reason in *error.
bool OpenSDLDisplay(std::string* error);
// Stops and uninstalls whatever display is open.
void CloseDisplay();

}  // namespace kit
