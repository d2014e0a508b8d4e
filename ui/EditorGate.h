#pragma once

#include <atomic>

// Lets one product editor be open at a time. The main window makes it and hands it to both
// openers of the editor, the product overview (in the main window's thread) and the window
// side (in the application thread); an editor holds it from its opening until it is destroyed.
// While it is held, the main window also leaves barcodes alone: a scan meant for the open
// editor's product must not sell, put back on sale or open anything behind it.
class EditorGate {
public:
  // Takes the gate and returns true when no editor holds it; false otherwise.
  bool Enter() { return !fHeld.exchange(true); }
  void Leave() { fHeld.store(false); }
  bool IsHeld() const { return fHeld.load(); }

private:
  std::atomic<bool> fHeld{false};
};
