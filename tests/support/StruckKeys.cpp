// Key presses on the headless display stamped with the times a test chooses.
#include "tests/support/StruckKeys.h"

#include <string>

#include "kit/app/Message.h"
#include "kit/display/Display.h"
#include "kit/display/KeyMap.h"
#include "kit/interface/InterfaceDefs.h"

namespace {

// Turns text, platform bytes, letters and function keys into key messages that carry the caller's
// time, without any waiting. Each press ends in Deliver, which sets the display's modifiers before
// it hands over the message, and does nothing when there is no current display. Only key-down
// messages are sent, with no matching key-up.
void Deliver(uint32 what, int32 rawKey, const char* bytes, uint32 modifiers, bigtime_t when)
{
  if (auto display = kit::Display::Current()) {
    display->SetModifiers(modifiers);
    display->DeliverKey(kit::MakeKeyMessage(what, rawKey, bytes, modifiers, when));
  }
}

// The high bits of the lead byte give the UTF-8 length: 0xC3 >> 5 is 6, so two bytes. Anything
// unmatched counts as one byte, so the loop in Text always advances.
size_t CharacterLength(unsigned char lead)
{
  if ((lead >> 5) == 0x6)
    return 2;
  if ((lead >> 4) == 0xe)
    return 3;
  if ((lead >> 3) == 0x1e)
    return 4;
  return 1;
}

}  // namespace

bigtime_t StruckKeys::Text(const char* text, bigtime_t when, bigtime_t apart)
{
  const std::string all = text ? text : "";
  // Starts one interval early, so the first key lands on when: with 1000 and 50, three characters
  // go at 1000, 1050 and 1100. Empty or null text returns 950.
  bigtime_t at = when - apart;
  for (size_t i = 0; i < all.size();) {
    const size_t length = CharacterLength(static_cast<unsigned char>(all[i]));
    const std::string character = all.substr(i, length);
    i += length;
    at += apart;
    if (character == "\t") {
      Press(B_TAB, at);
      continue;
    }
    const bool upper = character.size() == 1 && character[0] >= 'A' && character[0] <= 'Z';
    Deliver(B_KEY_DOWN, kit::RawKeyForGermanText(character), character.c_str(),
            upper ? (B_SHIFT_KEY | B_LEFT_SHIFT_KEY) : 0, at);
  }
  return at;
}

void StruckKeys::Press(uint8 byte, bigtime_t when, uint32 modifiers)
{
  const char bytes[2] = {char(byte), 0};
  Deliver(B_KEY_DOWN, kit::RawKeyForByte(byte), bytes, modifiers, when);
}

void StruckKeys::Letter(char letter, bigtime_t when, uint32 modifiers)
{
  const std::string text(1, letter);
  Deliver(B_KEY_DOWN, kit::RawKeyForGermanText(text), text.c_str(), modifiers, when);
}

void StruckKeys::Function(int32 number, bigtime_t when, uint32 modifiers)
{
  const char bytes[2] = {char(B_FUNCTION_KEY), 0};
  Deliver(B_KEY_DOWN, B_F1_KEY + number - 1, bytes, modifiers, when);
}

void StruckKeys::Unmapped(int32 rawKey, bigtime_t when, uint32 modifiers)
{
  Deliver(B_UNMAPPED_KEY_DOWN, rawKey, nullptr, modifiers, when);
}
