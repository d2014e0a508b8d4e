// StruckKeys: key presses on the headless display, stamped with the time the test gives.

#pragma once

#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

// Key presses on the headless display, each stamped with the time the test says it was struck
// (the "when" the key filters time keys by), delivered as the display delivers keys: to the
// active window's focus view. So a test sets scanner speed or a person's pace without waiting.
class StruckKeys {
public:
  // One key per UTF-8 character of text, the first at `when`, each next one `apart` later (a
  // tab as the Tab key, capitals with Shift). Returns the time of the last.
  static bigtime_t Text(const char* text, bigtime_t when, bigtime_t apart);
  // A key by its platform byte (B_ENTER, B_DOWN_ARROW, ...), or a letter with modifiers.
  static void Press(uint8 byte, bigtime_t when, uint32 modifiers = 0);
  static void Letter(char letter, bigtime_t when, uint32 modifiers);
  // F1..F12.
  static void Function(int32 number, bigtime_t when, uint32 modifiers = 0);
  // A key that produces no character (92: the left Control key, the scanner's framing key).
  static void Unmapped(int32 rawKey, bigtime_t when, uint32 modifiers = 0);
};
