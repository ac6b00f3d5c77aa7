/*
 * Keeps result rows as packed bytes, in memory up to a bound and beyond it in a temporary file
 * with an unwritten tail in memory. The Add methods build one row in row_, and EndRow puts its
 * size in front and appends it. Read finds the row's offset, gets the bytes from the tail or
 * through a window on the file, and decodes them. Reading is const yet moves the window and the
 * remembered last row, so concurrent reads of one store need a lock.
 */
#include "db/RowStore.h"

#include <algorithm>
#include <cstring>

#include "orvane/db/QzADO.h"
#include "orvane/platform/TempFile.h"

namespace orv::db {

namespace {

// Row layout: uint32 payload size, then per column a tag and its value.
enum Tag : uint8_t { kNull, kEmpty, kInteger, kFloat, kShortText, kLongText };

constexpr size_t kMarkStep = 64;
constexpr size_t kFlushSize = size_t{256} << 10;
constexpr size_t kWindowSize = size_t{256} << 10;

template <typename T>
void Put(std::string& out, T value) {
  char buf[sizeof(T)];
  std::memcpy(buf, &value, sizeof(T));
  out.append(buf, sizeof(T));
}

template <typename T>
T Get(const char*& p) {
  T value;
  // Values follow one-byte tags and so may be unaligned; memcpy reads them where a pointer cast
  // could not.
  std::memcpy(&value, p, sizeof(T));
  p += sizeof(T);
  return value;
}

}  // namespace

RowStore::RowStore(size_t memoryBound) : memoryBound_(memoryBound) {}
RowStore::~RowStore() = default;
RowStore::RowStore(RowStore&&) noexcept = default;
RowStore& RowStore::operator=(RowStore&&) noexcept = default;

void RowStore::Clear() {
  count_ = 0;
  row_.clear();
  memory_.clear();
  if (memory_.capacity() > memoryBound_) memory_.shrink_to_fit();
  file_.reset();
  fileSize_ = 0;
  marks_.clear();
  // Without this reset, a row of the next result could be looked up at an offset of the old one.
  lastIndex_ = SIZE_MAX;
  window_.clear();
  window_.shrink_to_fit();
  windowOffset_ = 0;
}

void RowStore::AddNull() { row_ += static_cast<char>(kNull); }

void RowStore::AddInteger(int32_t value) {
  row_ += static_cast<char>(kInteger);
  Put(row_, value);
}

void RowStore::AddFloat(double value) {
  row_ += static_cast<char>(kFloat);
  Put(row_, value);
}

void RowStore::AddText(std::string_view value) {
  // The length of a short text fits in one byte: 255 characters take 257 bytes in all, 256 take
  // 261.
  if (value.size() < 256) {
    row_ += static_cast<char>(kShortText);
    row_ += static_cast<char>(static_cast<uint8_t>(value.size()));
  } else {
    if (value.size() > UINT32_MAX) throw EDatabaseError("a column value is too long");
    row_ += static_cast<char>(kLongText);
    Put(row_, static_cast<uint32_t>(value.size()));
  }
  row_.append(value);
}

void RowStore::Add(const Variant& value) {
  switch (value.Type()) {
    case VarType::Null: return AddNull();
    case VarType::Empty: row_ += static_cast<char>(kEmpty); return;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return AddInteger(value.AsInteger());
    case VarType::Double: return AddFloat(value.AsDouble());
    case VarType::String: return AddText(value.AsString());
    default: throw EDatabaseError("a result value of this type cannot be held");
  }
}

void RowStore::AddRow(const std::vector<Variant>& values) {
  BeginRow();
  for (const Variant& v : values) Add(v);
  EndRow();
}

void RowStore::EndRow() {
  if (row_.size() > UINT32_MAX) throw EDatabaseError("a result row is too long");
  // Offsets count from the first row across file and tail, so they stay valid when the tail moves
  // to the file.
  const uint64_t offset = fileSize_ + memory_.size();
  if (count_ % kMarkStep == 0) marks_.push_back(offset);
  char size[4];
  const uint32_t n = static_cast<uint32_t>(row_.size());
  std::memcpy(size, &n, 4);
  Append(size, 4);
  Append(row_.data(), row_.size());
  ++count_;
  // Both checks come after the whole row is appended, so a write never splits a row.
  if (!file_ && memory_.size() > memoryBound_) Spill();
  if (file_ && memory_.size() >= kFlushSize) Flush();
}

void RowStore::Append(const char* data, size_t size) { memory_.append(data, size); }

// From here on memory_ holds only what is not written yet.
void RowStore::Spill() {
  file_ = std::make_unique<AnonymousTempFile>();
  Flush();
  memory_.shrink_to_fit();
  // The spare 4096 bytes let the last row before a flush pass the limit without a reallocation,
  // unless it is larger.
  memory_.reserve(kFlushSize + 4096);
}

void RowStore::Flush() {
  if (memory_.empty()) return;
  file_->WriteAt(fileSize_, memory_.data(), memory_.size());
  fileSize_ += memory_.size();
  memory_.clear();
}

// A row lies wholly in the file or wholly in the unwritten tail, because
// the tail is written in whole.
const char* RowStore::Bytes(uint64_t offset, size_t size) const {
  if (offset >= fileSize_) return memory_.data() + (offset - fileSize_);
  if (offset < windowOffset_ || offset + size > windowOffset_ + window_.size()) {
    const uint64_t available = fileSize_ - offset;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(size, kWindowSize), available));
    // A row larger than the window widens it, and near the end of the file it shrinks to what is
    // left. Refilling makes earlier pointers into it invalid.
    window_.resize(want);
    file_->ReadAt(offset, window_.data(), want);
    windowOffset_ = offset;
  }
  return window_.data() + (offset - windowOffset_);
}

uint64_t RowStore::OffsetOf(size_t index) const {
  if (index == lastIndex_) return lastOffset_;
  // Reading in order needs no search. SIZE_MAX means no row was read yet; adding 1 to it wraps to
  // 0, so row 0 would otherwise match here.
  if (lastIndex_ != SIZE_MAX && index == lastIndex_ + 1) return lastOffset_ + 4 + lastSize_;
  // Row 130 starts from mark 2, which is row 128, and steps over two size fields; at most 63 are
  // stepped over.
  size_t i = index / kMarkStep * kMarkStep;
  uint64_t offset = marks_[index / kMarkStep];
  for (; i < index; ++i) {
    const char* p = Bytes(offset, 4);
    offset += 4 + Get<uint32_t>(p);
  }
  return offset;
}

void RowStore::Read(size_t index, std::vector<Variant>& row) const {
  if (index >= count_) throw EDatabaseError("row index out of range");
  const uint64_t offset = OffsetOf(index);
  const char* head = Bytes(offset, 4);
  // The size is taken before the next Bytes call, which may refill the window under head.
  const uint32_t size = Get<uint32_t>(head);
  const char* p = Bytes(offset + 4, size);
  const char* end = p + size;
  lastIndex_ = index;
  lastOffset_ = offset;
  lastSize_ = size;
  size_t column = 0;
  while (p < end) {
    // The caller's variants are reused from row to row, and the vector grows only when this row
    // has more columns.
    if (column == row.size()) row.emplace_back();
    Variant& v = row[column++];
    switch (static_cast<uint8_t>(*p++)) {
      case kNull: v.SetNull(); break;
      case kEmpty: v.SetEmpty(); break;
      case kInteger: v.SetInteger(Get<int32_t>(p)); break;
      case kFloat: v.SetDouble(Get<double>(p)); break;
      case kShortText: {
        const size_t n = static_cast<uint8_t>(*p++);
        v.SetText(std::string_view(p, n));
        p += n;
        break;
      }
      default: {
        const size_t n = Get<uint32_t>(p);
        v.SetText(std::string_view(p, n));
        p += n;
      }
    }
  }
  row.resize(column);
}

}  // namespace orv::db
