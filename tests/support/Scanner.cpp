#include "tests/support/Scanner.h"

#include "app/Constants.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/kernel/OS.h"
#include "ui/BarcodeFilter.h"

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

bool Scanner::Open()
{
  StrikeStart();
  return HeadlessDisplay::WaitForIdle(kIdleTimeout);
}

// The key is stamped when it is struck, so the gap counts from a time after the last stamp.
void Scanner::StrikeStart()
{
  const bigtime_t ready = fStartStruck + BarcodeFilter::kStartGap;
  for (bigtime_t now = system_time(); now <= ready; now = system_time())
    snooze(ready - now + 1);
  HeadlessDisplay::UnmappedKeyDown(PRE_POST_FIX);
  fStartStruck = system_time();
}

void Scanner::Type(const std::string& text)
{
  size_t from = 0;
  while (from < text.size()) {
    const size_t tab = text.find('\t', from);
    const std::string run = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    if (!run.empty())
      HeadlessDisplay::TypeText(run.c_str());
    if (tab == std::string::npos)
      break;
    HeadlessDisplay::PressKey(B_TAB);
    from = tab + 1;
  }
}

void Scanner::Close()
{
  HeadlessDisplay::UnmappedKeyDown(PRE_POST_FIX);
}
