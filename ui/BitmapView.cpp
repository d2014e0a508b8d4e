// BitmapView's loading of its picture, drawing it and its preferred size.

#include "ui/BitmapView.h"

#include "kit/interface/InterfaceDefs.h"
#include "kit/translation/TranslationUtils.h"

// The picture is loaded in the initializer list, so the body can already resize the 10 × 10
// starting frame to it; drawing and the preferred size then both depend on whether that load gave
// a bitmap.
BitmapView::BitmapView(const char* path)
  : BView(BRect(0, 0, 10, 10), "picture", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
    fBitmap(BTranslationUtils::GetBitmapFile(path))
{
  if (fBitmap != nullptr)
    ResizeTo(fBitmap->Bounds().Width(), fBitmap->Bounds().Height());
}

BitmapView::~BitmapView() = default;

void BitmapView::Draw(BRect)
{
  if (fBitmap != nullptr)
    DrawBitmap(fBitmap.get(), BPoint(0, 0));
}

void BitmapView::GetPreferredSize(float* width, float* height)
{
  if (fBitmap == nullptr) {
    BView::GetPreferredSize(width, height);
    return;
  }
  // Either pointer may be null, and that dimension is then left out.
  if (width != nullptr)
    *width = fBitmap->Bounds().Width();
  if (height != nullptr)
    *height = fBitmap->Bounds().Height();
}
