// Turning the shortcut keys into the till's messages.

#include "ui/MainFilter.h"

#include "app/MessageCodes.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/interface/InterfaceDefs.h"
#include "ui/Theme.h"

MainFilter::MainFilter() : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN) {}

MainFilter::~MainFilter() = default;

namespace {

// Posted to the window itself, not to its focus view: the window handles the basket keys.
void PostToWindow(BLooper* looper, uint32 what)
{
  // A filter not attached to a looper has none, and the key then posts nothing.
  if (looper)
    looper->PostMessage(what, looper);
}

}  // namespace

filter_result MainFilter::Filter(BMessage* message, BHandler**)
{
  switch (message->GetInt8("byte", 0)) {
    case B_ESCAPE:
      message->what = ESCAPE_PRESSED;
      break;
    case PREV_BASKET_KEY:
      PostToWindow(Looper(), PREV_BASKET);
      break;
    case NEXT_BASKET_KEY:
      PostToWindow(Looper(), NEXT_BASKET);
      break;
    case SAVE_BASKET_KEY:
      PostToWindow(Looper(), SAVE_BASKET);
      break;
    default:
      break;
  }

  // The function keys share one character, B_FUNCTION_KEY, so only the key code tells F2 from F9.
  switch (message->GetInt32("key", 0)) {
    case B_F2_KEY:
      message->what = MANUAL_ENTER_REQUEST;
      break;
    case B_F9_KEY:
      message->what = INVALID_REQUEST;
      break;
    default:
      break;
  }
  return B_DISPATCH_MESSAGE;
}
