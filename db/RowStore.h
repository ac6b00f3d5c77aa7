// The rows of one result, held compactly (a tag byte and the bare value per
// column) and moved to an anonymous temporary file once they pass a memory
// bound, so a result of a million rows needs no more memory than one of a
// thousand. Rows are read back by index; reading them in order is cheapest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/platform/Variant.h"

namespace orv {
class AnonymousTempFile;
}

namespace orv::db {

class RowStore {
 public:
  static constexpr size_t kDefaultMemoryBound = size_t{4} << 20;

  explicit RowStore(size_t memoryBound = kDefaultMemoryBound);
  ~RowStore();
  RowStore(RowStore&&) noexcept;
  RowStore& operator=(RowStore&&) noexcept;

  void Clear();  // no rows; a spill file is dropped
  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  bool Spilled() const { return file_ != nullptr; }

  // One row: BeginRow, one Add per column, EndRow.
  void BeginRow() { row_.clear(); }
  void AddNull();
  void AddInteger(int32_t value);
  void AddFloat(double value);
  void AddText(std::string_view value);
  void Add(const Variant& value);  // Empty, Null, integers, floating point, text
  void EndRow();
  void AddRow(const std::vector<Variant>& values);

  // Row index into row (resized to the row's column count; its storage reused).
  void Read(size_t index, std::vector<Variant>& row) const;

 private:
  const char* Bytes(uint64_t offset, size_t size) const;
  uint64_t OffsetOf(size_t index) const;
  void Append(const char* data, size_t size);
  void Spill();
  void Flush();

  size_t memoryBound_;
  size_t count_ = 0;
  std::string row_;     // the row being built
  std::string memory_;  // every row while not spilled; else the unwritten tail
  std::unique_ptr<AnonymousTempFile> file_;
  uint64_t fileSize_ = 0;        // bytes written to the file
  std::vector<uint64_t> marks_;  // offset of every kMarkStep-th row
  // Reading: the last row found (next row in order without a search) and a read-ahead window.
  mutable size_t lastIndex_ = SIZE_MAX;
  mutable uint64_t lastOffset_ = 0;
  mutable uint32_t lastSize_ = 0;
  mutable std::string window_;
  mutable uint64_t windowOffset_ = 0;
};

}  // namespace orv::db
