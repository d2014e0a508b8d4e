// QuorStackView: a fixed number of pages on top of each other, exactly one shown.

#pragma once

#include <vector>

#include "kit/interface/View.h"

// A fixed number of pages on top of each other, of which exactly one is shown.
//
// It never moves or resizes its pages: callers build them with the stack's own size and a
// resizing mode that follows all sides, so the pages follow when the stack is resized.
class QuorStackView : public BView {
public:
  QuorStackView(BRect frame, const char* name, int32 number, uint32 resizingMode, uint32 flags);
  ~QuorStackView() override;

  // Shows page index and hides the one shown before. An index out of range or already
  // current is ignored.
  virtual void SelectView(int32 index);

  // pages holds exactly `number` views; they become children in order and all but the current
  // one are hidden. The caller keeps the array itself. Called once, before any SelectView.
  void AddViews(BView** pages);
  int32 CurrentView() const { return fCurrent; }

private:
  std::vector<BView*> fViews;  // the pages belong to the view tree
  int32 fCurrent = 0;
  BRect fStoredBounds;  // taken at construction; the area redrawn on every switch
  int32 fNumber;
};
