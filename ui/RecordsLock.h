// RecordsLock: holds a RecordGuard's records lock for a scope.

#pragma once

class RecordGuard;

// Holds the records lock of a RecordGuard for a scope. The screens that follow the application's
// record references take it around every such access.
class RecordsLock {
public:
  explicit RecordsLock(RecordGuard& guard);
  ~RecordsLock();
  RecordsLock(const RecordsLock&) = delete;
  RecordsLock& operator=(const RecordsLock&) = delete;

private:
  RecordGuard& fGuard;
};
