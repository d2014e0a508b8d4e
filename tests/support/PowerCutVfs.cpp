// The power-cut VFS: the real default VFS underneath, and a record of what is durable.

#include "tests/support/PowerCutVfs.h"

#include "tests/support/ForwardingVfs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cassert>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

std::string DirectoryOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string ContentOf(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// What a cut would leave of one file.
struct Durable {
  bool exists = false;
  std::string content;
};

struct PowerCutVfs::State {
  sqlite3_vfs vfs{};
  sqlite3_vfs* base = nullptr;
  mutable std::mutex mutex;
  std::map<std::string, Durable> files;
  // Deletions whose directory entry is not synced yet, by directory.
  std::map<std::string, std::set<std::string>> pendingDeletes;
  long fileSyncs = 0;
  long directorySyncs = 0;

  // Expects the mutex held.
  void SyncDirectory(const std::string& directory)
  {
    directorySyncs++;
    auto pending = pendingDeletes.find(directory);
    if (pending == pendingDeletes.end())
      return;
    for (const std::string& path : pending->second)
      files[path] = Durable{};
    pendingDeletes.erase(pending);
  }
};

namespace {

PowerCutVfs::State* gState = nullptr;

// A file of ours: the methods below, with the real file right behind it.
struct File {
  ForwardingFile front;
  std::string* path;        // null for a file without a name (temporary)
  bool newJournal;          // created by this open, and one whose directory the default VFS syncs
  bool directorySynced;
};

File* Ours(sqlite3_file* f)
{
  return reinterpret_cast<File*>(f);
}

int Close(sqlite3_file* f)
{
  const int rc = RealFile(f)->pMethods->xClose(RealFile(f));
  delete Ours(f)->path;
  Ours(f)->path = nullptr;
  return rc;
}

int Sync(sqlite3_file* f, int flags)
{
  const int rc = RealFile(f)->pMethods->xSync(RealFile(f), flags);
  if (rc != SQLITE_OK || Ours(f)->path == nullptr)
    return rc;
  sqlite3_int64 size = 0;
  std::string content;
  if (RealFile(f)->pMethods->xFileSize(RealFile(f), &size) == SQLITE_OK && size > 0) {
    content.resize(static_cast<size_t>(size));
    RealFile(f)->pMethods->xRead(RealFile(f), content.data(), static_cast<int>(size), 0);
  }
  std::lock_guard<std::mutex> lock(gState->mutex);
  gState->fileSyncs++;
  const std::string& path = *Ours(f)->path;
  // The entry first: it may settle a deletion of this very path from before.
  if (Ours(f)->newJournal && !Ours(f)->directorySynced) {
    Ours(f)->directorySynced = true;
    gState->SyncDirectory(DirectoryOf(path));
    gState->files[path].exists = true;
  }
  // A file whose entry is not durable yet keeps its content for when it is.
  gState->files[path].content = std::move(content);
  return rc;
}

// Every call passed on; closing and syncing are watched.
const sqlite3_io_methods kMethods = [] {
  sqlite3_io_methods methods = ForwardingMethods();
  methods.xClose = Close;
  methods.xSync = Sync;
  return methods;
}();

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
  auto* ours = reinterpret_cast<File*>(file);
  ours->path = nullptr;
  ours->newJournal = false;
  ours->directorySynced = false;
  const bool existed = name != nullptr && Exists(name);
  const int rc = OpenBehindFront(gState->base, int(sizeof(File)), name, file, flags, outFlags, &kMethods);
  if (rc != SQLITE_OK || ours->front.base.pMethods == nullptr)
    return rc;
  if (name == nullptr)
    return rc;
  ours->path = new std::string(name);
  constexpr int kJournals = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL;
  ours->newJournal = !existed && (flags & kJournals) != 0;
  std::lock_guard<std::mutex> lock(gState->mutex);
  if (gState->files.count(*ours->path) == 0)
    gState->files[*ours->path] = existed ? Durable{true, ContentOf(name)} : Durable{};
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDirectory)
{
  const int rc = gState->base->xDelete(gState->base, name, syncDirectory);
  if (rc != SQLITE_OK)
    return rc;
  std::lock_guard<std::mutex> lock(gState->mutex);
  const std::string path(name);
  gState->pendingDeletes[DirectoryOf(path)].insert(path);
  if (syncDirectory)
    gState->SyncDirectory(DirectoryOf(path));
  return rc;
}

}  // namespace

PowerCutVfs::PowerCutVfs() : fState(std::make_unique<State>())
{
  assert(gState == nullptr && "one power-cut VFS at a time");
  gState = fState.get();
  fState->base = sqlite3_vfs_find(nullptr);
  fState->vfs = FrontOf(fState->base, "powercut", static_cast<int>(sizeof(File)));
  fState->vfs.xOpen = Open;
  fState->vfs.xDelete = Delete;
  sqlite3_vfs_register(&fState->vfs, 1);
}

PowerCutVfs::~PowerCutVfs()
{
  sqlite3_vfs_unregister(&fState->vfs);
  sqlite3_vfs_register(fState->base, 1);
  gState = nullptr;
}

void PowerCutVfs::CutInto(const std::string& source, const std::string& target) const
{
  std::lock_guard<std::mutex> lock(fState->mutex);
  for (const auto& [path, durable] : fState->files) {
    if (!durable.exists || DirectoryOf(path) != source)
      continue;
    std::ofstream out(target + "/" + NameOf(path), std::ios::binary | std::ios::trunc);
    out.write(durable.content.data(), static_cast<std::streamsize>(durable.content.size()));
  }
}

long PowerCutVfs::FileSyncs() const
{
  std::lock_guard<std::mutex> lock(fState->mutex);
  return fState->fileSyncs;
}

long PowerCutVfs::DirectorySyncs() const
{
  std::lock_guard<std::mutex> lock(fState->mutex);
  return fState->directorySyncs;
}
