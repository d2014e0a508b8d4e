#include "main/Program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ui/MainWindowSide.h"
#include "ui/StartupErrorWindow.h"

int RunTill(StartupOptions options)
{
  try {
    TradeApp app(kAppSignature, std::make_unique<MainWindowSide>(), std::move(options));
    app.Run();
  } catch (const StartupError& failure) {
    // Thrown before any window of the till exists; the application object is gone again.
    std::fprintf(stderr, "ladora: %s: %s\n", failure.DatabasePath(), failure.Text());
    std::fflush(stderr);
    ShowStartupError(failure.DatabasePath(), failure.Text());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
