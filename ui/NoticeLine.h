// NoticeLine: the main window's strip that tells the user why the till does not act yet.

#pragma once

#include "kit/interface/StringView.h"

// The main window's notice line: a strip along the bottom of the screen, in front of whatever
// screen is shown, that tells the user why the till does not do what was asked yet — a save
// that is still waiting for its answer, a scan that an open product editor keeps. It is hidden
// while there is nothing to tell. Each notice is said and taken back by its kind, so that taking
// back one kind never hides the other.
class NoticeLine : public BStringView {
public:
  enum class Kind { kNone, kSaving, kScanRefused };

  static constexpr const char* kSavingText = "Verkauf wird gespeichert …";
  static constexpr const char* kScanRefusedText =
    "Scan nicht verkauft: Zuerst den offenen Produkt-Editor speichern oder mit Esc schließen.";

  // windowBounds: the main window's bounds; the line takes their bottom.
  explicit NoticeLine(BRect windowBounds);

  void Say(Kind kind);
  // Hides the line if it says this kind.
  void TakeBack(Kind kind);
  Kind Saying() const { return fKind; }

  void AttachedToWindow() override;

private:
  Kind fKind = Kind::kNone;
};
