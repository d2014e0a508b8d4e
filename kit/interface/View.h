// BView: a rectangle of a window with its own coordinates, drawing state and place in the view tree.

#pragma once

#include <memory>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/interface/Font.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/GraphicsDefs.h"
#include "kit/support/Point.h"
#include "kit/support/Rect.h"

class BBitmap;
class BMessage;
class BWindow;

namespace kit {
class Painter;
struct PixelRect;
}

// A rectangle of a window with its own coordinate system, a node of the window's view tree.
//
// Geometry: Frame() is in the parent's coordinates, Bounds() in the view's own (origin 0, 0
// unless scrolled). Both include their edges: a frame (0, 0, 63, 31) covers 64 × 32 pixels.
// When the parent changes size, the view follows by its resizing mode (B_FOLLOW_...).
//
// Tree: AddChild appends (or inserts before a sibling); a view deletes its children in its
// destructor. AttachedToWindow runs parent before children, AllAttached children before parent.
//
// Hiding is counted: Hide twice needs Show twice. IsHidden() is true when the view or any
// parent is hidden (before attaching: by the view's own count). A hidden view never holds the
// keyboard focus: hiding takes the focus from the view and its children, and MakeFocus(true)
// on a hidden view does nothing.
//
// Messages: the default MessageReceived turns B_KEY_DOWN/B_KEY_UP into KeyDown/KeyUp and the
// mouse messages into MouseDown/MouseUp/MouseMoved (with "where" in view coordinates); any
// other code goes on to NextHandler() — the parent view, and from the top view the window.
// The default KeyDown passes the key message on the same way, so an unhandled key travels up.
//
// Drawing: Invalidate() marks an area; the window redraws it from its own thread once its queue
// is empty. For every view in the area (parents before children, siblings in order) the kit
// fills the visible part with the view colour (unless B_TRANSPARENT_COLOR; and not where a shown
// child covers it, as the child paints there anyway) and, with B_WILL_DRAW, calls Draw(updateRect). The drawing calls below work only inside Draw (or
// DrawAfterChildren); they are in view coordinates, clipped to the view's visible part and the
// area being redrawn. Colours are copied opaquely; bitmaps with alpha blend. Outside Draw they
// do nothing.
//
// Threads: like every handler, a view is used in its window's thread, or by a thread that holds
// the window's lock.
class BView : public BHandler {
public:
  BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
  ~BView() override;

  // --- Hooks ---
  virtual void AttachedToWindow() {}
  virtual void AllAttached() {}
  virtual void DetachedFromWindow() {}
  virtual void AllDetached() {}
  virtual void Draw(BRect updateRect);
  virtual void DrawAfterChildren(BRect updateRect);
  virtual void FrameMoved(BPoint newPosition);
  virtual void FrameResized(float newWidth, float newHeight);
  virtual void KeyDown(const char* bytes, int32 numBytes);
  virtual void KeyUp(const char* bytes, int32 numBytes);
  virtual void MouseDown(BPoint where);
  virtual void MouseUp(BPoint where);
  virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
  virtual void WindowActivated(bool active);
  virtual void MakeFocus(bool focus = true);
  virtual void GetPreferredSize(float* width, float* height);  // default: the current size
  virtual void ResizeToPreferred();
  virtual void SetFlags(uint32 flags);
  virtual void SetResizingMode(uint32 mode);
  virtual void Show();
  virtual void Hide();
  void MessageReceived(BMessage* message) override;

  // --- Tree ---
  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);  // the caller owns the child afterwards
  bool RemoveSelf();
  int32 CountChildren() const { return int32(fChildren.size()); }
  BView* ChildAt(int32 index) const;
  BView* NextSibling() const;
  BView* PreviousSibling() const;
  BView* Parent() const;  // null for a view added directly to a window
  BWindow* Window() const { return fWindow; }
  BView* FindView(const char* name) const;  // this view or a descendant

  // --- State ---
  uint32 Flags() const { return fFlags; }
  uint32 ResizingMode() const { return fResizingMode; }
  bool IsHidden() const;
  bool IsHidden(const BView* lookingFrom) const;
  bool IsFocus() const;

  // --- Geometry ---
  BRect Frame() const;
  BRect Bounds() const;
  BPoint LeftTop() const { return fBoundsOrigin; }
  void MoveTo(BPoint where);
  void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
  void MoveBy(float dx, float dy);
  void ResizeTo(float width, float height);
  void ResizeTo(BPoint size) { ResizeTo(size.x, size.y); }
  void ResizeBy(float dw, float dh);
  void ScrollTo(BPoint where);
  void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
  void ScrollBy(float dx, float dy);

  BPoint ConvertToParent(BPoint p) const;
  BRect ConvertToParent(BRect r) const;
  BPoint ConvertFromParent(BPoint p) const;
  BRect ConvertFromParent(BRect r) const;
  BPoint ConvertToWindow(BPoint p) const;  // window content coordinates
  BRect ConvertToWindow(BRect r) const;
  BPoint ConvertFromWindow(BPoint p) const;
  BRect ConvertFromWindow(BRect r) const;
  BPoint ConvertToScreen(BPoint p) const;
  BRect ConvertToScreen(BRect r) const;
  BPoint ConvertFromScreen(BPoint p) const;
  BRect ConvertFromScreen(BRect r) const;

  // The last pointer position the display saw, in view coordinates, and the buttons held then
  // (as in B_MOUSE_DOWN's "buttons"; 0 when none is held or there is no display).
  void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

  // --- Redrawing ---
  void Invalidate();
  void Invalidate(BRect rect);
  void Flush() const {}
  void Sync() const {}

  // --- Colours and fonts ---
  void SetViewColor(rgb_color color);
  void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(make_color(r, g, b, a)); }
  rgb_color ViewColor() const { return fViewColor; }
  void SetHighColor(rgb_color color);
  void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor(make_color(r, g, b, a)); }
  rgb_color HighColor() const { return fState.high; }
  void SetLowColor(rgb_color color);
  void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor(make_color(r, g, b, a)); }
  rgb_color LowColor() const { return fState.low; }
  virtual void SetFont(const BFont* font, uint32 properties = B_FONT_ALL);
  void GetFont(BFont* font) const;
  void SetFontSize(float size);
  float StringWidth(const char* string) const;
  float StringWidth(const char* string, int32 length) const;
  void GetFontHeight(font_height* height) const;
  void SetDrawingMode(drawing_mode mode) { fState.mode = mode; }
  drawing_mode DrawingMode() const { return fState.mode; }
  void SetPenSize(float size) { fState.penSize = size; }
  float PenSize() const { return fState.penSize; }
  void MovePenTo(BPoint p) { fState.pen = p; }
  void MovePenTo(float x, float y) { fState.pen = BPoint(x, y); }
  void MovePenBy(float dx, float dy) { fState.pen += BPoint(dx, dy); }
  BPoint PenLocation() const { return fState.pen; }
  void PushState();
  void PopState();

  // --- Drawing (inside Draw only) ---
  void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
  void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
  void StrokeLine(BPoint to, pattern p = B_SOLID_HIGH);  // from the pen; the pen moves to `to`
  void StrokeLine(BPoint from, BPoint to, pattern p = B_SOLID_HIGH);
  void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
  void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
  void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
  void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
  void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
  void FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
  // The string's baseline starts at `where` (or the pen); the pen moves to its end.
  void DrawString(const char* string);
  void DrawString(const char* string, BPoint where);
  void DrawString(const char* string, int32 length, BPoint where);
  void DrawBitmap(const BBitmap* bitmap);  // top-left corner at the pen
  void DrawBitmap(const BBitmap* bitmap, BPoint where);
  void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);  // scaled
  void DrawBitmapAsync(const BBitmap* bitmap, BPoint where) { DrawBitmap(bitmap, where); }

  // --- kit internals ---
  struct Internals;
  void SetWindowInternal(BWindow* window);  // attaches / detaches the subtree
  BRect VisibleWindowRect() const;  // the visible part in window coordinates (empty if hidden)
  BView* ViewAt(BPoint windowPoint);  // the deepest shown view under the point
  void DrawTree(kit::Painter& painter, BRect windowUpdate);
  void ParentResized(float dw, float dh);
  int32 HideLevel() const { return fHideLevel; }
  // A view with a transparent view colour that still paints every pixel of its frame says so,
  // and its parent does not fill its colour under it first.
  void SetCoversFrameInternal(bool covers);
  // Shown, and painting its whole frame (its view colour, or as it said).
  bool CoversFrame() const;

private:
  struct DrawState {
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    BFont font;
    BPoint pen;
    float penSize = 1.0f;
    drawing_mode mode = B_OP_COPY;
  };

  void AttachTree(BWindow* window);
  void CallAttached();
  void CallAllAttached();
  void CallDetached();
  void CallAllDetached();
  void DetachTree();
  void TakeFocusFromSubtree();
  bool IsAncestorOf(const BView* view) const;
  void SetFrameInternal(BRect newFrame);
  void InvalidateFrameInParent(BRect frame);
  BPoint OriginInWindow() const;  // window coordinates of this view's (0, 0)
  // parentToWindow: window coordinates of the parent's (0, 0); clip and update in pixels.
  void DrawRecursive(kit::Painter& painter, BPoint parentToWindow, BRect parentClip, BRect update);
  void FillAroundChildren(kit::Painter& painter, const kit::PixelRect& area, BPoint toWindow);
  bool PrepareDrawing();  // false outside Draw

  BView* fParent = nullptr;
  BWindow* fWindow = nullptr;
  std::vector<BView*> fChildren;  // owned
  BRect fFrame;
  BPoint fBoundsOrigin;
  uint32 fResizingMode;
  uint32 fFlags;
  int32 fHideLevel = 0;
  bool fAttachedNotified = false;
  bool fCoversFrame = false;
  rgb_color fViewColor = {255, 255, 255, 255};
  DrawState fState;
  std::vector<DrawState> fStateStack;
  kit::Painter* fPainter = nullptr;  // set while the view draws
};
