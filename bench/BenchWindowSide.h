// A window side for benchmarks that only counts what the application object sends, and starting a till.

#pragma once

// A window side for benchmarks: its "main window" is a looper that only counts what the
// application object sends it. Header-only so that any bench/*.cpp can include it.

#include <sys/xattr.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/TradeApp.h"
#include "app/WindowSide.h"
#include "bench/BenchDatabase.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"

namespace bench {

class CountingLooper : public BLooper {
public:
  CountingLooper() : BLooper("bench main window") {}
  void MessageReceived(BMessage*) override { received++; }
  std::atomic<long> received{0};
};

class BenchWindowSide : public WindowSide {
public:
  ~BenchWindowSide() override
  {
    if (fWindow) {
      fWindow->Lock();
      fWindow->Quit();
    }
  }
  BLooper* CreateMainWindow(BRect, const char*, config&, RecordGuard&, const RecordList<basket_f>&) override
  {
    fWindow = new CountingLooper;
    return fWindow;
  }
  void ShowMainWindow() override { fWindow->Run(); }
  int64 InitTradeTime() override { return static_cast<int64>(real_time_clock()); }
  void OpenProductEditor(BRect, const char*, const product_f*, bool, int64) override {}

private:
  CountingLooper* fWindow = nullptr;
};

// ConfigApp/Ladora.cfg below `programDir`, with shutdownOnExit off; the database is the default
// ladora.db beside it.
inline void WriteTillConfig(const std::string& programDir)
{
  std::filesystem::create_directories(programDir + "/ConfigApp");
  std::string file = programDir + "/ConfigApp/Ladora.cfg";
  std::ofstream(file).flush();
  setxattr(file.c_str(), "user.shutdownOnExit", "0", 1, 0);
}

// The application object on this window side, started with the store's trace on standard
// output kept out of the benchmark's figures.
inline std::unique_ptr<TradeApp> StartTill(const std::string& programDir)
{
  QuietStdout quiet;
  StartupOptions options;
  options.programDirectory = programDir;
  return std::make_unique<TradeApp>(kAppSignature, std::make_unique<BenchWindowSide>(), options);
}

}  // namespace bench
