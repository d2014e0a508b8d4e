// Tests of the message vocabulary: every code four printable characters from '&', all distinct, all in one header.

#include "app/MessageCodes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/SourceDataDir.h"

namespace {

// The till's own message codes. Two codes alike would route one message as the other.
const uint32 kCodes[] = {
  EDIT_PRODUCT,    ADD_PRODUCT,     SAVE_PRODUCT,    UNVALID_PRODUCT,   PRODUCT_INVOKED,    ADD_TRADE,
  NUMBER_MODIFIED, MAIN_MENU_MSG,   UPDATE_PRODUCT,  BARCODE_ENTERED,   ESCAPE_PRESSED,     MANUAL_ENTER_REQUEST,
  INVALID_PRODUCT, INVALID_REQUEST, SELL_PRODUCT,    REMOVE_TRADE,      NEXT_BASKET,        PREV_BASKET,
  SAVE_BASKET,     UPDATE_BASKET,   QUIT,            SAVE_TRADE,        UPDATE_TRADE,       TRADE_TIME_EXPIRED,
  BASKET_SAVED,    BASKET_NOT_SAVED, PRODUCT_SAVED,  PRODUCT_NOT_SAVED, EXPORT_FAILED,      LOAD_OLDER_BASKET,
  HISTORY_NOT_READ, BACKUP_FAILED,  DAY_END_PROGRESS, SHOP_NEWS,        SHOP_STATUS,        EDITOR_TO_FRONT,
  MAINTENANCE_ANSWER, SAVE_NOTICE_DUE, DATABASE_DAMAGED,
};

std::string Characters(uint32 code)
{
  std::string text;
  // Takes the most significant byte first, the order in which a four-character code is written:
  // 0x26414243 gives "&ABC".
  for (int shift = 24; shift >= 0; shift -= 8)
    text += char((code >> shift) & 0xff);
  return text;
}

std::string Contents(const std::filesystem::path& file)
{
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How often `text` defines one of the till's codes.
size_t CodesDefinedIn(const std::string& text)
{
  size_t defined = 0;
  for (size_t at = text.find("FourCC(\"&"); at != std::string::npos; at = text.find("FourCC(\"&", at + 1))
    ++defined;
  return defined;
}

TEST(ConstantsTest, MessageCodesAreFourPrintableCharactersBeginningWithAmpersandAndAllDistinct)
{
  std::set<uint32> seen;
  for (uint32 code : kCodes) {
    const std::string text = Characters(code);
    SCOPED_TRACE(text);
    EXPECT_EQ(text[0], '&') << "the platform's codes begin otherwise";
    for (char c : text)
      EXPECT_TRUE(std::isgraph(static_cast<unsigned char>(c))) << int(c);
    EXPECT_TRUE(seen.insert(code).second) << "a code used twice";
  }
  // None of them is one of the platform's, which the windows handle themselves.
  for (uint32 platform : {B_KEY_DOWN, B_KEY_UP, B_QUIT_REQUESTED})
    EXPECT_EQ(seen.count(platform), 0u) << Characters(platform);
}

// Every code is defined in the one header and listed above: a code defined anywhere else in the
// program's sources could be alike to one of them unseen.
TEST(ConstantsTest, EveryCodeOfTheProgramIsDefinedInTheVocabularyAndCheckedHere)
{
  const std::filesystem::path source = std::filesystem::path(SourceDataDir()).parent_path();
  const std::filesystem::path vocabulary = source / "app" / "MessageCodes.h";
  ASSERT_TRUE(std::filesystem::exists(vocabulary));
  EXPECT_EQ(CodesDefinedIn(Contents(vocabulary)), std::size(kCodes)) << "a code of app/MessageCodes.h is missing here";

  std::vector<std::string> elsewhere;
  size_t read = 0;
  for (const char* folder : {"app", "ui", "main", "kit"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp") || entry.path() == vocabulary)
        continue;
      ++read;
      if (CodesDefinedIn(Contents(entry.path())) > 0)
        elsewhere.push_back(std::filesystem::relative(entry.path(), source).string());
    }
  }
  EXPECT_GT(read, 100u) << "the sources were not found";
  EXPECT_EQ(elsewhere, std::vector<std::string>{}) << "a code defined outside app/MessageCodes.h";
}

}  // namespace
