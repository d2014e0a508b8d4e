// ForwardingVfs: an SQLite VFS in front of the default one that passes every file call on.

#include "tests/support/ForwardingVfs.h"

namespace {

// Each function here finds the default VFS's file behind the front and calls the same method on
// it, handing over that file and not the front, since the real method expects its own structure.
// ForwardingMethods puts them into a table, FrontOf makes a VFS whose files have room for both
// parts, and OpenBehindFront links the two when a file is opened. Until that link is set, none of
// the forwarding functions may be called.
int Close(sqlite3_file* f) { return RealFile(f)->pMethods->xClose(RealFile(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return RealFile(f)->pMethods->xRead(RealFile(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return RealFile(f)->pMethods->xWrite(RealFile(f), b, n, o); }
int Truncate(sqlite3_file* f, sqlite3_int64 s) { return RealFile(f)->pMethods->xTruncate(RealFile(f), s); }
int Sync(sqlite3_file* f, int flags) { return RealFile(f)->pMethods->xSync(RealFile(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return RealFile(f)->pMethods->xFileSize(RealFile(f), s); }
int Lock(sqlite3_file* f, int l) { return RealFile(f)->pMethods->xLock(RealFile(f), l); }
int Unlock(sqlite3_file* f, int l) { return RealFile(f)->pMethods->xUnlock(RealFile(f), l); }
int CheckReservedLock(sqlite3_file* f, int* r) { return RealFile(f)->pMethods->xCheckReservedLock(RealFile(f), r); }
int FileControl(sqlite3_file* f, int op, void* a) { return RealFile(f)->pMethods->xFileControl(RealFile(f), op, a); }
int SectorSize(sqlite3_file* f) { return RealFile(f)->pMethods->xSectorSize(RealFile(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return RealFile(f)->pMethods->xDeviceCharacteristics(RealFile(f)); }
int ShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) { return RealFile(f)->pMethods->xShmMap(RealFile(f), i, s, e, p); }
int ShmLock(sqlite3_file* f, int o, int n, int fl) { return RealFile(f)->pMethods->xShmLock(RealFile(f), o, n, fl); }
void ShmBarrier(sqlite3_file* f) { RealFile(f)->pMethods->xShmBarrier(RealFile(f)); }
int ShmUnmap(sqlite3_file* f, int d) { return RealFile(f)->pMethods->xShmUnmap(RealFile(f), d); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return RealFile(f)->pMethods->xFetch(RealFile(f), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return RealFile(f)->pMethods->xUnfetch(RealFile(f), o, p); }

}  // namespace

sqlite3_io_methods ForwardingMethods()
{
  // The order is that of sqlite3_io_methods. Lock and Unlock have the same signature, so the
  // compiler would not notice them swapped. Version 3 tells SQLite that the shared-memory and
  // fetch entries may be used, so the real file's table must have them too.
  return {3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
          DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};
}

sqlite3_vfs FrontOf(sqlite3_vfs* base, const char* name, int frontSize)
{
  sqlite3_vfs vfs = *base;
  // Just the pointer is kept, so the name must live as long as the VFS is in use.
  vfs.zName = name;
  // SQLite allocates this many bytes per file: with a front of 16 and a base file of 120 it is
  // 136, and the real file starts at byte 16.
  vfs.szOsFile = frontSize + base->szOsFile;
  vfs.pAppData = base->pAppData;
  return vfs;
}

// frontSize must be the one given to FrontOf, or the real file would reach past the block. The
// methods table is kept by pointer and must outlive the file.
int OpenBehindFront(sqlite3_vfs* base, int frontSize, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags, const sqlite3_io_methods* methods)
{
  auto* front = reinterpret_cast<ForwardingFile*>(file);
  front->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + frontSize);
  // SQLite calls xClose on a file whose pMethods is set, even after a failed open, so it stays
  // null until the real file is open.
  front->base.pMethods = nullptr;
  const int rc = base->xOpen(base, name, front->real, flags, outFlags);
  if (rc == SQLITE_OK && front->real->pMethods)
    front->base.pMethods = methods;
  return rc;
}
