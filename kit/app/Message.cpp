// BMessage's fields and values: adding, finding, replacing, copying and printing them.

#include "kit/app/Message.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include "kit/app/MessagePort.h"
#include "kit/app/Messenger.h"

namespace {

using Value = std::variant<int8, int32, int64, bool, float, std::string, const void*, BPoint, BRect,
                           std::shared_ptr<const BMessage>>;

// Splits the code into its four bytes, highest first, so 0x41424344 prints as "ABCD".
// PrintToStream and ValuePrinter pass message codes through it as well as type codes fit. A zero
// byte ends the text early: 0x41420000 gives just "AB".
std::string TypeName(type_code type)
{
  const char text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), '\0'};
  return text;
}

}  // namespace

// The values of one field. Adding a value never moves the earlier strings, so a const char*
// handed out by FindString stays valid while more values are added. Nearly every field has
// exactly one value: it lives in the field itself. Further values of a plain type (numbers,
// pointers, points, rectangles, only ever handed out as copies) lie packed in one buffer, a few
// bytes each: the start-up announcement names every product with a pointer and a serial, and a
// variant apiece cost 40 bytes and a copy of each per send. Further strings and messages go to a
// deque, made when needed (an empty deque already allocates a map and a block of its own).
class ValueList {
public:
  ValueList() = default;
  // Written out because the unique_ptr holding the deque cannot be copied by default. Strings are
  // duplicated, but a nested message is held by a shared_ptr to const, so both lists then share
  // the same one.
  ValueList(const ValueList& other)
    : fFirst(other.fFirst),
      fPacked(other.fPacked),
      fMore(other.fMore ? std::make_unique<std::deque<Value>>(*other.fMore) : nullptr)
  {
  }
  ValueList& operator=(const ValueList&) = delete;

  // Only one of the two stores for further values is ever in use, since a field has one type.
  // Three int32 values are the first plus 8 packed bytes, and 1 + 8 / 4 gives 3.
  size_t size() const
  {
    if (!fFirst)
      return 0;
    return 1 + (fMore ? fMore->size() : 0) + (fPacked.empty() ? 0 : fPacked.size() / PackedWidth());
  }

  // Trusts the caller that T is the type of the values already here; nothing checks it. AddField
  // guarantees this by refusing a second type under the same name, and each Add method pairs one
  // type code with one T.
  template <typename T>
  void Add(T value)
  {
    if (!fFirst) {
      fFirst.emplace(std::move(value));
    } else if constexpr (kPacked<T>) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
      // The bytes are appended without padding or alignment, which is why Get copies them out with
      // memcpy instead of handing out a pointer into the buffer.
      fPacked.insert(fPacked.end(), bytes, bytes + sizeof(T));
    } else {
      if (!fMore)
        fMore = std::make_unique<std::deque<Value>>();
      fMore->emplace_back(std::move(value));
    }
  }

  // The value at index (< size()) when it is a T, otherwise null; one of the further plain
  // values is copied into *scratch and scratch returned.
  template <typename T>
  const T* Get(size_t index, T* scratch) const
  {
    // Value 0 is returned by its address inside the field, so scratch stays untouched here even
    // for plain types.
    if (index == 0)
      return std::get_if<T>(&*fFirst);
    if constexpr (kPacked<T>) {
      // Packed bytes carry no type of their own; the first value's type vouches for all of them.
      // Without this test a wrong T would reinterpret the buffer with the wrong width.
      if (!std::holds_alternative<T>(*fFirst))
        return nullptr;
      // The first value is not in the buffer, hence index - 1: for int32, index 3 reads the 4
      // bytes at offset 8.
      std::memcpy(scratch, fPacked.data() + (index - 1) * sizeof(T), sizeof(T));
      return scratch;
    } else {
      return std::get_if<T>(&(*fMore)[index - 1]);
    }
  }

  // A copy of the value at index (< size()), whatever its type.
  Value Copy(size_t index) const
  {
    // Visiting the first value only serves to learn T. As every value in the list has that type,
    // Get finds a match and the dereference is sound for an index in range.
    return std::visit(
      [&](const auto& first) -> Value {
        using T = std::decay_t<decltype(first)>;
        T scratch{};
        return *Get<T>(index, &scratch);
      },
      *fFirst);
  }

  // Needs a first value to exist, and one of the same type, or the packed values behind it would
  // be read with the wrong width. ReplaceValue checks the type beforehand. A const char* handed
  // out earlier for value 0 must not be used afterwards.
  void ReplaceFirst(Value value) { *fFirst = std::move(value); }

private:
  // Decides where further values go: trivially copyable types can be stored and restored as raw
  // bytes, while strings and shared pointers need their constructors and destructors and so use
  // the deque.
  template <typename T>
  static constexpr bool kPacked = std::is_trivially_copyable_v<T>;

  // Size of one packed value, taken from the type of the first. Must not be called on an empty
  // list, as the optional is dereferenced; size() returns before that.
  size_t PackedWidth() const
  {
    return std::visit([](const auto& first) { return sizeof(first); }, *fFirst);
  }

  std::optional<Value> fFirst;
  std::vector<unsigned char> fPacked;  // further values of a plain type, back to back
  std::unique_ptr<std::deque<Value>> fMore;  // further strings or messages
};

// The type is set when the field is created and never changes, which lets ValueList store further
// values without a type tag.
struct BMessage::Field {
  std::string name;
  type_code type;
  ValueList values;
};

BMessage::BMessage() = default;

BMessage::BMessage(uint32 command) : what(command) {}

// Duplicates each field, so changing one message leaves the other alone. The reply slot, reply
// target, handler and delivered flag start at their defaults: destroying a copy therefore cannot
// fail a sender that waits on the original.
BMessage::BMessage(const BMessage& other) : what(other.what)
{
  fFields.reserve(other.fFields.size());
  for (const auto& field : other.fFields)
    fFields.push_back(std::make_unique<Field>(*field));
}

// The reply slot and delivery details stay with other, as does its code; only the fields leave it.
BMessage::BMessage(BMessage&& other) noexcept : what(other.what), fFields(std::move(other.fFields))
{
  other.fFields.clear();
}

// Copies code and fields only: reply and delivery details belong to one delivery.
BMessage& BMessage::operator=(const BMessage& other)
{
  if (this == &other)
    return *this;
  // The copies are built aside and swapped in at the end. If an allocation throws, this message is
  // unchanged, and the old fields live until the return, so other may even be a message nested in
  // one of them.
  std::vector<std::unique_ptr<Field>> fields;
  fields.reserve(other.fFields.size());
  for (const auto& field : other.fFields)
    fields.push_back(std::make_unique<Field>(*field));
  what = other.what;
  fFields.swap(fields);
  return *this;
}

BMessage::~BMessage()
{
  // A message that still carries a waiting synchronous sender was never handled (it was dropped
  // from a closed queue, or skipped past the looper): the sender must wake with an error.
  if (fReply)
    fReply->Fail(B_BAD_PORT_ID);
}

// Linear search by name. Names are unique because AddField reuses an existing field, so the first
// match decides and a type mismatch ends the search. Status is written on every path, which is why
// callers may pass it uninitialised.
const BMessage::Field* BMessage::FindField(const char* name, type_code type, status_t* status) const
{
  if (name == nullptr) {
    *status = B_BAD_VALUE;
    return nullptr;
  }
  for (const auto& field : fFields) {
    if (field->name != name)
      continue;
    if (type != B_ANY_TYPE && field->type != type) {
      *status = B_BAD_TYPE;
      return nullptr;
    }
    *status = B_OK;
    return field.get();
  }
  *status = B_NAME_NOT_FOUND;
  return nullptr;
}

// Finds the field to append to, or creates it. The first add fixes the type; a later add of
// another type under that name gets B_BAD_TYPE. A new field has no values yet, so the caller must
// add one at once, as AddValue does.
BMessage::Field* BMessage::AddField(const char* name, type_code type, status_t* status)
{
  if (name == nullptr || *name == '\0') {
    *status = B_BAD_VALUE;
    return nullptr;
  }
  for (auto& field : fFields) {
    if (field->name != name)
      continue;
    if (field->type != type) {
      *status = B_BAD_TYPE;
      return nullptr;
    }
    *status = B_OK;
    return field.get();
  }
  // Each field is a separate allocation, so growing the vector moves only pointers. Strings handed
  // out by FindString from other fields stay valid when a field is added.
  fFields.push_back(std::make_unique<Field>(Field{name, type, {}}));
  *status = B_OK;
  return fFields.back().get();
}

template <typename T>
status_t BMessage::AddValue(const char* name, type_code type, T value)
{
  status_t status;
  Field* field = AddField(name, type, &status);
  if (field)
    field->values.Add(std::move(value));
  return status;
}

// The checks run in a fixed order: field and type, then null out-parameter, then index. A missing
// field is thus reported as such even when value is null, and *value is written only on success.
template <typename T>
status_t BMessage::FindValue(const char* name, type_code type, int32 index, T* value) const
{
  status_t status;
  const Field* field = FindField(name, type, &status);
  if (field == nullptr)
    return status;
  if (value == nullptr)
    return B_BAD_VALUE;
  // With three values, indexes 0 to 2 pass while 3 and -1 give B_BAD_INDEX. Get relies on this,
  // having no range check itself.
  if (index < 0 || static_cast<size_t>(index) >= field->values.size())
    return B_BAD_INDEX;
  // For a packed value, found points at scratch, so it must live until the copy below is done.
  T scratch{};
  const T* found = field->values.Get(static_cast<size_t>(index), &scratch);
  if (found == nullptr)
    return B_BAD_TYPE;
  *value = *found;
  return B_OK;
}

// Changes value 0 only; further values of the field remain. A field of another type is left as it
// is and reported with B_BAD_TYPE.
template <typename T>
status_t BMessage::ReplaceValue(const char* name, type_code type, T value)
{
  status_t status;
  // Searching with B_ANY_TYPE keeps "missing" apart from "other type": only a missing field is
  // added. A null name comes back as B_BAD_VALUE, and an empty one is refused by AddField.
  const Field* found = FindField(name, B_ANY_TYPE, &status);
  if (found == nullptr)
    return status == B_NAME_NOT_FOUND ? AddValue(name, type, std::move(value)) : status;
  if (found->type != type)
    return B_BAD_TYPE;
  // Casting const away is allowed because the field belongs to this message, which is not const
  // here; FindField merely returns it as const.
  const_cast<Field*>(found)->values.ReplaceFirst(std::move(value));
  return B_OK;
}

status_t BMessage::AddInt8(const char* name, int8 value) { return AddValue(name, B_INT8_TYPE, value); }
status_t BMessage::AddInt32(const char* name, int32 value) { return AddValue(name, B_INT32_TYPE, value); }
status_t BMessage::AddInt64(const char* name, int64 value) { return AddValue(name, B_INT64_TYPE, value); }
status_t BMessage::AddBool(const char* name, bool value) { return AddValue(name, B_BOOL_TYPE, value); }
status_t BMessage::AddFloat(const char* name, float value) { return AddValue(name, B_FLOAT_TYPE, value); }
status_t BMessage::AddPointer(const char* name, const void* pointer)
{
  return AddValue(name, B_POINTER_TYPE, pointer);
}
status_t BMessage::AddPoint(const char* name, BPoint value) { return AddValue(name, B_POINT_TYPE, value); }
status_t BMessage::AddRect(const char* name, BRect value) { return AddValue(name, B_RECT_TYPE, value); }

status_t BMessage::AddString(const char* name, const char* value)
{
  // Constructing a std::string from a null pointer is undefined, so null has to be turned away
  // first.
  if (value == nullptr)
    return B_BAD_VALUE;
  return AddValue(name, B_STRING_TYPE, std::string(value));
}

status_t BMessage::AddString(const char* name, const BString& value)
{
  return AddValue(name, B_STRING_TYPE, value.Std());
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
  if (message == nullptr)
    return B_BAD_VALUE;
  // Stores a snapshot, so later changes to the caller's message do not show. Being const, it can
  // be shared by all copies of the outer message without being duplicated on each send.
  return AddValue(name, B_MESSAGE_TYPE, std::shared_ptr<const BMessage>(std::make_shared<BMessage>(*message)));
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
  return FindValue(name, B_INT8_TYPE, index, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
  return FindValue(name, B_INT32_TYPE, index, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
  return FindValue(name, B_INT64_TYPE, index, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
  return FindValue(name, B_BOOL_TYPE, index, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
  return FindValue(name, B_FLOAT_TYPE, index, value);
}

// Does not go through FindValue, which would copy the string: the caller needs a pointer into the
// stored one.
status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
  status_t status;
  const Field* field = FindField(name, B_STRING_TYPE, &status);
  if (field == nullptr)
    return status;
  if (value == nullptr)
    return B_BAD_VALUE;
  if (index < 0 || static_cast<size_t>(index) >= field->values.size())
    return B_BAD_INDEX;
  // Only fills Get's scratch parameter. Strings are never packed, so Get returns the stored string
  // and the pointer handed out does not refer to this local.
  std::string unused;
  const std::string* text = field->values.Get(static_cast<size_t>(index), &unused);
  if (text == nullptr)
    return B_BAD_TYPE;
  *value = text->c_str();
  return B_OK;
}

status_t BMessage::FindString(const char* name, int32 index, BString* value) const
{
  if (value == nullptr)
    return B_BAD_VALUE;
  const char* text = nullptr;
  status_t status = FindString(name, index, &text);
  if (status == B_OK)
    value->SetTo(text);
  return status;
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
  if (pointer == nullptr)
    return B_BAD_VALUE;
  // Pointers are stored as const void*, so the search has to ask for that exact type; the caller's
  // pointer is set only on success.
  const void* found = nullptr;
  status_t status = FindValue(name, B_POINTER_TYPE, index, &found);
  if (status == B_OK)
    *pointer = const_cast<void*>(found);
  return status;
}

status_t BMessage::FindPoint(const char* name, BPoint* value) const
{
  return FindValue(name, B_POINT_TYPE, 0, value);
}

status_t BMessage::FindRect(const char* name, BRect* value) const
{
  return FindValue(name, B_RECT_TYPE, 0, value);
}

// Reads value 0 only. The assignment replaces the code and fields of *message, while any reply
// slot it carries stays in place.
status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
  if (message == nullptr)
    return B_BAD_VALUE;
  std::shared_ptr<const BMessage> found;
  status_t status = FindValue(name, B_MESSAGE_TYPE, 0, &found);
  if (status == B_OK)
    *message = *found;
  return status;
}

int8 BMessage::GetInt8(const char* name, int8 defaultValue) const
{
  int8 value = 0;
  return FindInt8(name, &value) == B_OK ? value : defaultValue;
}

int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
  int32 value = 0;
  return FindInt32(name, &value) == B_OK ? value : defaultValue;
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
  bool value = false;
  return FindBool(name, &value) == B_OK ? value : defaultValue;
}

// On success the text belongs to the message and lasts only as long as the field does; otherwise
// the caller's own default pointer comes back, which may be null.
const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
  const char* value = nullptr;
  return FindString(name, &value) == B_OK ? value : defaultValue;
}

void* BMessage::GetPointer(const char* name, void* defaultValue) const
{
  void* value = nullptr;
  return FindPointer(name, &value) == B_OK ? value : defaultValue;
}

status_t BMessage::ReplaceInt32(const char* name, int32 value) { return ReplaceValue(name, B_INT32_TYPE, value); }

status_t BMessage::ReplaceString(const char* name, const char* value)
{
  if (value == nullptr)
    return B_BAD_VALUE;
  return ReplaceValue(name, B_STRING_TYPE, std::string(value));
}

status_t BMessage::ReplaceBool(const char* name, bool value) { return ReplaceValue(name, B_BOOL_TYPE, value); }

status_t BMessage::RemoveName(const char* name)
{
  if (name == nullptr)
    return B_BAD_VALUE;
  for (auto at = fFields.begin(); at != fFields.end(); ++at) {
    if ((*at)->name == name) {
      // Drops the field with all its values. Erasing invalidates the iterator, so the loop must
      // not go on, and unique names mean there is nothing more to find.
      fFields.erase(at);
      return B_OK;
    }
  }
  return B_NAME_NOT_FOUND;
}

// Removes the fields only; the code, reply slot and delivery details remain, so a waiting sender
// can still be answered.
status_t BMessage::MakeEmpty()
{
  fFields.clear();
  return B_OK;
}

bool BMessage::HasField(const char* name) const
{
  status_t status;
  return FindField(name, B_ANY_TYPE, &status) != nullptr;
}

bool BMessage::HasField(const char* name, type_code type) const
{
  status_t status;
  return FindField(name, type, &status) != nullptr;
}

// Either out-parameter may be null when the caller wants just the other.
status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
  status_t status;
  const Field* field = FindField(name, B_ANY_TYPE, &status);
  if (field == nullptr)
    return status;
  if (type)
    *type = field->type;
  if (count)
    *count = static_cast<int32>(field->values.size());
  return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
  int32 count = 0;
  for (const auto& field : fFields)
    if (type == B_ANY_TYPE || field->type == type)
      count++;
  return count;
}

bool BMessage::IsEmpty() const
{
  return fFields.empty();
}

std::vector<std::string> BMessage::FieldNames() const
{
  std::vector<std::string> names;
  names.reserve(fFields.size());
  for (const auto& field : fFields)
    names.push_back(field->name);
  return names;
}

status_t BMessage::SendReply(uint32 command)
{
  BMessage reply(command);
  return SendReply(&reply);
}

// A waiting synchronous sender takes precedence; the reply messenger is used only when there is no
// slot. With neither, there is nowhere to send and the caller gets B_BAD_PORT_ID. The slot is kept
// after the reply, so a later call goes to it again.
status_t BMessage::SendReply(BMessage* reply)
{
  if (reply == nullptr)
    return B_BAD_VALUE;
  if (fReply)
    return fReply->SetReply(*reply);
  if (fReplyTo)
    return fReplyTo->SendMessage(reply);
  return B_BAD_PORT_ID;
}

// Considers only the synchronous slot: a message that merely has a reply messenger answers false,
// although SendReply would work.
bool BMessage::IsSourceWaiting() const
{
  return fReply && !fReply->IsDone();
}

void BMessage::SetReplySlot(std::shared_ptr<ReplySlot> slot)
{
  fReply = std::move(slot);
}

// Moving out leaves fReply null, so the destructor no longer fails the slot. Whoever takes it
// becomes responsible for waking the sender.
std::shared_ptr<BMessage::ReplySlot> BMessage::TakeReplySlot()
{
  return std::move(fReply);
}

void BMessage::SetReplyTo(const BMessenger& replyTo)
{
  // Keeps its own copy, so the caller's messenger may go away before the reply is sent.
  fReplyTo = std::make_shared<BMessenger>(replyTo);
}

void BMessage::SetTargetToken(void* handler, bool preferred)
{
  fTarget = handler;
  fPreferred = preferred;
}

namespace {

// Has one overload for each alternative of Value. Add one when extending the variant: a new type
// could otherwise fail to compile or convert quietly to an existing overload and print wrongly.
struct ValuePrinter {
  void operator()(int8 v) const { std::printf("int8 %d", v); }
  void operator()(int32 v) const { std::printf("int32 %d", v); }
  void operator()(int64 v) const { std::printf("int64 %lld", static_cast<long long>(v)); }
  void operator()(bool v) const { std::printf("bool %s", v ? "true" : "false"); }
  void operator()(float v) const { std::printf("float %g", static_cast<double>(v)); }
  void operator()(const std::string& v) const { std::printf("string \"%s\"", v.c_str()); }
  void operator()(const void* v) const { std::printf("pointer %p", v); }
  void operator()(BPoint v) const { std::printf("point (%g, %g)", double(v.x), double(v.y)); }
  void operator()(BRect v) const
  {
    std::printf("rect (%g, %g, %g, %g)", double(v.left), double(v.top), double(v.right), double(v.bottom));
  }
  void operator()(const std::shared_ptr<const BMessage>& v) const
  {
    // Prints just the nested message's code, not its fields, so each value stays on one line.
    std::printf("message '%s'", TypeName(v->what).c_str());
  }
};

}  // namespace

void BMessage::PrintToStream() const
{
  std::printf("BMessage('%s') {\n", TypeName(what).c_str());
  for (const auto& field : fFields) {
    for (size_t i = 0; i < field->values.size(); i++) {
      std::printf("  %s[%zu] = ", field->name.c_str(), i);
      // Visits a copy because packed values exist only as bytes and have to become a Value again
      // before they can be printed.
      std::visit(ValuePrinter{}, field->values.Copy(i));
      std::printf("\n");
    }
  }
  std::printf("}\n");
  std::fflush(stdout);
}
