// ForwardingVfs: an SQLite VFS in front of the default one that passes every file call on.

#pragma once

#include <sqlite3.h>

// The front of one of our files: SQLite's file header, then the default VFS's own file, which
// lies in the same block right behind the whole front (a front may carry more members after
// these two, as the first member of a larger struct).
struct ForwardingFile {
  sqlite3_file base;   // pMethods: ours, or null when the real file failed to open
  sqlite3_file* real;  // the default VFS's file
};

// The default VFS's file behind one of ours.
inline sqlite3_file* RealFile(sqlite3_file* file)
{
  return reinterpret_cast<ForwardingFile*>(file)->real;
}

// Methods (version 3) that pass every call to the real file; a VFS copies them and replaces
// those it watches, calling RealFile(f)->pMethods->... itself.
sqlite3_io_methods ForwardingMethods();

// A copy of base named name whose files have a front of frontSize bytes before base's own file;
// xOpen and xDelete are for the caller to set. The default VFS's own calls (access, full path
// name, ...) keep its own data.
sqlite3_vfs FrontOf(sqlite3_vfs* base, const char* name, int frontSize);

// Opens the real file behind the front (whose first member is a ForwardingFile) and gives it
// methods once the real file has them. Returns base's result.
int OpenBehindFront(sqlite3_vfs* base, int frontSize, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags, const sqlite3_io_methods* methods);
