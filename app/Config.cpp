// Reading the till's settings from the configuration file's attributes, and where its paths lead.

#include "app/Config.h"

#include <unistd.h>

#include "kit/app/AppDefs.h"
#include "kit/storage/Directory.h"
#include "kit/storage/File.h"
#include "kit/storage/Path.h"

namespace {

constexpr size_t kMaxSettingLength = 255;

// A setting's text: at most 255 bytes, ending at the first zero byte. False when the file has
// no such attribute (or it cannot be read); the field then keeps its value.
bool ReadSetting(const BFile& file, const char* name, BString* value)
{
  char buffer[kMaxSettingLength + 1];
  ssize_t length = file.ReadAttr(name, B_STRING_TYPE, 0, buffer, kMaxSettingLength);
  if (length < 0)
    return false;
  buffer[length] = '\0';
  value->SetTo(buffer);
  return true;
}

// A whole number from 0 to 1,000,000 (digits only); anything else keeps `fallback`.
int ReorderLevel(const BString& text, int fallback)
{
  const char* digits = text.String();
  if (*digits == '\0')
    return fallback;
  long value = 0;
  for (const char* c = digits; *c; ++c) {
    if (*c < '0' || *c > '9' || value > 1000000)
      return fallback;
    value = value * 10 + (*c - '0');
  }
  return value > 1000000 ? fallback : static_cast<int>(value);
}

}  // namespace

void config::ReadConfig(const BString& file)
{
  BFile settings(file.String(), B_READ_ONLY);
  if (settings.InitCheck() != B_OK)
    return;

  ReadSetting(settings, "databasePath", &databasePath);
  ReadSetting(settings, "csvExportPath", &csvExportPath);
  ReadSetting(settings, "welcomeString1", &welcomeString1);
  ReadSetting(settings, "welcomeString2", &welcomeString2);
  BString shutdown;
  if (ReadSetting(settings, "shutdownOnExit", &shutdown))
    shutdownOnExit = shutdown == "1";
  ReadSetting(settings, "backupPath", &backupPath);
  ReadSetting(settings, "shopServer", &shopServer);
  BString name;
  if (ReadSetting(settings, "tillName", &name) && !name.IsEmpty())
    tillName = name;
  BString level;
  if (ReadSetting(settings, "reorderLevel", &level))
    reorderLevel = ReorderLevel(level, reorderLevel);
}

BString HostName()
{
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
    return BString("Kasse");
  return BString(name);
}

BString ConfigFilePath(const BString& programDir)
{
  BString path = programDir + "./ConfigApp/" + "Ladora.cfg";
  BPath normalised(path.String());
  return normalised.InitCheck() == B_OK ? BString(normalised.Path()) : path;
}

BString ResolvePath(const BString& programDir, const BString& setting)
{
  if (setting.ByteAt(0) == '/')
    return setting;
  return programDir + setting;
}

void CreateParentDirectory(const BString& path)
{
  int32 slash = path.FindLast('/');
  if (slash <= 0)
    return;  // no directory part, or the root
  BString directory;
  path.CopyInto(directory, 0, slash);
  CreateDirectory(directory);
}

void CreateDirectory(const BString& path)
{
  if (!path.IsEmpty())
    BDirectory::CreateDirectory(path.String(), nullptr);  // exists already, or cannot: ignored
}
