// BString's appending, number formats, searching, cutting and comparing.

#include "kit/support/String.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Wraps std::string for callers that use int32 byte positions and C strings that may be null. The
// << operators append: text goes through +=, numbers through AppendFormatted, and each returns the
// string for chaining. Positions out of range do not throw: Remove and Truncate then change
// nothing, CopyInto empties its target and ByteAt gives a zero byte. A search that finds nothing
// returns -1.
template <typename T>
void AppendFormatted(std::string& text, const char* format, T value)
{
  char buffer[64];
  // The format must match T. snprintf returns the length the whole text needs, which may exceed
  // the buffer, so the append is capped at the 63 characters it can hold.
  int length = std::snprintf(buffer, sizeof buffer, format, value);
  if (length > 0)
    text.append(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
}

}  // namespace

BString::BString(const char* text) : fText(text ? text : "") {}

BString::BString(const char* text, int32 maxLength)
{
  SetTo(text, maxLength);
}

BString& BString::SetTo(const char* text)
{
  fText = text ? text : "";
  return *this;
}

BString& BString::SetTo(const char* text, int32 maxLength)
{
  fText.clear();
  // strnlen looks at no more than maxLength bytes, so the text needs no terminator within them:
  // "hello" with 3 gives "hel", "hi" with 10 gives "hi".
  if (text && maxLength > 0)
    fText.assign(text, strnlen(text, static_cast<size_t>(maxLength)));
  return *this;
}

BString& BString::operator+=(const BString& other)
{
  fText += other.fText;
  return *this;
}

BString& BString::operator+=(const char* text)
{
  // A null text adds nothing, which also covers the << operator for C strings.
  if (text)
    fText += text;
  return *this;
}

BString& BString::operator+=(char c)
{
  fText += c;
  return *this;
}

BString& BString::Append(const char* text, int32 length)
{
  // The length is a limit; an earlier terminator ends the text, and 0 or less appends nothing.
  if (text && length > 0)
    fText.append(text, strnlen(text, static_cast<size_t>(length)));
  return *this;
}

BString& BString::operator<<(const char* text) { return *this += text; }
BString& BString::operator<<(const BString& text) { return *this += text; }
BString& BString::operator<<(char c) { return *this += c; }

BString& BString::operator<<(int value)
{
  AppendFormatted(fText, "%d", value);
  return *this;
}

BString& BString::operator<<(unsigned int value)
{
  AppendFormatted(fText, "%u", value);
  return *this;
}

BString& BString::operator<<(long value)
{
  AppendFormatted(fText, "%ld", value);
  return *this;
}

BString& BString::operator<<(unsigned long value)
{
  AppendFormatted(fText, "%lu", value);
  return *this;
}

BString& BString::operator<<(long long value)
{
  AppendFormatted(fText, "%lld", value);
  return *this;
}

BString& BString::operator<<(unsigned long long value)
{
  AppendFormatted(fText, "%llu", value);
  return *this;
}

BString& BString::operator<<(float value)
{
  // Two decimals: 2.5 is appended as "2.50".
  AppendFormatted(fText, "%.2f", static_cast<double>(value));
  return *this;
}

BString& BString::operator<<(double value)
{
  AppendFormatted(fText, "%.2f", value);
  return *this;
}

int32 BString::FindFirst(const char* text) const
{
  if (!text)
    return -1;
  size_t at = fText.find(text);
  return at == std::string::npos ? -1 : static_cast<int32>(at);
}

int32 BString::FindLast(char c) const
{
  size_t at = fText.rfind(c);
  return at == std::string::npos ? -1 : static_cast<int32>(at);
}

BString& BString::Remove(int32 from, int32 length)
{
  // erase stops at the end of the text, so Remove(4, 10) on "abcdef" leaves "abcd".
  if (from >= 0 && length > 0 && from < Length())
    fText.erase(static_cast<size_t>(from), static_cast<size_t>(length));
  return *this;
}

BString& BString::Truncate(int32 newLength)
{
  // This only shortens; resize would otherwise pad with zero bytes.
  if (newLength >= 0 && newLength < Length())
    fText.resize(static_cast<size_t>(newLength));
  return *this;
}

BString& BString::CopyInto(BString& into, int32 from, int32 length) const
{
  // substr throws when from is beyond the end, so that is caught here; from equal to the length is
  // allowed and gives an empty result. The copy is made before the assignment, so into may be this
  // string.
  if (from < 0 || from > Length() || length < 0)
    into.fText.clear();
  else
    into.fText = fText.substr(static_cast<size_t>(from), static_cast<size_t>(length));
  return into;
}

char BString::ByteAt(int32 index) const
{
  return index >= 0 && index < Length() ? fText[static_cast<size_t>(index)] : '\0';
}

int BString::ICompare(const BString& other) const
{
  size_t n = std::min(fText.size(), other.fText.size());
  for (size_t i = 0; i < n; i++) {
    // tolower is undefined for negative values other than EOF, which bytes above 127 would be
    // where char is signed.
    int a = std::tolower(static_cast<unsigned char>(fText[i]));
    int b = std::tolower(static_cast<unsigned char>(other.fText[i]));
    // The first differing byte decides: "Apple" against "apricot" gives 'p' - 'r' = -2.
    if (a != b)
      return a - b;
  }
  if (fText.size() == other.fText.size())
    return 0;
  // With one text a prefix of the other, the shorter sorts first: "ab" against "ABC" gives -1.
  return fText.size() < other.fText.size() ? -1 : 1;
}

BString operator+(const BString& a, const BString& b)
{
  BString result(a);
  result += b;
  return result;
}

BString operator+(const BString& a, const char* b)
{
  BString result(a);
  result += b;
  return result;
}

BString operator+(const char* a, const BString& b)
{
  BString result(a);
  result += b;
  return result;
}
