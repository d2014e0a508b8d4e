// The three export files written on quitting: products, takings per day, and every sale line.

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/TradeApp.h"
#include "kit/kernel/OS.h"

namespace {

// A file written through a large buffer. One that cannot be created swallows what it is given.
class ExportFile {
public:
  explicit ExportFile(const BString& path) : fFile(std::fopen(path.String(), "wb"))
  {
    if (fFile != nullptr)
      std::setvbuf(fFile, fBuffer.data(), _IOFBF, fBuffer.size());
  }
  ~ExportFile()
  {
    if (fFile != nullptr)
      std::fclose(fFile);
  }
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  void Write(std::string_view text)
  {
    if (fFile != nullptr)
      std::fwrite(text.data(), 1, text.size(), fFile);
  }

private:
  std::vector<char> fBuffer = std::vector<char>(1 << 20);
  FILE* fFile;
};

std::tm LocalTime(int32 seconds)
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

void AppendPrice(std::string& out, double price)
{
  AppendFormatted(out, "%.2f", price);
}

void Append(std::string& out, const BString& text)
{
  out.append(text.Std());
}

}  // namespace

void TradeApp::ExportTable()
{
  const std::tm now = LocalTime(static_cast<int32>(real_time_clock()));
  std::string stamp;
  AppendFormatted(stamp, "%d_%d_%d_%d-%d", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, now.tm_hour,
                  now.tm_min);
  const BString base = exportPath + "/";

  {
    ExportFile products(base + "Produkte_" + stamp.c_str() + ".cvs");
    products.Write("Barcode\tName\tKommentar\tPreis\tBestand\tEingefuegt\n");
    std::string row;
    for (int32 i = 0; i < productsList.CountItems(); ++i) {
      const auto* product = static_cast<const product_f*>(productsList.ItemAt(i));
      if (!product->valid)
        continue;
      row.clear();
      Append(row, product->barcode);
      row += '\t';
      Append(row, product->name);
      row += '\t';
      Append(row, product->comment);
      row += '\t';
      AppendPrice(row, product->prize);
      AppendFormatted(row, "\t%d\t", product->supplies);
      AppendDateTime(row, LocalTime(product->insertdate));
      row += '\n';
      products.Write(row);
    }
  }

  ExportFile days(base + "Verkaeufe_" + stamp.c_str() + ".cvs");
  days.Write("Tag\tSumme\n");
  ExportFile details(base + "Verkaeufe_Detailiert_" + stamp.c_str() + ".cvs");
  details.Write("Datum\tProdukt\tBarcode\tVerkaufspreis\tAnzahl\n");

  // A day is its year and day of the year; a row is written whenever the day changes from one
  // exported basket to the next. The day's takings are added up in double precision.
  bool dayOpen = false;
  int dayYear = 0;
  int dayOfYear = 0;
  double daySum = 0;
  std::string dayDate;
  auto writeDay = [&] {
    std::string row = dayDate;
    row += '\t';
    AppendPrice(row, daySum);
    row += '\n';
    days.Write(row);
  };

  std::string text;
  std::string when;
  for (int32 i = 0; i < basketsList.CountItems(); ++i) {
    const auto* basket = static_cast<const basket_f*>(basketsList.ItemAt(i));
    if (!basket->saved)
      continue;
    const std::tm local = LocalTime(basket->id);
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
    daySum += basket->sum;

    when.clear();
    AppendDateTime(when, local);
    text.clear();
    for (int32 j = 0; j < basket->trades.CountItems(); ++j) {
      const trade_info* line = basket->LineAt(j);
      text += when;
      text += '\t';
      Append(text, line->product->name);
      text += '\t';
      Append(text, line->product->barcode);
      text += '\t';
      AppendPrice(text, line->trade->prize);
      AppendFormatted(text, "\t%u\n", line->trade->number);
    }
    text += "Summe\t";
    AppendPrice(text, basket->sum);
    text += "\n\n";
    details.Write(text);
  }
  if (dayOpen)
    writeDay();
}
