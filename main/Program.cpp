#include "main/Program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "ui/MainWindowSide.h"
#include "ui/StartupErrorWindow.h"

namespace {

// The display could not be opened; whoever opened it has said why.
struct NoDisplay {};

// The real window side, whose main window waits for the display: the data are read while the
// display opens.
class MainWindowSideAfterDisplay : public MainWindowSide {
public:
  explicit MainWindowSideAfterDisplay(std::function<bool()> displayOpen) : displayOpen(std::move(displayOpen)) {}

  BLooper* CreateMainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard) override
  {
    if (!displayOpen())
      throw NoDisplay();
    return MainWindowSide::CreateMainWindow(frame, title, settings, guard);
  }

private:
  std::function<bool()> displayOpen;
};

}  // namespace

int RunTill(StartupOptions options, std::function<bool()> displayOpen)
{
  const auto opened = [&displayOpen] { return !displayOpen || displayOpen(); };
  try {
    TradeApp app(kAppSignature, std::make_unique<MainWindowSideAfterDisplay>(opened), std::move(options));
    app.Run();
  } catch (const NoDisplay&) {
    return EXIT_FAILURE;
  } catch (const StartupError& failure) {
    // Thrown before any window of the till exists; the application object is gone again.
    // Without a screen to show it on, the display's failure is the one reported.
    if (!opened())
      return EXIT_FAILURE;
    std::fprintf(stderr, "ladora: %s: %s\n", failure.DatabasePath(), failure.Text());
    std::fflush(stderr);
    ShowStartupError(failure.DatabasePath(), failure.Text());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
