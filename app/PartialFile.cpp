// A file under its temporary name, removed unless it was put in place.

#include "app/PartialFile.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

PartialFile::PartialFile(std::string path) : fPath(std::move(path))
{
  unlink(fPath.c_str());
}

PartialFile::~PartialFile()
{
  if (!fPlaced)
    unlink(fPath.c_str());
}

bool PartialFile::PlaceAs(const std::string& target)
{
  fPlaced = std::rename(fPath.c_str(), target.c_str()) == 0;
  return fPlaced;
}
