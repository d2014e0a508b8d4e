// PendingWork: how much work the program has queued or under way, for waiting until it is idle.

#include "kit/app/PendingWork.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kit {
namespace {

// One count for the whole process, as there is one set of loopers; taken inside a port's own
// lock and never the other way round. Never destroyed: a thread may let go of a hold while the
// process ends.
struct Count {
  std::mutex mutex;
  std::condition_variable none;
  int64 parts = 0;
};

Count& TheCount()
{
  static Count* const count = new Count;
  return *count;
}

}  // namespace

PendingWork::Hold::~Hold()
{
  if (fHeld)
    Remove();
}

PendingWork::Hold& PendingWork::Hold::operator=(Hold&& other) noexcept
{
  if (this != &other) {
    if (fHeld)
      Remove();
    fHeld = other.fHeld;
    other.fHeld = false;
  }
  return *this;
}

PendingWork::Hold PendingWork::Hold::Take()
{
  Add();
  Hold hold;
  hold.fHeld = true;
  return hold;
}

void PendingWork::Add()
{
  Count& count = TheCount();
  std::lock_guard lock(count.mutex);
  count.parts++;
}

void PendingWork::Remove()
{
  Count& count = TheCount();
  std::lock_guard lock(count.mutex);
  if (--count.parts == 0)
    count.none.notify_all();
}

bool PendingWork::None()
{
  Count& count = TheCount();
  std::lock_guard lock(count.mutex);
  return count.parts == 0;
}

bool PendingWork::WaitForNone(bigtime_t timeout)
{
  Count& count = TheCount();
  std::unique_lock lock(count.mutex);
  return count.none.wait_for(lock, std::chrono::microseconds(timeout), [&] { return count.parts == 0; });
}

}  // namespace kit
