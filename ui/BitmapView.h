// BitmapView: shows one picture file at the picture's own size.

#pragma once

#include <memory>

#include "kit/interface/Bitmap.h"
#include "kit/interface/View.h"

// Shows one picture file at the picture's own size. The picture is loaded once, in the
// constructor. A missing or unreadable file leaves a 10 × 10 view that draws nothing and
// prefers its current size, so a layout treats it like a plain view.
class BitmapView : public BView {
public:
  explicit BitmapView(const char* path);
  ~BitmapView() override;

  void Draw(BRect updateRect) override;
  void GetPreferredSize(float* width, float* height) override;

  bool HasPicture() const { return fBitmap != nullptr; }

private:
  std::unique_ptr<BBitmap> fBitmap;
};
