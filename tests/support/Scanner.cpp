// The barcode scanner of the headless display's tests.
#include "tests/support/Scanner.h"

#include <algorithm>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/kernel/OS.h"
#include "tests/support/StruckKeys.h"
#include "ui/BarcodeFilter.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;

namespace {

// Long enough for a sanitizer build under load; a till that is not idle by then is stuck.
constexpr bigtime_t kIdleTimeout = 30000000;

}  // namespace

bool Scanner::Scan(const std::string& barcode)
{
  Strike(barcode);
  return HeadlessDisplay::WaitForIdle(kIdleTimeout);
}

void Scanner::Strike(const std::string& barcode)
{
  StrikeStart();
  Type(barcode);
  Close();
}

void Scanner::Burst(const std::string& text, Ending ending)
{
  fNow = std::max(system_time(), fNow + BarcodeFilter::kLongestPause + 1);
  fNow = StruckKeys::Text(text.c_str(), fNow, fPerKey);
  if (ending == Ending::kEnter)
    StruckKeys::Press(B_ENTER, Next());
}

bool Scanner::Open()
{
  StrikeStart();
  return HeadlessDisplay::WaitForIdle(kIdleTimeout);
}

void Scanner::StrikeStart()
{
  fNow = std::max({system_time(), fLastStart + BarcodeFilter::kStartGap, fNow + fPerKey});
  fLastStart = fNow;
  StruckKeys::Unmapped(PRE_POST_FIX, fNow);
}

void Scanner::Type(const std::string& text)
{
  if (!text.empty())
    fNow = StruckKeys::Text(text.c_str(), Next(), fPerKey);
}

void Scanner::Close()
{
  StruckKeys::Unmapped(PRE_POST_FIX, Next());
}
