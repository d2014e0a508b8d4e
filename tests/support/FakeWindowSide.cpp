// The fake window side's record of calls and its looper that reads records under the guard.

#include "tests/support/FakeWindowSide.h"

#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "kit/support/Locker.h"

// Stands in for the window side: calls from the application object are noted in a FakeWindowState,
// and the messages it sends go to a looper that reads the records they name. The test reads the
// state from its own thread, so the getters and the Record methods share one mutex, while the
// counters and the trade time are atomics. CreateMainWindow has to come before ShowMainWindow,
// which starts the looper. From then on ReadRecords runs in the looper's thread and takes the
// guard's lock before touching a record.
std::vector<std::string> FakeWindowState::Calls() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fCalls;
}

std::vector<FakeWindowState::EditorOpening> FakeWindowState::Editors() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fEditors;
}

BRect FakeWindowState::WindowFrame() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fFrame;
}

std::string FakeWindowState::WindowTitle() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fTitle;
}

config FakeWindowState::SettingsSeen() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fSettings;
}

// The mutex covers the pointer alone; reading the list behind it needs the guard's lock, as
// ReadRecords takes it.
const RecordList<basket_f>* FakeWindowState::BasketsList() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fBaskets;
}

RecordGuard* FakeWindowState::Guard() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fGuard;
}

void FakeWindowState::Record(const std::string& call)
{
  std::lock_guard<std::mutex> lock(fMutex);
  fCalls.push_back(call);
}

BMessenger FakeWindowState::WindowMessenger() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fWindow;
}

// All fields change under one lock, so a test that sees "CreateMainWindow" in Calls() also finds
// the frame, title and settings that came with it.
void FakeWindowState::RecordWindow(BRect frame, const char* title, const config& settings, RecordGuard* guard,
                                   const RecordList<basket_f>* baskets, const BMessenger& window)
{
  std::lock_guard<std::mutex> lock(fMutex);
  fBaskets = baskets;
  fWindow = window;
  fCalls.push_back("CreateMainWindow");
  fFrame = frame;
  fTitle = title ? title : "";
  fSettings = settings;
  fGuard = guard;
}

void FakeWindowState::RecordEditor(EditorOpening opening)
{
  std::lock_guard<std::mutex> lock(fMutex);
  fCalls.push_back("OpenProductEditor");
  fEditors.push_back(std::move(opening));
}

FakeWindowSide::FakeWindowSide(std::shared_ptr<FakeWindowState> state) : fState(std::move(state)) {}

// The looper's handler captures this, so the looper is ended here, before the members go. Once it
// runs it must be locked and told to quit, which also deletes it; one that never ran has no thread
// to end and is deleted directly.
FakeWindowSide::~FakeWindowSide()
{
  if (fWindow == nullptr)
    return;
  if (fShown) {
    fWindow->Lock();
    fWindow->Quit();
  } else {
    delete fWindow;
  }
}

BLooper* FakeWindowSide::CreateMainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard,
                                          const RecordList<basket_f>& baskets)
{
  // Set before the looper exists, because ReadRecords follows both pointers.
  fGuard = &guard;
  fBaskets = &baskets;
  fWindow = new RecordingLooper(
    fState->log, [this](const BMessage& message) { ReadRecords(message); }, "fake main window");
  fState->RecordWindow(frame, title, settings, &guard, &baskets, BMessenger(fWindow));
  return fWindow;
}

void FakeWindowSide::ShowMainWindow()
{
  fState->Record("ShowMainWindow");
  fWindow->Run();
  fShown = true;
}

int64 FakeWindowSide::InitTradeTime()
{
  fState->Record("InitTradeTime");
  return fState->tradeTime.load();
}

void FakeWindowSide::OpenProductEditor(BRect frame, const char* title, const product_f* product, bool sellAfterSave,
                                       int64 tradeTime)
{
  FakeWindowState::EditorOpening opening;
  opening.frame = frame;
  opening.title = title ? title : "";
  // The product is copied during the call, so the test can look at it later whatever becomes of
  // the caller's; it must not be null.
  opening.product = *product;
  opening.sellAfterSave = sellAfterSave;
  opening.tradeTime = tradeTime;
  fState->RecordEditor(std::move(opening));
}

// Runs in the fake window's thread: reads what a real window would read to draw.
void FakeWindowSide::ReadRecords(const BMessage& message)
{
  // Held to the end of the method: a pointer that Resolve returns is good just as long as no other
  // thread can make the guard forget the record.
  BAutolock lock(fGuard->Lock());
  // Being volatile, the sum has to be stored, so the reads of the records cannot be optimised
  // away.
  volatile uint64 sink = 0;
  // At start-up one ADD_PRODUCT names every product.
  for (const RecordRef<product_f>& named : FindRefs<product_f>(message)) {
    // A message naming three products of which the guard has forgotten one adds 2 to
    // pointersFollowed and 1 to pointersRefused.
    if (const product_f* product = fGuard->Resolve(named)) {
      sink = sink + product->name.Length() + static_cast<uint32>(product->supplies) + (product->valid ? 1 : 0);
      fState->pointersFollowed++;
    } else {
      fState->pointersRefused++;
    }
  }
  // A message that names no line gives a null reference and counts neither way.
  if (const RecordRef<trade_info> named = FindRef<trade_info>(message); !named.IsNull()) {
    if (const trade_info* line = fGuard->Resolve(named)) {
      sink = sink + line->trade->number + line->state + line->product->name.Length();
      sink = sink + static_cast<uint64>(line->basket->sum.Cents()) + (line->basket->saved ? 1 : 0);
      fState->pointersFollowed++;
    } else {
      fState->pointersRefused++;
    }
  }
  if (message.what == UPDATE_BASKET || message.what == UPDATE_PRODUCT) {
    // The sales screen redraws its basket; paging reads the list itself.
    int32 count = fBaskets->CountItems();
    // With no baskets, count - 1 would be index -1.
    if (count > 0) {
      const basket_f* last = fBaskets->ItemAt(count - 1);
      for (int32 i = 0; i < last->trades.CountItems(); ++i)
        sink = sink + last->LineAt(i)->trade->number;
      sink = sink + static_cast<uint64>(last->sum.Cents());
    }
  }
  (void)sink;
}
