// The SDL display's translation of keyboard, text, mouse and wheel events into platform messages.
#pragma once

#include <string>
#include <vector>

#include "kit/app/Message.h"
#include "kit/display/KeyMap.h"
#include "kit/support/SupportDefs.h"

namespace kit {

// One input event as the SDL display reads it. The fields are those of SDL's event, copied
// unchanged (its scancodes, key codes, modifier, button and wheel values), so that what they
// mean to the kit is decided in one place, InputTranslator, which a test can call with any
// event it likes, and no SDL type reaches this header.
struct BackendInput {
  enum class Kind { KeyDown, KeyUp, Text, ButtonDown, ButtonUp, Motion, Wheel };
  Kind kind = Kind::KeyDown;
  // Keys.
  int32 scancode = 0;       // the key's place on the keyboard
  int32 keycode = 0;        // what the layout has on the key
  uint16 keyModifiers = 0;  // the modifier keys held and the locks set
  bool repeat = false;      // the key is held down and repeats
  // Text: UTF-8 from the keyboard layout or an input method.
  std::string text;
  // The pointer, on the screen; for the wheel, where the pointer was last seen.
  int32 x = 0;
  int32 y = 0;
  int32 button = 0;           // ButtonDown, ButtonUp: which button
  int32 clicks = 0;           // ButtonDown, ButtonUp: 1 for a single click, 2 for a double one, ...
  uint32 buttonState = 0;     // Motion: the buttons held
  int32 wheelY = 0;           // Wheel: notches turned
  uint32 wheelDirection = 0;  // Wheel: whether the device reports them the other way round
};

// Turns the SDL display's input events, in the order they come, into platform messages:
//  - keys and text: the key messages of KeyMap.h, one per key press, a press paired with the
//    text that follows it (KeyPairer);
//  - buttons and motion: B_MOUSE_DOWN, B_MOUSE_UP, B_MOUSE_MOVED with "screen_where" (point),
//    "buttons" (int32, the buttons held once the event is done), "modifiers" (int32, as of the
//    last key event) and "clicks" (int32: 1 or 2 for a press or release, 0 for motion);
//  - the wheel: B_MOUSE_WHEEL_CHANGED with "screen_where" and "be:wheel_delta_y" (float,
//    notches, positive towards the user); a turn of no notches gives nothing.
// What depends on the windows ("where", the time of delivery) the display adds as it routes
// them. Translate depends on nothing but its arguments and the events before: no SDL call, no
// clock.
class InputTranslator {
public:
  std::vector<BMessage> Translate(const BackendInput& input, bigtime_t now);
  // Key presses whose text has not come by `now` after waiting maxAge (KeyPairer::Flush).
  std::vector<BMessage> Flush(bigtime_t now, bigtime_t maxAge) { return fPairer.Flush(now, maxAge); }
  // A key press is waiting for its text.
  bool HasPending() const { return fPairer.HasPending(); }
  // The modifiers held as of the last key event (platform flags).
  uint32 Modifiers() const { return fModifiers; }

private:
  KeyPairer fPairer;
  uint32 fModifiers = 0;
  uint32 fButtonState = 0;  // SDL's mask of the buttons held
};

}  // namespace kit
