// RecordsLock: holds a RecordGuard's records lock for a scope.

#pragma once

class RecordGuard;

// Holds the records lock of a RecordGuard for a scope; without a guard there is nothing to hold.
// The screens that follow the application's record pointers take it around every such access.
class RecordsLock {
public:
  explicit RecordsLock(RecordGuard* guard);
  ~RecordsLock();
  RecordsLock(const RecordsLock&) = delete;
  RecordsLock& operator=(const RecordsLock&) = delete;

private:
  RecordGuard* fGuard;
};
