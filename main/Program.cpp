// RunTill: the application object on the real window side, the start-up error screen and the exit status.

#include "main/Program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "kit/app/AppDefs.h"
#include "main/TerminationWatch.h"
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

  BLooper* CreateMainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard,
                            const RecordList<basket_f>& baskets) override
  {
    if (!displayOpen())
      throw NoDisplay();
    return MainWindowSide::CreateMainWindow(frame, title, settings, guard, baskets);
  }

  // A load long enough to show how far it is waits for the display, if it is not open yet.
  void ShowStartupProgress(const BMessage& progress) override
  {
    if (displayOpen())
      MainWindowSide::ShowStartupProgress(progress);
  }

private:
  std::function<bool()> displayOpen;
};

}  // namespace

int RunTill(StartupOptions options, std::function<bool()> displayOpen, TerminationWatch* termination)
{
  const auto opened = [&displayOpen] { return !displayOpen || displayOpen(); };
  try {
    TradeApp app(kAppSignature, std::make_unique<MainWindowSideAfterDisplay>(opened), std::move(options));
    // A stop asks the application to quit as a closed window does: the message it is handling
    // (a save) ends first, nothing queued after it is taken, and no export runs. A stop that came
    // while the data were read quits it before it takes any key.
    if (termination)
      termination->Handle([&app] { app.PostMessage(B_QUIT_REQUESTED); });
    app.Run();
    // Ending anyway: a stop from now on changes nothing.
    if (termination)
      termination->Handle([] {});
  } catch (const NoDisplay&) {
    return EXIT_FAILURE;
  } catch (const StartupError& failure) {
    // The screen for a start that failed waits for a key; a stop ends it at once.
    if (termination)
      termination->Handle(nullptr);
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
