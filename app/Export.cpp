// The three export files written on quitting: products, takings per day, and every sale line.
// They are written from what the database holds, so they show what is stored (a stored sale
// with changes not stored yet is written as stored, lines never stored are left out), whatever
// the till holds in memory.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/Stock.h"
#include "app/TradeApp.h"
#include "kit/kernel/OS.h"

namespace {

// One export file, written under a temporary name beside its final one and renamed into place
// only when every file of the export is complete: a failed export never replaces a good one.
// Every write, the sync and the close are checked; the first failure is kept as the reason.
class ExportFile {
public:
  ExportFile(const BString& path, const std::function<int(const char*)>& open)
    : fPath(path.String()), fTemporary(TemporaryName(fPath))
  {
    fFd = open ? open(fTemporary.c_str()) : ::open(fTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fFd < 0)
      Fail();
    fBuffer.reserve(kBufferSize);
  }
  ~ExportFile()
  {
    if (fFd >= 0)
      ::close(fFd);
    if (!fRenamed)
      ::unlink(fTemporary.c_str());
  }
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  void Write(std::string_view text)
  {
    fBuffer.append(text);
    if (fBuffer.size() >= kBufferSize)
      Flush();
  }

  // Everything written, synced to the disk and closed; false with the reason otherwise.
  bool Finish()
  {
    Flush();
    // The computer is often powered off right after the export: the data must be on the disk.
    if (fError == 0 && ::fsync(fFd) != 0 && errno != EINVAL)
      Fail();
    if (fFd >= 0 && ::close(fFd) != 0 && fError == 0)
      Fail();
    fFd = -1;
    return fError == 0;
  }

  bool Rename()
  {
    if (::rename(fTemporary.c_str(), fPath.c_str()) != 0) {
      Fail();
      return false;
    }
    fRenamed = true;
    return true;
  }

  int Error() const { return fError; }

private:
  static constexpr size_t kBufferSize = 1 << 20;

  static std::string TemporaryName(const std::string& path)
  {
    const size_t slash = path.rfind('/');
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, at) + "." + path.substr(at) + ".tmp";
  }

  void Fail()
  {
    if (fError == 0)
      fError = errno != 0 ? errno : EIO;
  }

  void Flush()
  {
    const char* data = fBuffer.data();
    size_t left = fBuffer.size();
    while (fError == 0 && left > 0) {
      const ssize_t written = ::write(fFd, data, left);
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0) {
        if (written == 0)
          errno = ENOSPC;
        Fail();
        break;
      }
      data += written;
      left -= static_cast<size_t>(written);
    }
    fBuffer.clear();
  }

  std::string fPath;
  std::string fTemporary;
  int fFd = -1;
  int fError = 0;
  bool fRenamed = false;
  std::string fBuffer;
};

std::tm LocalTime(int64 seconds)
{
  std::time_t time = seconds;
  std::tm parts{};
  localtime_r(&time, &parts);
  return parts;
}

void AppendFormatted(std::string& out, const char* format, auto... values)
{
  char buffer[64];
  int length = std::snprintf(buffer, sizeof(buffer), format, values...);
  if (length > 0)
    out.append(buffer, static_cast<size_t>(length) < sizeof(buffer) ? length : sizeof(buffer) - 1);
}

// 19.12.2005
void AppendDate(std::string& out, const std::tm& t)
{
  AppendFormatted(out, "%d.%d.%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
}

// 19.12.2005 14:5
void AppendDateTime(std::string& out, const std::tm& t)
{
  AppendFormatted(out, "%d.%d.%d %d:%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
}

// Two decimals; a value that rounds to zero is "0.00", whatever its sign.
void AppendPrice(std::string& out, double price)
{
  const size_t at = out.size();
  AppendFormatted(out, "%.2f", price);
  if (std::string_view(out).substr(at) == "-0.00")
    out.erase(at, 1);
}

// A text field: a tab, carriage return or line feed inside it would shift or split the row, so
// each is written as a space.
void AppendField(std::string& out, std::string_view text)
{
  for (char c : text)
    out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace

int TradeApp::ExportTable(BString* reason)
{
  const std::tm now = LocalTime(static_cast<int32>(real_time_clock()));
  std::string stamp;
  AppendFormatted(stamp, "%d_%d_%d_%d-%d", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, now.tm_hour,
                  now.tm_min);
  const BString base = exportPath + "/";

  ExportFile products(base + "Produkte_" + stamp.c_str() + ".cvs", openExportFile);
  ExportFile days(base + "Verkaeufe_" + stamp.c_str() + ".cvs", openExportFile);
  ExportFile details(base + "Verkaeufe_Detailiert_" + stamp.c_str() + ".cvs", openExportFile);
  auto failed = [&](const BString& why) {
    if (reason)
      *reason = why;
    return -1;
  };
  auto fileError = [&] {
    for (ExportFile* file : {&products, &days, &details})
      if (file->Error() != 0)
        return file->Error();
    return 0;
  };
  if (int error = fileError())
    return failed(std::strerror(error));

  products.Write("Barcode\tName\tKommentar\tPreis\tBestand\tEingefuegt\n");
  std::string row;
  int result = stock->ForEachProductOnSale([&](const product_f& product) {
    row.clear();
    AppendField(row, product.barcode.Std());
    row += '\t';
    AppendField(row, product.name.Std());
    row += '\t';
    AppendField(row, product.comment.Std());
    row += '\t';
    AppendPrice(row, product.prize.ToDouble());
    AppendFormatted(row, "\t%d\t", product.supplies);
    AppendDateTime(row, LocalTime(product.insertdate));
    row += '\n';
    products.Write(row);
  });
  if (result != 0)
    return failed(stock->LastError());

  days.Write("Tag\tSumme\n");
  details.Write("Datum\tProdukt\tBarcode\tVerkaufspreis\tAnzahl\n");

  // A day is its year and day of the year; a row is written whenever the day changes from one
  // basket to the next. A basket's sum is added up in single precision line by line, as the
  // till adds it up when it loads the basket; the day's takings in double precision.
  bool dayOpen = false;
  int dayYear = 0;
  int dayOfYear = 0;
  double daySum = 0;
  std::string dayDate;
  auto writeDay = [&] {
    std::string text = dayDate;
    text += '\t';
    AppendPrice(text, daySum);
    text += '\n';
    days.Write(text);
  };

  bool basketOpen = false;
  int64 basketId = 0;
  float basketSum = 0;
  std::string text;
  std::string when;
  auto closeBasket = [&] {
    text += "Summe\t";
    AppendPrice(text, basketSum);
    text += "\n\n";
    details.Write(text);
    text.clear();
    daySum += basketSum;
  };

  result = stock->ForEachStoredLine([&](const StoredLine& line) {
    if (!basketOpen || line.date != basketId) {
      if (basketOpen)
        closeBasket();
      basketOpen = true;
      basketId = line.date;
      basketSum = 0;
      const std::tm local = LocalTime(line.date);
      const bool sameDay = dayOpen && local.tm_year == dayYear && local.tm_yday == dayOfYear;
      if (dayOpen && !sameDay)
        writeDay();
      if (!sameDay) {
        dayOpen = true;
        dayYear = local.tm_year;
        dayOfYear = local.tm_yday;
        daySum = 0;
        dayDate.clear();
        AppendDate(dayDate, local);
      }
      when.clear();
      AppendDateTime(when, local);
    }
    basketSum += line.number * static_cast<float>(line.prize.ToDouble());
    text += when;
    text += '\t';
    AppendField(text, line.name);
    text += '\t';
    AppendField(text, line.barcode);
    text += '\t';
    AppendPrice(text, line.prize.ToDouble());
    AppendFormatted(text, "\t%u\n", line.number);
  });
  if (result != 0)
    return failed(stock->LastError());
  if (basketOpen)
    closeBasket();
  if (dayOpen)
    writeDay();

  for (ExportFile* file : {&products, &days, &details})
    file->Finish();
  if (int error = fileError())
    return failed(std::strerror(error));
  for (ExportFile* file : {&products, &days, &details})
    if (!file->Rename())
      return failed(std::strerror(file->Error()));

  // The new names must reach the disk too.
  const int directory = ::open(exportPath.String(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return 0;
}
