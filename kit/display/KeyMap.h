// The translation of keyboard input into the platform's key messages.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/app/Message.h"
#include "kit/support/SupportDefs.h"

namespace kit {

// The translation of keyboard input into the platform's key messages.
//
// B_KEY_DOWN carries "bytes" (the UTF-8 text of the key, from the keyboard layout through
// SDL's text input), "byte" (int8, its first byte), "key" (int32, the raw key code),
// "modifiers" (int32) and "when" (int64). Keys without text have their platform bytes
// (backspace 8, tab 9, enter 10, escape 27, arrows 28–31, delete 127, home 1, end 4, page up
// 11, page down 12, function keys 16 with "key" 2..13). A key that produces nothing — the
// modifier keys alone, a dead key — is a B_UNMAPPED_KEY_DOWN with "key" and "modifiers".
// The left Control key alone is B_UNMAPPED_KEY_DOWN with "key" 92: the barcode scanner's
// framing key.

// One keyboard event as the display backend reads it, in the kit's own terms (the SDL
// backend's InputTranslator makes it from SDL's events; nothing outside the kit sees SDL).
struct KeyInput {
  enum class Kind { Down, Up, Text };
  Kind kind = Kind::Down;
  int32 rawKey = 0;        // the key's place on the keyboard; 0 for keys the kit does not know
  int32 character = 0;     // the layout's character on the key when it is ASCII, else 0
  uint32 modifiers = 0;    // the modifiers held (platform flags)
  bool repeat = false;     // the key is held down and repeats
  std::string text;        // Kind::Text: the UTF-8 text the layout or an input method typed
};

// Raw key code of the key that types `text` (one character) on a German keyboard, letters in
// either case; 0 for characters without a key of their own.
int32 RawKeyForGermanText(const std::string& text);
// Raw key code of a key by its platform byte (B_ENTER, B_ESCAPE, B_LEFT_ARROW, B_SPACE, ...);
// 0 for B_FUNCTION_KEY (which function key is in "key") and bytes without a key.
int32 RawKeyForByte(uint8 byte);

// A key message with every field the screens read. what: B_KEY_DOWN / B_KEY_UP (with bytes)
// or B_UNMAPPED_KEY_DOWN / B_UNMAPPED_KEY_UP (bytes ignored).
BMessage MakeKeyMessage(uint32 what, int32 rawKey, const char* bytes, uint32 modifiers, bigtime_t when);

// True for the keys whose message never waits for text (control, function and modifier keys).
bool IsNonTextKey(int32 rawKey);

// The one message for a key press: `key` is a Down (or Up, giving B_KEY_UP / B_UNMAPPED_KEY_UP),
// `text` the text the layout produced for it (null or "" for none).
BMessage KeyMessageFor(const KeyInput& key, const char* text, bigtime_t when);

// A B_KEY_DOWN for text that came without a key press of its own (an input method, a tool
// typing a character the keymap lacks): one message per UTF-8 character.
std::vector<BMessage> TextMessagesFor(const char* text, uint32 modifiers, bigtime_t when);

// Pairs a key press with the text that follows it, so that one key press yields one message,
// in the order the keys were struck. Feed every keyboard event; once the event queue is empty,
// Flush() gives up waiting for the text of a key press older than maxAge (such a key has none:
// its letter when Control or Alt is held, else it is unmapped).
class KeyPairer {
public:
  // Messages ready to deliver, in order.
  std::vector<BMessage> Feed(const KeyInput& key, bigtime_t when);
  std::vector<BMessage> Flush(bigtime_t now = 0, bigtime_t maxAge = 0);
  bool HasPending() const { return fPending.has_value(); }

private:
  struct Stroke {
    int32 rawKey;
    int32 character;
    uint32 modifiers;
    bigtime_t when;
    bool repeat;
  };
  std::optional<Stroke> fPending;  // the key press waiting for its text
  uint32 fModifiers = 0;
};

}  // namespace kit
