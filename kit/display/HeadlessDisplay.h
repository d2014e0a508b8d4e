// The in-memory display for tests and screenshots: a screen of a chosen size and injected input.

#pragma once

#include <string>
#include <vector>

#include "kit/support/GraphicsDefs.h"
#include "kit/support/Point.h"
#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

class BView;
class BWindow;

namespace kit {

// The in-memory display that tests and screenshots use: a screen of a chosen size, input
// injected by the caller, no sound. Typical use:
//
//   kit::HeadlessDisplayScope display(1024, 768);   // Start() ... Stop()
//   auto* window = new BWindow(...); window->AddChild(view); window->Show();
//   ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
//   kit::HeadlessDisplay::TypeText("4012");
//   kit::HeadlessDisplay::KeyDown(B_ESCAPE_KEY, "\x1b");
//   ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
//   EXPECT_EQ(kit::HeadlessDisplay::Pixel(10, 10), make_color(20, 200, 0));
//
// Injected input takes the same way as the SDL backend's: keys to the active window's focus
// view, clicks to the window under the point. All functions are static and thread-safe.
class HeadlessDisplay {
public:
  // Opens and installs a headless display (replacing any open display).
  static void Start(int32 width = 1024, int32 height = 768);
  // Uninstalls it. Windows still open keep running but draw nothing more.
  static void Stop();
  static bool IsRunning();

  // --- Input ---
  // A B_KEY_DOWN with "bytes" = bytes (its first byte as "byte"), "key" = rawKey.
  static void KeyDown(int32 rawKey, const char* bytes, uint32 modifiers = 0);
  // A B_KEY_UP with the same fields.
  static void KeyUp(int32 rawKey, const char* bytes, uint32 modifiers = 0);
  // A B_UNMAPPED_KEY_DOWN (a key that produces no character), e.g. 92, the left Control key.
  static void UnmappedKeyDown(int32 rawKey, uint32 modifiers = 0);
  static void UnmappedKeyUp(int32 rawKey, uint32 modifiers = 0);
  // One B_KEY_DOWN per UTF-8 character, with the raw code of its key on a German keyboard
  // (0 for characters without a key).
  static void TypeText(const char* utf8);
  // A key by its platform byte: B_ENTER, B_ESCAPE, B_LEFT_ARROW, B_BACKSPACE, B_SPACE, ...
  static void PressKey(uint8 byte, uint32 modifiers = 0);
  // F1..F12 (number 1..12): byte B_FUNCTION_KEY, "key" B_F1_KEY + number − 1.
  static void FunctionKey(int32 number, uint32 modifiers = 0);
  // A mouse button press and release at a screen point; clicks 2 is a double click.
  static void Click(BPoint screenPoint, int32 clicks = 1, int32 buttons = 1, uint32 modifiers = 0);
  static void DoubleClick(BPoint screenPoint) { Click(screenPoint, 2); }
  static void MouseMove(BPoint screenPoint);
  // The mouse wheel turned by `notches` at a screen point (positive: towards the user, down).
  static void Wheel(BPoint screenPoint, float notches);
  // As closing the screen: every shown window gets B_QUIT_REQUESTED.
  static void CloseRequest();
  // A button pressed or released at a screen point without the other half of a click;
  // `buttons` are those held afterwards (0 once all are released).
  static void MouseDown(BPoint screenPoint, int32 buttons = 1);
  static void MouseUp(BPoint screenPoint, int32 buttons = 0);
  // As hiding the screen (false) and showing it again (true).
  static void SetWorkspaceActive(bool active);

  // --- Waiting ---
  // Returns once every looper is idle (queue empty and not inside a handler), every window has
  // drawn what was invalidated and the screen is composed; false on timeout.
  static bool WaitForIdle(bigtime_t timeout = 30000000);

  // --- Reading the screen ---
  static rgb_color Pixel(int32 x, int32 y);  // alpha 255; black outside the screen
  static rgb_color Pixel(BPoint p) { return Pixel(int32(p.x), int32(p.y)); }
  // The screen as 0x00RRGGBB values, row by row.
  static std::vector<uint32> Pixels();
  // The first frame the screen showed, as Pixels(); empty while it has shown none (a screen
  // shows nothing before some window has drawn a frame of its own).
  static std::vector<uint32> FirstShownFrame();
  static bool SavePNG(const char* path);
  // Frames on screen (content area; inclusive edges, as BRect).
  static BRect WindowFrame(const BWindow* window);
  // The view's frame in screen coordinates (call while the view's window is idle or locked).
  static BRect ViewFrame(const BView* view);
  static BWindow* ActiveWindow();
  static std::vector<BWindow*> WindowsFrontToBack();
  static bool IsCursorHidden();
  // Counts pixels in a screen rectangle that differ from `color`.
  static int32 CountPixelsNot(BRect screenRect, rgb_color color);

  // --- Counting the work of drawing ---
  // Since Start(): pixels the windows wrote while drawing (every fill, text and bitmap counts
  // what it covered), and pixels composed into the screen. Compare two readings taken while idle.
  static uint64 DrawnPixels();
  static uint64 ComposedPixels();
};

// Starts a headless display for a scope (a test fixture member).
class HeadlessDisplayScope {
public:
  explicit HeadlessDisplayScope(int32 width = 1024, int32 height = 768) { HeadlessDisplay::Start(width, height); }
  ~HeadlessDisplayScope() { HeadlessDisplay::Stop(); }
  HeadlessDisplayScope(const HeadlessDisplayScope&) = delete;
  HeadlessDisplayScope& operator=(const HeadlessDisplayScope&) = delete;
};

}  // namespace kit
