// BString: a byte string whose numbers follow fixed printf formats.

#pragma once

#include <string>
#include <string_view>

#include "kit/support/SupportDefs.h"

// A byte string. Numbers appended with << follow fixed printf formats, because prices
// become text through it: int as %d, long as %ld, unsigned long as %lu, float as %.2f.
class BString {
public:
  BString() = default;
  // Text, std::string and std::string_view all convert implicitly. Without this overload a literal
  // would fit both the std::string and the string_view constructor equally well, and the call
  // would not compile.
  BString(const char* text);
  BString(const char* text, int32 maxLength);
  BString(std::string text) : fText(std::move(text)) {}
  BString(std::string_view text) : fText(text) {}

  // The pointer belongs to this object and holds only until the string is next changed or
  // destroyed.
  const char* String() const { return fText.c_str(); }
  // Counts bytes, not characters: "ß" in UTF-8 gives 2.
  int32 Length() const { return static_cast<int32>(fText.size()); }
  bool IsEmpty() const { return fText.empty(); }
  const std::string& Std() const { return fText; }

  BString& SetTo(const char* text);
  BString& SetTo(const char* text, int32 maxLength);
  BString& operator=(const char* text) { return SetTo(text); }

  BString& operator+=(const BString& other);
  BString& operator+=(const char* text);
  BString& operator+=(char c);
  BString& Append(const char* text, int32 length);

  BString& operator<<(const char* text);
  BString& operator<<(const BString& text);
  BString& operator<<(char c);
  // Narrower integers promote to int, so a uint8 of 65 picks this overload and is appended as a
  // number; only a plain char is appended as a character.
  BString& operator<<(int value);
  BString& operator<<(unsigned int value);
  BString& operator<<(long value);
  BString& operator<<(unsigned long value);
  BString& operator<<(long long value);
  BString& operator<<(unsigned long long value);
  BString& operator<<(float value);
  BString& operator<<(double value);

  // Index of the first occurrence of text, or -1.
  int32 FindFirst(const char* text) const;
  int32 FindLast(char c) const;
  BString& Remove(int32 from, int32 length);
  BString& Truncate(int32 newLength);
  BString& CopyInto(BString& into, int32 from, int32 length) const;
  char ByteAt(int32 index) const;

  int Compare(const BString& other) const { return fText.compare(other.fText); }
  int ICompare(const BString& other) const;

  bool operator==(const BString& other) const { return fText == other.fText; }
  bool operator!=(const BString& other) const { return fText != other.fText; }
  // Byte order, not alphabetical order: "Z" sorts before "a", and UTF-8 umlauts sort after all
  // ASCII letters.
  bool operator<(const BString& other) const { return fText < other.fText; }
  // A null pointer counts as the empty text, so it equals an empty string.
  bool operator==(const char* text) const { return fText == (text ? text : ""); }
  bool operator!=(const char* text) const { return !(*this == text); }
  // The index is not checked and must lie between 0 and Length(); at Length() the result is the
  // terminating zero byte.
  char operator[](int32 index) const { return fText[index]; }

private:
  std::string fText;
};

BString operator+(const BString& a, const BString& b);
BString operator+(const BString& a, const char* b);
BString operator+(const char* a, const BString& b);

template <>
struct std::hash<BString> {
  // Hashes the same bytes that operator== compares, so equal strings get equal hashes, as
  // unordered containers require.
  size_t operator()(const BString& s) const noexcept { return std::hash<std::string>{}(s.Std()); }
};
