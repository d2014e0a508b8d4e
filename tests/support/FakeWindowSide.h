// A window side without windows, and what it was asked to do, for tests of the application object.

#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/Records.h"
#include "app/WindowSide.h"
#include "kit/app/Messenger.h"
#include "tests/support/RecordingLooper.h"

class RecordGuard;

// What the fake window side was asked to do, shared with the test. It outlives the fake, which
// the application object owns and destroys.
class FakeWindowState {
public:
  struct EditorOpening {
    BRect frame;
    std::string title;
    product_f product;  // a copy taken during the call
    bool sellAfterSave = false;
    int64 tradeTime = 0;
  };

  // Every message the application object sent to the "main window", in order.
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  // What InitTradeTime answers.
  std::atomic<int64> tradeTime{0};
  // Pointers in messages that the fake window followed (the guard held them) or refused.
  std::atomic<int32> pointersFollowed{0};
  std::atomic<int32> pointersRefused{0};

  // Names of the calls, in the order they came: "CreateMainWindow", "ShowMainWindow",
  // "InitTradeTime", "OpenProductEditor".
  std::vector<std::string> Calls() const;
  std::vector<EditorOpening> Editors() const;
  BRect WindowFrame() const;
  std::string WindowTitle() const;
  config SettingsSeen() const;  // a copy of the config passed to CreateMainWindow
  const RecordList<basket_f>* BasketsList() const;  // the list passed to CreateMainWindow
  RecordGuard* Guard() const;
  // Aimed at the fake main window once it exists.
  BMessenger WindowMessenger() const;

  // --- for FakeWindowSide ---
  void Record(const std::string& call);
  void RecordWindow(BRect frame, const char* title, const config& settings, RecordGuard* guard,
                    const RecordList<basket_f>* baskets, const BMessenger& window);
  void RecordEditor(EditorOpening opening);

private:
  mutable std::mutex fMutex;
  std::vector<std::string> fCalls;
  std::vector<EditorOpening> fEditors;
  BRect fFrame;
  std::string fTitle;
  config fSettings;
  const RecordList<basket_f>* fBaskets = nullptr;
  RecordGuard* fGuard = nullptr;
  BMessenger fWindow;
};

// A window side without windows. Its "main window" is a RecordingLooper that, like the real
// window, reads the records a message points to under the guard's lock (and only when the guard
// still holds them), and reads the basket list when told a basket changed.
class FakeWindowSide : public WindowSide {
public:
  explicit FakeWindowSide(std::shared_ptr<FakeWindowState> state);
  ~FakeWindowSide() override;

  BLooper* CreateMainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard,
                            const RecordList<basket_f>& baskets) override;
  void ShowMainWindow() override;
  int64 InitTradeTime() override;
  void OpenProductEditor(BRect frame, const char* title, const product_f* product, bool sellAfterSave,
                         int64 tradeTime) override;

private:
  void ReadRecords(const BMessage& message);

  std::shared_ptr<FakeWindowState> fState;
  RecordingLooper* fWindow = nullptr;  // deleted by its own Quit
  RecordGuard* fGuard = nullptr;
  const RecordList<basket_f>* fBaskets = nullptr;
  bool fShown = false;
};
