// PlainCopy: what cp and sync do to a database file, the yardstick of the backup's copies.

#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace bench {

// Copies the file as cp does, with the data on the disk at the end as a backup's are.
inline bool CopyFile(const std::string& from, const std::string& to)
{
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
  std::vector<char> buffer(1 << 20);
  bool ok = in >= 0 && out >= 0;
  ssize_t got = 0;
  while (ok && (got = read(in, buffer.data(), buffer.size())) > 0)
    ok = write(out, buffer.data(), size_t(got)) == got;
  ok = ok && got == 0 && fsync(out) == 0;
  if (in >= 0)
    close(in);
  if (out >= 0)
    close(out);
  return ok;
}

}  // namespace bench
