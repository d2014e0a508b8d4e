// BMessage: a code with named, typed fields, and the synchronous reply to it.

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/support/Point.h"
#include "kit/support/Rect.h"
#include "kit/support/String.h"

class BMessenger;

// A 32-bit code plus named, typed fields. A field name may hold several values of one type
// (index 0, 1, ...). Finding a missing field, a wrong type or an index past the end returns an
// error status and leaves the out-parameter untouched; nothing here ever crashes on bad input.
class BMessage {
public:
  BMessage();
  explicit BMessage(uint32 what);
  BMessage(const BMessage& other);
  // Takes code and fields, as a copy would, leaving other without fields.
  BMessage(BMessage&& other) noexcept;
  BMessage& operator=(const BMessage& other);
  virtual ~BMessage();

  uint32 what = 0;

  status_t AddInt8(const char* name, int8 value);
  status_t AddInt32(const char* name, int32 value);
  status_t AddInt64(const char* name, int64 value);
  status_t AddBool(const char* name, bool value);
  status_t AddFloat(const char* name, float value);
  status_t AddString(const char* name, const char* value);
  status_t AddString(const char* name, const BString& value);
  status_t AddPointer(const char* name, const void* pointer);
  status_t AddPoint(const char* name, BPoint value);
  status_t AddRect(const char* name, BRect value);
  status_t AddMessage(const char* name, const BMessage* message);

  status_t FindInt8(const char* name, int8* value) const { return FindInt8(name, 0, value); }
  status_t FindInt8(const char* name, int32 index, int8* value) const;
  status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
  status_t FindInt32(const char* name, int32 index, int32* value) const;
  status_t FindInt64(const char* name, int64* value) const { return FindInt64(name, 0, value); }
  status_t FindInt64(const char* name, int32 index, int64* value) const;
  status_t FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
  status_t FindBool(const char* name, int32 index, bool* value) const;
  status_t FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
  status_t FindFloat(const char* name, int32 index, float* value) const;
  // The const char* stays valid while the message lives and the field is not changed.
  status_t FindString(const char* name, const char** value) const { return FindString(name, 0, value); }
  status_t FindString(const char* name, int32 index, const char** value) const;
  status_t FindString(const char* name, BString* value) const { return FindString(name, 0, value); }
  status_t FindString(const char* name, int32 index, BString* value) const;
  status_t FindPointer(const char* name, void** pointer) const { return FindPointer(name, 0, pointer); }
  status_t FindPointer(const char* name, int32 index, void** pointer) const;
  status_t FindPoint(const char* name, BPoint* value) const;
  status_t FindRect(const char* name, BRect* value) const;
  status_t FindMessage(const char* name, BMessage* message) const;

  // Convenience look-ups that give a default when the field is missing or of another type.
  int8 GetInt8(const char* name, int8 defaultValue) const;
  int32 GetInt32(const char* name, int32 defaultValue) const;
  bool GetBool(const char* name, bool defaultValue) const;
  const char* GetString(const char* name, const char* defaultValue) const;
  void* GetPointer(const char* name, void* defaultValue = nullptr) const;

  // Replaces value 0 of the field (adding it when missing).
  status_t ReplaceInt32(const char* name, int32 value);
  status_t ReplaceString(const char* name, const char* value);
  status_t ReplaceBool(const char* name, bool value);

  status_t RemoveName(const char* name);
  status_t MakeEmpty();
  bool HasField(const char* name) const;
  bool HasField(const char* name, type_code type) const;
  status_t GetInfo(const char* name, type_code* type, int32* count) const;
  int32 CountNames(type_code type = B_ANY_TYPE) const;
  bool IsEmpty() const;

  // Field names in the order they were first added (for tests and diagnostics).
  std::vector<std::string> FieldNames() const;

  // Reply handling for messages delivered by a synchronous send.
  status_t SendReply(uint32 command);
  status_t SendReply(BMessage* reply);
  bool IsSourceWaiting() const;
  bool WasDelivered() const { return fDelivered; }

  void PrintToStream() const;

  // --- kit internals ---
  struct Field;
  struct ReplySlot;
  // A synchronous sender waits on the slot; the looper fulfils it once the handler has returned,
  // and a message destroyed undelivered fails it, so the sender never waits for nothing.
  void SetReplySlot(std::shared_ptr<ReplySlot> slot);
  std::shared_ptr<ReplySlot> TakeReplySlot();
  // Where SendReply goes for a queued send that named a reply handler.
  void SetReplyTo(const BMessenger& replyTo);
  void SetDelivered(bool delivered) { fDelivered = delivered; }
  void SetTargetToken(void* handler, bool preferred);
  void* TargetHandler() const { return fTarget; }
  bool TargetIsPreferred() const { return fPreferred; }

private:
  const Field* FindField(const char* name, type_code type, status_t* status) const;
  Field* AddField(const char* name, type_code type, status_t* status);
  template <typename T>
  status_t AddValue(const char* name, type_code type, T value);
  template <typename T>
  status_t FindValue(const char* name, type_code type, int32 index, T* value) const;
  template <typename T>
  status_t ReplaceValue(const char* name, type_code type, T value);

  std::vector<std::unique_ptr<Field>> fFields;
  std::shared_ptr<ReplySlot> fReply;
  std::shared_ptr<BMessenger> fReplyTo;
  void* fTarget = nullptr;  // handler the message was sent to, or null
  bool fPreferred = true;   // no explicit handler: the looper's preferred handler gets it
  bool fDelivered = false;
};
