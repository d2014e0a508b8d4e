// BTranslationUtils: decoding picture files into bitmaps.

#pragma once

class BBitmap;

// Decoding of picture files.
class BTranslationUtils {
public:
  // A new B_RGBA32 bitmap of the picture in the file (PNG, and whatever else SDL_image reads),
  // owned by the caller; null for a missing, unreadable or undecodable file.
  static BBitmap* GetBitmapFile(const char* path);
};
