// BField: one cell's value in a row of a column list view.

#pragma once

#include <string>

#include "kit/interface/TextFit.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

// One cell's value in a row. A row owns its fields; a column knows how to draw and compare the
// kinds of field it accepts.
class BField {
public:
  BField() = default;
  virtual ~BField() = default;
  BField(const BField&) = delete;
  BField& operator=(const BField&) = delete;

  // --- kit internals: sorting compares fields millions of times, without dynamic_cast ---
  enum class Kind : uint8 { kOther, kString, kInteger };
  Kind FieldKind() const { return fKind; }

  // --- kit internals: whether the value changed since the list last redrew the cell for it.
  // A new field counts as changed; fields of other kinds cannot tell and always count as changed.
  bool TakeChanged()
  {
    const bool changed = fChanged || fKind == Kind::kOther;
    fChanged = false;
    return changed;
  }

protected:
  explicit BField(Kind kind) : fKind(kind) {}
  void MarkChanged() { fChanged = true; }

private:
  Kind fKind = Kind::kOther;
  bool fChanged = true;
};

// A text value. It keeps the text last cut to fit a cell, so that redrawing an unchanged row does
// not measure the text again. Setting the same text again changes nothing.
class BStringField : public BField {
public:
  explicit BStringField(const char* string);

  void SetString(const char* string);
  const char* String() const { return fString.String(); }

  // --- kit internals: the cut text and what it was cut for ---
  struct Clip {
    std::string text;
    float width = -1;        // the cell width it was cut for; negative: not cut yet
    uint32 fontStamp = 0;    // the list's font generation it was measured with
    uint32 truncation = 0;
    TextFit fit = TextFit::kClip;
    float size = 0;          // the font size the text is drawn in
    float textWidth = 0;
  };
  Clip& ClipCache() const { return fClip; }

private:
  BString fString;
  mutable Clip fClip;
};

// A signed 32-bit value, shown as a decimal.
class BIntegerField : public BField {
public:
  explicit BIntegerField(int32 value);

  void SetValue(int32 value)
  {
    if (value != fValue)
      MarkChanged();
    fValue = value;
  }
  int32 Value() const { return fValue; }

private:
  int32 fValue;
};
