// EditorGate: lets one product editor be open at a time and keeps scans away while it is.

#pragma once

#include <atomic>
#include <mutex>

#include "app/MessageCodes.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Messenger.h"

// Lets one product editor be open at a time. The main window makes it and hands it to both
// openers of the editor, the product overview (in the main window's thread) and the window
// side (in the application thread); an editor holds it from its opening until it is destroyed.
// While it is held, the main window also leaves barcodes alone: a scan meant for the open
// editor's product must not sell, put back on sale or open anything behind it. The main window
// then calls the open editor to the front (kToFront), so the user sees what keeps the scan.
class EditorGate {
public:
  // What an editor does on receiving it: comes to the front and takes the keys.
  static constexpr uint32 kToFront = EDITOR_TO_FRONT;

  // Takes the gate and returns true when no editor holds it; false otherwise.
  bool Enter() { return !fHeld.exchange(true); }
  void Leave()
  {
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fHolder = BMessenger();
    }
    fHeld.store(false);
  }
  bool IsHeld() const { return fHeld.load(); }

  // The editor that holds the gate, set by it once it exists.
  void SetHolder(const BMessenger& holder)
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fHolder = holder;
  }
  // Sends kToFront to the editor that holds the gate, if any.
  void CallHolderToFront() const
  {
    BMessenger holder;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      holder = fHolder;
    }
    if (holder.IsValid())
      holder.SendMessage(kToFront);
  }

private:
  std::atomic<bool> fHeld{false};
  mutable std::mutex fMutex;
  BMessenger fHolder;
};
