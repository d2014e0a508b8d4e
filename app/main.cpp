/*
 * Opens the display, runs the till until it quits, and turns a display or SQLite failure into a
 * line on stderr and a failure status.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/SQLConnection.h"
#include "app/TradeApp.h"
#include "kit/display/Display.h"
#include "ui/MainWindowSide.h"

int main()
{
  std::string error;
  if (!kit::OpenSDLDisplay(&error)) {
    std::fprintf(stderr, "ladora: the display cannot be opened: %s\n", error.c_str());
    return EXIT_FAILURE;
  }

  int status = 0;
  try {
    TradeApp app(kAppSignature, std::make_unique<MainWindowSide>());
    app.Run();
  } catch (const SQLiteError& failure) {
    // Thrown by the store before the main window exists.
    std::fprintf(stderr, "%s\n", failure.Text());
    status = EXIT_FAILURE;
  }

  // Leaving the try block, normally or by the exception, has already destroyed app, so the display
  // outlives its windows.
  kit::CloseDisplay();
  return status;
}
