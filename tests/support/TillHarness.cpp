// A till's program directory and settings, and running TradeApp on a fake window side.

#include "tests/support/TillHarness.h"

#include <filesystem>

#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Messenger.h"
#include "tests/support/RecordFields.h"
#include "tests/support/WaitUntil.h"

// Prepares a till's program directory, runs TradeApp on it in a thread of its own, and builds the
// messages and records that tests feed it. Post just queues a request, while SendAndWait, Request
// and Sync block until a reply comes. SentMessages sends a barrier through the application's queue
// and then another through the window's, so the log it returns is complete up to that point.
TillDirectory::TillDirectory()
{
  // The file must exist before SetSetting can attach attributes to it; the settings are not in its
  // contents, which stay empty.
  fDir.WriteFile("ConfigApp/Ladora.cfg", "");
  SetSetting("shutdownOnExit", "0");
}

void TillDirectory::SetSetting(const std::string& name, const std::string& value) const
{
  fDir.SetAttribute("ConfigApp/Ladora.cfg", name, value);
}

RunningTill::RunningTill(const std::string& programDirectory, std::chrono::milliseconds limit)
  : RunningTill([&] {
      // The lambda builds the options inside the initializer list, where delegating to the other
      // constructor needs them as one expression.
      StartupOptions options;
      options.programDirectory = programDirectory;
      return options;
    }(), limit)
{
}

RunningTill::RunningTill(StartupOptions options, std::chrono::milliseconds limit)
  : fWatchdog(limit, "the till's message loop"), fState(std::make_shared<FakeWindowState>())
{
  fApp = std::make_unique<TradeApp>(kAppSignature, std::make_unique<FakeWindowSide>(fState), options);
  fLoop = std::thread([this] {
    fApp->Run();
    // Set once Run has returned; the flag is atomic because the test's thread reads it while this
    // one writes it.
    fEnded = true;
  });
  // A test that waits for idle sees only loops that run: the application's must have started.
  WaitUntil([this] { return fApp->IsRunning() || fEnded.load(); }, std::chrono::seconds(60));
}

RunningTill::~RunningTill()
{
  // A loop that has already ended gets no quit request. The join must come before the reset, since
  // the thread uses fApp until Run returns.
  if (!fEnded.load())
    fApp->PostMessage(B_QUIT_REQUESTED);
  fLoop.join();
  fApp.reset();
}

void RunningTill::Post(const BMessage& message)
{
  // Sends a copy, so the caller's message stays as it was and can be posted again.
  BMessage copy(message);
  fApp->PostMessage(&copy);
}

void RunningTill::SendAndWait(const BMessage& message)
{
  BMessage copy(message);
  BMessage reply;
  BMessenger(fApp.get()).SendMessage(&copy, &reply);
}

BMessage RunningTill::Request(const BMessage& message)
{
  BMessage copy(message);
  BMessage reply;
  BMessenger(fApp.get()).SendMessage(&copy, &reply);
  return reply;
}

void RunningTill::Sync()
{
  // What the reply contains does not matter; its arrival shows that the queue has been worked
  // through up to the barrier.
  BMessage barrier(kBarrierCode);
  BMessage reply;
  BMessenger(fApp.get()).SendMessage(&barrier, &reply);
}

bool RunningTill::WaitForEnd(std::chrono::milliseconds timeout)
{
  // Just watches the flag and does not ask the loop to quit, so the request to end must already
  // have been made.
  return WaitUntil([this] { return fEnded.load(); }, timeout);
}

// Once the application object is idle, everything it sent is in the window's queue; a barrier
// sent through that queue returns after all of it has been handled and logged.
std::vector<BMessage> RunningTill::SentMessages()
{
  Sync();
  BMessage barrier(kBarrierCode);
  BMessage reply;
  fState->WindowMessenger().SendMessage(&barrier, &reply);
  return fState->log->Messages();
}

std::vector<BMessage> RunningTill::SentMessagesButProgress()
{
  std::vector<BMessage> sent = SentMessages();
  // Filters the local list, so the log itself keeps the progress messages.
  std::erase_if(sent, [](const BMessage& m) { return m.what == DAY_END_PROGRESS; });
  return sent;
}

BMessage SellMessage(const std::string& barcode, int64 tradeTime)
{
  BMessage message(SELL_PRODUCT);
  message.AddString("barcode", barcode.c_str());
  AddTime(message, "tradetime", tradeTime);
  return message;
}

BMessage UpdateTradeMessage(const trade_info* line, uint64 serial, int8 number)
{
  BMessage message(UPDATE_TRADE);
  message.AddInt8("number", number);
  AddRecord(message, "tradeinfo", line, serial);
  return message;
}

BMessage UpdateTradeMessage(const trade_info* line, int8 number)
{
  return UpdateTradeMessage(line, line->serial, number);
}

BMessage RemoveTradeMessage(const trade_info* line, uint64 serial)
{
  BMessage message(REMOVE_TRADE);
  AddRecord(message, "tradeinfo", line, serial);
  return message;
}

BMessage RemoveTradeMessage(const trade_info* line)
{
  return RemoveTradeMessage(line, line->serial);
}

BMessage SaveTradeMessage(const basket_f* basket, uint64 serial)
{
  BMessage message(SAVE_TRADE);
  AddRecord(message, "basket", basket, serial);
  return message;
}

BMessage SaveTradeMessage(const basket_f* basket)
{
  return SaveTradeMessage(basket, basket->serial);
}

BMessage ProductMessage(uint32 what, const product_f& product)
{
  BMessage message(what);
  // Archives the product's fields into the message, where the trade and basket requests name their
  // record by pointer and serial.
  product.Archive(&message);
  return message;
}

product_f MakeProduct(const std::string& name, const std::string& barcode, double prize, int32 supplies, bool valid,
                      const std::string& comment)
{
  product_f product;
  product.name = name.c_str();
  product.barcode = barcode.c_str();
  product.comment = comment.c_str();
  product.prize = Money::FromDouble(prize);
  product.supplies = supplies;
  product.valid = valid;
  return product;
}

trade_f MakeTrade(int32 productId, double prize, int64 date, uint32 number)
{
  // Fields that are not set here keep the defaults of trade_f.
  trade_f trade;
  trade.productid = productId;
  trade.prize = Money::FromDouble(prize);
  trade.date = date;
  trade.number = number;
  return trade;
}

int CountExportFiles(const std::string& directory)
{
  int count = 0;
  // Looks at the directory itself and not below it, and throws when it cannot be opened. The
  // extension is compared with its dot and by exact case, so "a.CVS" is not counted.
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().extension() == ".cvs")
      ++count;
  return count;
}
