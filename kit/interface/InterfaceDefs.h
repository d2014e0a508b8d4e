// Constants of the interface kit: keys, modifiers, window looks and feels, view flags and colours.

#pragma once

#include "kit/support/GraphicsDefs.h"
#include "kit/support/SupportDefs.h"

// Constants of the interface kit: keys, modifiers, window looks and feels, view flags and
// resizing modes, alignment, system colours.

// --- Keys ---------------------------------------------------------------------------------
// "byte" of a B_KEY_DOWN for the keys that produce no printable character.
enum : uint8 {
  B_BACKSPACE = 8,
  B_TAB = 9,
  B_ENTER = 10,
  B_RETURN = 10,
  B_SPACE = 32,
  B_ESCAPE = 27,
  B_LEFT_ARROW = 28,
  B_RIGHT_ARROW = 29,
  B_UP_ARROW = 30,
  B_DOWN_ARROW = 31,
  B_INSERT = 5,
  B_DELETE = 127,
  B_HOME = 1,
  B_END = 4,
  B_PAGE_UP = 11,
  B_PAGE_DOWN = 12,
  B_FUNCTION_KEY = 16,  // "key" then tells which function key
};

// Raw key codes ("key" field): the physical keys. The full table is in kit/display/KeyMap.cpp.
enum : int32 {
  B_ESCAPE_KEY = 1,
  B_F1_KEY = 2,
  B_F2_KEY = 3,
  B_F3_KEY = 4,
  B_F4_KEY = 5,
  B_F5_KEY = 6,
  B_F6_KEY = 7,
  B_F7_KEY = 8,
  B_F8_KEY = 9,
  B_F9_KEY = 10,
  B_F10_KEY = 11,
  B_F11_KEY = 12,
  B_F12_KEY = 13,
  B_PRINT_KEY = 14,
  B_SCROLL_KEY = 15,
  B_PAUSE_KEY = 16,
  B_LEFT_CONTROL_RAW_KEY = 92,  // a barcode scanner's framing key
};

// "modifiers" field and modifiers().
enum : uint32 {
  B_SHIFT_KEY = 0x00000001,
  B_COMMAND_KEY = 0x00000002,  // Alt on a PC keyboard
  B_CONTROL_KEY = 0x00000004,
  B_CAPS_LOCK = 0x00000008,
  B_SCROLL_LOCK = 0x00000010,
  B_NUM_LOCK = 0x00000020,
  B_OPTION_KEY = 0x00000040,  // AltGr and the Windows keys
  B_MENU_KEY = 0x00000080,
  B_LEFT_SHIFT_KEY = 0x00000100,
  B_RIGHT_SHIFT_KEY = 0x00000200,
  B_LEFT_COMMAND_KEY = 0x00000400,
  B_RIGHT_COMMAND_KEY = 0x00000800,
  B_LEFT_CONTROL_KEY = 0x00001000,
  B_RIGHT_CONTROL_KEY = 0x00002000,
  B_LEFT_OPTION_KEY = 0x00004000,
  B_RIGHT_OPTION_KEY = 0x00008000,
};

// The modifier keys held right now, as the display last saw them (0 without a display).
uint32 modifiers();

// Mouse buttons ("buttons" field).
enum : int32 {
  B_PRIMARY_MOUSE_BUTTON = 0x01,
  B_SECONDARY_MOUSE_BUTTON = 0x02,
  B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// Transit codes of MouseMoved.
enum : uint32 { B_ENTERED_VIEW = 0, B_INSIDE_VIEW, B_EXITED_VIEW, B_OUTSIDE_VIEW };

// --- Screens ------------------------------------------------------------------------------
struct screen_id {
  int32 id;
};
constexpr screen_id B_MAIN_SCREEN_ID = {0};

// --- Windows ------------------------------------------------------------------------------
enum window_type {
  B_UNTYPED_WINDOW = 0,
  B_TITLED_WINDOW = 1,
  B_MODAL_WINDOW = 3,
  B_DOCUMENT_WINDOW = 11,
  B_BORDERED_WINDOW = 20,
  B_FLOATING_WINDOW = 21,
};

enum window_look {
  B_BORDERED_WINDOW_LOOK = 20,  // a thin border, no title tab
  B_NO_BORDER_WINDOW_LOOK = 19,
  B_TITLED_WINDOW_LOOK = 1,
  B_DOCUMENT_WINDOW_LOOK = 11,
  B_MODAL_WINDOW_LOOK = 3,
  B_FLOATING_WINDOW_LOOK = 7,
};

// There is one application per screen here, so "app" and "all" feels stack alike: floating
// windows above normal ones, modal ones above everything.
enum window_feel {
  B_NORMAL_WINDOW_FEEL = 0,
  B_MODAL_SUBSET_WINDOW_FEEL = 2,
  B_MODAL_APP_WINDOW_FEEL = 1,
  B_MODAL_ALL_WINDOW_FEEL = 3,
  B_FLOATING_SUBSET_WINDOW_FEEL = 5,
  B_FLOATING_APP_WINDOW_FEEL = 4,
  B_FLOATING_ALL_WINDOW_FEEL = 6,
};

enum : uint32 {
  B_NOT_MOVABLE = 0x00000001,
  B_NOT_RESIZABLE = 0x00000002,
  B_NOT_H_RESIZABLE = 0x00000004,
  B_NOT_V_RESIZABLE = 0x00000008,
  B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
  B_NOT_CLOSABLE = 0x00000020,
  B_NOT_ZOOMABLE = 0x00000040,
  B_AVOID_FRONT = 0x00000080,
  B_NO_WORKSPACE_ACTIVATION = 0x00000100,
  B_OUTLINE_RESIZE = 0x00001000,
  B_AVOID_FOCUS = 0x00002000,  // never becomes the active window, never gets keys
  B_NOT_MINIMIZABLE = 0x00004000,
  B_ASYNCHRONOUS_CONTROLS = 0x00080000,
  B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
  B_AUTO_UPDATE_SIZE_LIMITS = 0x00200000,
};

constexpr uint32 B_CURRENT_WORKSPACE = 0;
constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;

// --- Views --------------------------------------------------------------------------------
enum : uint32 {
  B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
  B_WILL_DRAW = 0x20000000u,  // Draw() is called; without it the view shows its view colour only
  B_PULSE_NEEDED = 0x04000000u,
  B_NAVIGABLE_JUMP = 0x08000000u,
  B_NAVIGABLE = 0x02000000u,  // Tab may move the focus here (disabled controls clear it)
  B_FRAME_EVENTS = 0x01000000u,  // FrameResized / FrameMoved are called
  B_INPUT_METHOD_AWARE = 0x00800000u,
  B_DRAW_ON_CHILDREN = 0x00400000u,
  B_SUBPIXEL_PRECISE = 0x00200000u,
};

// Resizing modes: one nibble per edge (left, top, right, bottom, from the high nibble down)
// saying which edge of the parent that edge keeps its distance to.
namespace kit::follow {
constexpr uint32 kTop = 1, kLeft = 2, kBottom = 3, kRight = 4, kCenter = 5;
constexpr uint32 Rule(uint32 l, uint32 t, uint32 r, uint32 b) { return (l << 12) | (t << 8) | (r << 4) | b; }
}  // namespace kit::follow

enum : uint32 {
  B_FOLLOW_NONE = 0,  // as B_FOLLOW_LEFT | B_FOLLOW_TOP
  B_FOLLOW_LEFT = kit::follow::Rule(kit::follow::kLeft, 0, kit::follow::kLeft, 0),
  B_FOLLOW_RIGHT = kit::follow::Rule(kit::follow::kRight, 0, kit::follow::kRight, 0),
  B_FOLLOW_LEFT_RIGHT = kit::follow::Rule(kit::follow::kLeft, 0, kit::follow::kRight, 0),
  B_FOLLOW_H_CENTER = kit::follow::Rule(kit::follow::kCenter, 0, kit::follow::kCenter, 0),
  B_FOLLOW_TOP = kit::follow::Rule(0, kit::follow::kTop, 0, kit::follow::kTop),
  B_FOLLOW_BOTTOM = kit::follow::Rule(0, kit::follow::kBottom, 0, kit::follow::kBottom),
  B_FOLLOW_TOP_BOTTOM = kit::follow::Rule(0, kit::follow::kTop, 0, kit::follow::kBottom),
  B_FOLLOW_V_CENTER = kit::follow::Rule(0, kit::follow::kCenter, 0, kit::follow::kCenter),
  B_FOLLOW_ALL_SIDES = kit::follow::Rule(kit::follow::kLeft, kit::follow::kTop, kit::follow::kRight,
                                         kit::follow::kBottom),
  B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
};

enum alignment {
  B_ALIGN_LEFT = 0,
  B_ALIGN_RIGHT = 1,
  B_ALIGN_CENTER = 2,
  B_ALIGN_HORIZONTAL_CENTER = B_ALIGN_CENTER,
};

enum vertical_alignment {
  B_ALIGN_TOP = 0x10,
  B_ALIGN_MIDDLE = 0x20,
  B_ALIGN_BOTTOM = 0x30,
};

enum orientation { B_HORIZONTAL = 0, B_VERTICAL = 1 };

enum border_style { B_PLAIN_BORDER, B_FANCY_BORDER, B_NO_BORDER };

// Truncation modes of BFont::TruncateString; unknown values truncate at the end.
enum : uint32 {
  B_TRUNCATE_END = 0,
  B_TRUNCATE_BEGINNING = 1,
  B_TRUNCATE_MIDDLE = 2,
  B_TRUNCATE_SMART = 3,
};

// --- Drawing ------------------------------------------------------------------------------
// An 8 × 8 bit pattern. Only the two solid patterns are honoured: B_SOLID_LOW draws with the
// low colour, every other pattern with the high colour.
struct pattern {
  uint8 data[8];
  constexpr bool operator==(const pattern& o) const
  {
    for (int i = 0; i < 8; ++i)
      if (data[i] != o.data[i])
        return false;
    return true;
  }
};
constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

// Colours are copied opaquely (their alpha is ignored); only bitmaps with an alpha channel
// blend. The drawing mode is remembered for views that ask, but does not change that.
enum drawing_mode {
  B_OP_COPY,
  B_OP_OVER,
  B_OP_ERASE,
  B_OP_INVERT,
  B_OP_ADD,
  B_OP_SUBTRACT,
  B_OP_BLEND,
  B_OP_MIN,
  B_OP_MAX,
  B_OP_SELECT,
  B_OP_ALPHA,
};

// A view colour that means "do not fill the view before drawing".
constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;

enum color_which {
  B_PANEL_BACKGROUND_COLOR = 1,
  B_PANEL_TEXT_COLOR = 10,
  B_DOCUMENT_BACKGROUND_COLOR = 11,
  B_DOCUMENT_TEXT_COLOR = 12,
  B_CONTROL_BACKGROUND_COLOR = 13,
  B_CONTROL_TEXT_COLOR = 14,
  B_CONTROL_BORDER_COLOR = 15,
  B_CONTROL_HIGHLIGHT_COLOR = 16,
  B_NAVIGATION_BASE_COLOR = 4,
  B_WINDOW_TAB_COLOR = 3,
  B_WINDOW_TEXT_COLOR = 22,
  B_KEYBOARD_NAVIGATION_COLOR = 5,
  B_LIST_BACKGROUND_COLOR = 40,
  B_LIST_SELECTED_BACKGROUND_COLOR = 41,
  B_LIST_ITEM_TEXT_COLOR = 42,
  B_LIST_SELECTED_ITEM_TEXT_COLOR = 43,
};

// The system's colours (all with alpha 0, like the till's own).
rgb_color ui_color(color_which which);

constexpr float B_LIGHTEN_MAX_TINT = 0.0f;
constexpr float B_LIGHTEN_2_TINT = 0.385f;
constexpr float B_LIGHTEN_1_TINT = 0.590f;
constexpr float B_NO_TINT = 1.0f;
constexpr float B_DARKEN_1_TINT = 1.147f;
constexpr float B_DARKEN_2_TINT = 1.295f;
constexpr float B_DARKEN_3_TINT = 1.407f;
constexpr float B_DARKEN_4_TINT = 1.555f;
constexpr float B_DARKEN_MAX_TINT = 2.0f;

class BMessage;
// The rows a list scrolls for a B_MOUSE_WHEEL_CHANGED: three a notch, positive downwards; 0 for
// any other message.
int32 wheel_scroll_rows(const BMessage* message);

// Lighter below 1.0, darker above (1.0 leaves the colour as it is).
rgb_color tint_color(rgb_color color, float tint);
