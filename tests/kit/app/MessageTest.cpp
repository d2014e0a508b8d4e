// Tests of messages: codes, every field type, missing fields and wrong types, copies and replies.

#include <gtest/gtest.h>

#include <string>

#include "kit/app/Message.h"

namespace {

// These tests use BMessage as a container of named, typed values, with no looper involved. Each
// one builds its messages locally, fills them through Add and Replace calls, and reads them back
// either through Find, which returns a status and writes to a variable, or through Get, which
// returns the value or a given default. Copies are compared with their originals after one side
// has changed. The tests share no state, so their order doesn't matter.
TEST(BMessageTest, CodeIsThirtyTwoBitFourCharacters)
{
  // The first character lands in the highest byte: '&' is 0x26, 'q' 0x71, 'u' 0x75 and 'i' 0x69,
  // which gives 0x26717569.
  BMessage message(FourCC("&qui"));
  EXPECT_EQ(message.what, 0x26717569u);
  EXPECT_TRUE(message.IsEmpty());
}

TEST(BMessageTest, EveryFieldTypeComesBackAsAdded)
{
  // Only the address of this variable matters: the pointer field must hand back the same address.
  int record = 0;
  BMessage inner(FourCC("&inr"));
  inner.AddInt32("which", 1);

  BMessage message(FourCC("&sep"));
  ASSERT_EQ(message.AddInt8("number", -12), B_OK);
  ASSERT_EQ(message.AddInt32("tradetime", 1700000000), B_OK);
  // 1 << 40 doesn't fit in 32 bits, so a field that cut the value down to an int32 would come back
  // as 0.
  ASSERT_EQ(message.AddInt64("when", int64(1) << 40), B_OK);
  ASSERT_EQ(message.AddBool("valid", true), B_OK);
  ASSERT_EQ(message.AddFloat("prize", 2.5f), B_OK);
  ASSERT_EQ(message.AddString("barcode", "4006381333931"), B_OK);
  ASSERT_EQ(message.AddString("name", BString("Apfel")), B_OK);
  ASSERT_EQ(message.AddPointer("product", &record), B_OK);
  ASSERT_EQ(message.AddPoint("where", BPoint(3, 4)), B_OK);
  ASSERT_EQ(message.AddRect("frame", BRect(0, 0, 63, 31)), B_OK);
  ASSERT_EQ(message.AddMessage("inner", &inner), B_OK);

  // The numbers, the flag and the pointers start with values other than the expected ones, so a
  // Find that returned B_OK without writing would still fail.
  int8 i8 = 0;
  int32 i32 = 0;
  int64 i64 = 0;
  bool flag = false;
  float price = 0;
  const char* text = nullptr;
  BString name;
  void* pointer = nullptr;
  BPoint point;
  BRect rect;
  BMessage found;
  EXPECT_EQ(message.FindInt8("number", &i8), B_OK);
  EXPECT_EQ(i8, -12);
  EXPECT_EQ(message.FindInt32("tradetime", &i32), B_OK);
  EXPECT_EQ(i32, 1700000000);
  EXPECT_EQ(message.FindInt64("when", &i64), B_OK);
  EXPECT_EQ(i64, int64(1) << 40);
  EXPECT_EQ(message.FindBool("valid", &flag), B_OK);
  EXPECT_TRUE(flag);
  EXPECT_EQ(message.FindFloat("prize", &price), B_OK);
  EXPECT_FLOAT_EQ(price, 2.5f);
  EXPECT_EQ(message.FindString("barcode", &text), B_OK);
  EXPECT_STREQ(text, "4006381333931");
  EXPECT_EQ(message.FindString("name", &name), B_OK);
  EXPECT_EQ(name, "Apfel");
  EXPECT_EQ(message.FindPointer("product", &pointer), B_OK);
  EXPECT_EQ(pointer, &record);
  EXPECT_EQ(message.FindPoint("where", &point), B_OK);
  EXPECT_EQ(point, BPoint(3, 4));
  EXPECT_EQ(message.FindRect("frame", &rect), B_OK);
  EXPECT_EQ(rect, BRect(0, 0, 63, 31));
  EXPECT_EQ(message.FindMessage("inner", &found), B_OK);
  EXPECT_EQ(found.what, FourCC("&inr"));
  // The default of -1 differs from the stored 1, so a nested message that lost its field can't
  // pass.
  EXPECT_EQ(found.GetInt32("which", -1), 1);

  EXPECT_EQ(message.CountNames(), 11);
  // "barcode" was added as a C string and "name" as a BString, yet both count as B_STRING_TYPE.
  EXPECT_EQ(message.CountNames(B_STRING_TYPE), 2);
  std::vector<std::string> names = message.FieldNames();
  // This has to be an ASSERT, because front() and back() below are undefined on an empty vector.
  // Names come back in the order they were added.
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names.front(), "number");
  EXPECT_EQ(names.back(), "inner");
}

// A receiver asks for a field the sender did not add, or reads it as the wrong type: it gets a
// status and its variable keeps its value.
TEST(BMessageTest, MissingFieldsWrongTypesAndBadIndexesAreReported)
{
  BMessage message(FourCC("&upt"));
  message.AddInt8("number", 5);
  message.AddString("barcode", "123");

  int32 i32 = -1;
  int8 i8 = -1;
  const char* text = "untouched";
  // Any known non-null address serves here; the check further down shows that the failed finds
  // left it alone.
  void* pointer = &i32;
  // The calls run while this array is being built, in the order listed, and the loop afterwards
  // only compares the stored results. The failing adds therefore come after the failing finds.
  struct {
    const char* what;
    status_t got;
    status_t expected;
  } cases[] = {
    {"missing int32", message.FindInt32("tradetime", &i32), B_NAME_NOT_FOUND},
    {"missing pointer", message.FindPointer("tradeinfo", &pointer), B_NAME_NOT_FOUND},
    {"int8 read as int32", message.FindInt32("number", &i32), B_BAD_TYPE},
    {"string read as pointer", message.FindPointer("barcode", &pointer), B_BAD_TYPE},
    {"index past the end", message.FindInt8("number", 1, &i8), B_BAD_INDEX},
    {"negative index", message.FindString("barcode", -1, &text), B_BAD_INDEX},
    {"null name", message.FindInt8(nullptr, &i8), B_BAD_VALUE},
    {"adding another type under a name", message.AddInt32("number", 1), B_BAD_TYPE},
    {"null string", message.AddString("other", static_cast<const char*>(nullptr)), B_BAD_VALUE},
    {"null message", message.AddMessage("other", nullptr), B_BAD_VALUE},
    {"empty name", message.AddInt32("", 1), B_BAD_VALUE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(i32, -1);
  EXPECT_EQ(i8, -1);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(pointer, &i32);
  // An int8 field isn't widened for an int32 reader: the caller gets its default of 99, while the
  // matching getter returns the stored 5.
  EXPECT_EQ(message.GetInt32("number", 99), 99);
  EXPECT_EQ(message.GetInt8("number", 99), 5);
  EXPECT_STREQ(message.GetString("missing", "default"), "default");
  EXPECT_EQ(message.GetPointer("missing"), nullptr);
  EXPECT_EQ(message.CountNames(), 2) << "failed adds must not leave fields behind";
}

TEST(BMessageTest, SeveralValuesUnderOneName)
{
  BMessage message;
  // Adding under an existing name appends, so the field holds 0, 10, 20, 30, 40 and index 3 gives
  // 30.
  for (int32 i = 0; i < 5; i++)
    message.AddInt32("index", i * 10);
  type_code type = 0;
  int32 count = 0;
  ASSERT_EQ(message.GetInfo("index", &type, &count), B_OK);
  EXPECT_EQ(type, B_INT32_TYPE);
  EXPECT_EQ(count, 5);
  int32 value = 0;
  EXPECT_EQ(message.FindInt32("index", 3, &value), B_OK);
  EXPECT_EQ(value, 30);
}

// The start-up announcement names every product under one field: many values of each type
// come back at their index, in the message and in its copy, with the first one replaced too.
TEST(BMessageTest, ManyValuesOfEveryTypeComeBackInOrder)
{
  constexpr int32 kCount = 1000;
  static int records[kCount];
  BMessage message;
  for (int32 i = 0; i < kCount; i++) {
    // The remainder keeps the value between 0 and 99, within the range of an int8.
    message.AddInt8("int8", int8(i % 100));
    message.AddInt32("int32", i * 7);
    message.AddInt64("int64", (int64(1) << 40) + i);
    message.AddBool("bool", i % 3 == 0);
    // Quarters up to 249.75 are exact in a float, so the values can be compared with EXPECT_EQ
    // later on.
    message.AddFloat("float", float(i) / 4);
    message.AddPointer("pointer", &records[i]);
    message.AddPoint("point", BPoint(float(i), 1));
    message.AddRect("rect", BRect(0, 0, float(i), 2));
    message.AddString("string", std::to_string(i).c_str());
  }
  // Replace without an index changes the first value only: index 0 goes from 0 to -5, and index 1
  // stays 7. The bool at index 0 was true, as 0 % 3 is 0, so its change to false shows as well.
  message.ReplaceInt32("int32", -5);
  message.ReplaceBool("bool", false);
  // The copy is taken after the replacements, so the same expectations hold for both messages.
  const BMessage copy(message);
  // The cast gives both list elements one type; without it the type of the braced list can't be
  // deduced.
  for (const BMessage* m : {static_cast<const BMessage*>(&message), &copy}) {
    for (int32 i = 0; i < kCount; i++) {
      int8 i8 = 0;
      int32 i32 = 0;
      int64 i64 = 0;
      bool flag = true;
      float real = 0;
      void* pointer = nullptr;
      const char* text = nullptr;
      // ASSERT ends the test at the first bad index instead of reporting up to a thousand
      // failures.
      ASSERT_EQ(m->FindInt8("int8", i, &i8), B_OK);
      EXPECT_EQ(i8, int8(i % 100));
      ASSERT_EQ(m->FindInt32("int32", i, &i32), B_OK);
      EXPECT_EQ(i32, i == 0 ? -5 : i * 7);
      ASSERT_EQ(m->FindInt64("int64", i, &i64), B_OK);
      EXPECT_EQ(i64, (int64(1) << 40) + i);
      ASSERT_EQ(m->FindBool("bool", i, &flag), B_OK);
      EXPECT_EQ(flag, i != 0 && i % 3 == 0);
      ASSERT_EQ(m->FindFloat("float", i, &real), B_OK);
      EXPECT_EQ(real, float(i) / 4);
      ASSERT_EQ(m->FindPointer("pointer", i, &pointer), B_OK);
      EXPECT_EQ(pointer, &records[i]);
      ASSERT_EQ(m->FindString("string", i, &text), B_OK);
      EXPECT_EQ(std::string(text), std::to_string(i));
    }
    for (const char* name : {"int8", "int32", "int64", "bool", "float", "pointer", "point", "rect", "string"}) {
      int32 count = 0;
      ASSERT_EQ(m->GetInfo(name, nullptr, &count), B_OK) << name;
      EXPECT_EQ(count, kCount) << name;
    }
    int64 past = 7;
    // Valid indexes run from 0 to 999, so kCount is the first one past the end.
    EXPECT_EQ(m->FindInt64("int64", kCount, &past), B_BAD_INDEX);
    EXPECT_EQ(past, 7);
    int32 wrong = 7;
    // Index 5 exists, so the type is the only thing wrong with this call.
    EXPECT_EQ(m->FindInt32("int64", 5, &wrong), B_BAD_TYPE);
    EXPECT_EQ(wrong, 7);
  }
}

TEST(BMessageTest, CopiesAreIndependent)
{
  BMessage original(FourCC("&spr"));
  original.AddString("barcode", "111");
  original.AddInt32("count", 1);

  BMessage copy(original);
  copy.ReplaceString("barcode", "222");
  copy.AddBool("valid", false);
  copy.what = FourCC("&unv");
  EXPECT_STREQ(original.GetString("barcode", ""), "111");
  EXPECT_FALSE(original.HasField("valid"));
  EXPECT_EQ(original.what, FourCC("&spr"));

  // A field of several values is copied whole, each copy growing on its own.
  for (int32 i = 0; i < 3; i++)
    original.AddInt32("counts", i);
  BMessage several(original);
  several.AddInt32("counts", 3);
  int32 count = 0;
  ASSERT_EQ(original.GetInfo("counts", nullptr, &count), B_OK);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(several.GetInfo("counts", nullptr, &count), B_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(several.GetInt32("counts", -1), 0) << "the first value stays first";
  int32 value = -1;
  EXPECT_EQ(several.FindInt32("counts", 2, &value), B_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(several.FindInt32("counts", 3, &value), B_OK);
  EXPECT_EQ(value, 3);
  // This leaves "barcode" and "count", the two fields counted after the self-assignment below.
  original.RemoveName("counts");

  BMessage assigned(FourCC("&xxx"));
  // Assignment must replace the old content, not merge with it, so this field has to disappear.
  assigned.AddFloat("gone", 1);
  assigned = original;
  EXPECT_EQ(assigned.what, FourCC("&spr"));
  EXPECT_FALSE(assigned.HasField("gone"));
  EXPECT_STREQ(assigned.GetString("barcode", ""), "111");
  const BMessage& itself = assigned;  // through a reference, as self-assignment happens in practice
  // An assignment that emptied its target before copying would leave no fields here instead of
  // two.
  assigned = itself;
  EXPECT_EQ(assigned.CountNames(), 2);
}

// The key filter reads "bytes" and keeps the pointer while it adds fields.
TEST(BMessageTest, AFoundStringStaysValidWhileTheMessageGrows)
{
  BMessage message(B_KEY_DOWN);
  message.AddString("bytes", "7");
  message.AddString("bytes", "8");
  const char* bytes = nullptr;
  const char* second = nullptr;
  ASSERT_EQ(message.FindString("bytes", &bytes), B_OK);
  ASSERT_EQ(message.FindString("bytes", 1, &second), B_OK);
  // Each round grows both the list of values under "bytes" and the list of fields. Neither may
  // move the text already handed out, or the two pointers would dangle.
  for (int i = 0; i < 100; i++) {
    message.AddString("bytes", "more values under the same name, long enough to leave small-string storage");
    message.AddInt32(("field" + std::to_string(i)).c_str(), i);
  }
  EXPECT_STREQ(bytes, "7");
  EXPECT_STREQ(second, "8");
}

TEST(BMessageTest, ReplaceRemoveAndEmpty)
{
  BMessage message;
  EXPECT_EQ(message.ReplaceInt32("index", 4), B_OK) << "replacing a missing field adds it";
  EXPECT_EQ(message.ReplaceInt32("index", 5), B_OK);
  EXPECT_EQ(message.GetInt32("index", 0), 5);
  // A replace can't change a field's type, although it may create a missing field.
  EXPECT_EQ(message.ReplaceBool("index", true), B_BAD_TYPE);
  EXPECT_EQ(message.ReplaceBool("flag", true), B_OK);
  EXPECT_TRUE(message.GetBool("flag", false));
  EXPECT_EQ(message.RemoveName("index"), B_OK);
  EXPECT_EQ(message.RemoveName("index"), B_NAME_NOT_FOUND);
  EXPECT_FALSE(message.HasField("index"));
  EXPECT_TRUE(message.HasField("flag", B_BOOL_TYPE));
  EXPECT_FALSE(message.HasField("flag", B_INT32_TYPE));
  // "flag" is still in the message here, so there is something to remove.
  message.MakeEmpty();
  EXPECT_TRUE(message.IsEmpty());
}

TEST(BMessageTest, AReplyOutsideASynchronousSendFails)
{
  BMessage message(FourCC("&spr"));
  EXPECT_FALSE(message.IsSourceWaiting());
  // The message was never sent, so nobody waits for an answer. The test requires a failure but
  // doesn't fix which status it is.
  EXPECT_NE(message.SendReply(B_NO_REPLY), B_OK);
}

}  // namespace
