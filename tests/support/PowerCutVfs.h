// A file system for SQLite that can lose power: what a power cut would leave of every file.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

struct sqlite3_vfs;

// An SQLite VFS put in front of the default one, and made the default while it lives, so that
// every connection opened meanwhile (the till's store among them) goes through it. Everything is
// passed on to the real files; beside that it keeps, for each file opened by name, what a power
// cut would leave of it:
//   - a file's content is what it held at its last sync; what was written since is lost;
//   - a file that was there when first opened is there after a cut, with that content;
//   - a file created since is there only once its directory entry is synced: the default VFS
//     does that at the first sync of a new journal;
//   - a deletion counts only once the directory is synced (the delete call asks for that, or a
//     later directory sync in the same directory covers it); until then the file comes back,
//     with its last synced content.
// This is the worst a journalling file system may do: ext4's delayed allocation and commit
// interval allow each of these.
//
// One at a time; the previous default VFS is the default again once it is destroyed.
class PowerCutVfs {
public:
  PowerCutVfs();
  ~PowerCutVfs();
  PowerCutVfs(const PowerCutVfs&) = delete;
  PowerCutVfs& operator=(const PowerCutVfs&) = delete;

  // Writes into target (which exists) every file of directory source that a power cut at this
  // moment would leave, by its file name, with the content it would have.
  void CutInto(const std::string& source, const std::string& target) const;

  // Syncs asked for so far: of file contents, and of directories (after a deletion or for a
  // new journal).
  long FileSyncs() const;
  long DirectorySyncs() const;

  struct State;

private:
  std::unique_ptr<State> fState;
};
