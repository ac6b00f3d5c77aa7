// AddCondition: a selection value of any shape (single values, plain, range-
// and list-marked arrays, nested members) built from the input, any column
// text and data-type code. Besides not crashing, every string literal of the
// condition must read back as the text of one of the input's values: a text
// that ended its literal early would leave a piece of itself outside.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <set>
#include <string>

#include "orvane/config/StrFuncs.h"

namespace {

using orv::Variant;

Variant Build(FuzzedDataProvider& in, int depth, std::set<std::string>& texts) {
  switch (in.ConsumeIntegralInRange<int>(0, depth > 0 ? 6 : 4)) {
    case 0: return Variant();
    case 1: return Variant::Null();
    case 2: {
      Variant v(in.ConsumeIntegral<int32_t>());
      texts.insert(v.AsString());
      return v;
    }
    case 3: {
      Variant v(in.ConsumeFloatingPoint<double>());
      texts.insert(v.AsString());
      return v;
    }
    case 4: {
      std::string text = in.ConsumeRandomLengthString(64);
      texts.insert(text);
      return Variant(text);
    }
    default: {
      std::vector<Variant> elements;
      const int marker = in.ConsumeIntegralInRange<int>(0, 2);
      if (marker) {
        const orv::AnsiString text(1, static_cast<char>(marker == 1 ? 4 : 5));
        texts.insert(text);  // a member array's marker is its element 0, a text like any other
        elements.emplace_back(text);
      }
      const int n = in.ConsumeIntegralInRange<int>(0, 6);
      for (int i = 0; i < n; ++i) elements.push_back(Build(in, depth - 1, texts));
      return Variant::ArrayOf(elements);
    }
  }
}

// The texts of the literals of a condition, unescaped; false when a literal
// is never closed.
bool Literals(const std::string& sql, std::vector<std::string>& out) {
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] != '\'') continue;
    std::string body;
    for (++i;; ++i) {
      if (i >= sql.size()) return false;
      if (sql[i] == '\'') {
        if (i + 1 < sql.size() && sql[i + 1] == '\'') {
          body += '\'';
          ++i;
          continue;
        }
        break;
      }
      body += sql[i];
    }
    out.push_back(body);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int dataType = in.ConsumeIntegralInRange<int>(0, 4);
  // Column names come from the job, never from outside.
  static const char* const kColumns[] = {"TK002", "MOCTK.TK003", "TL009"};
  const std::string column = kColumns[in.ConsumeIntegralInRange<int>(0, 2)];
  std::set<std::string> texts;
  const Variant value = Build(in, 3, texts);
  orv::AnsiString sql = in.ConsumeBool() ? "" : "SELECT * FROM MOCTK WHERE TK001='A'";
  const orv::AnsiString before = sql;
  orv::AnsiString condition;
  try {
    orv::AddCondition(sql, column, value, condition, dataType);
  } catch (const orv::EConditionError&) {
    if (sql != before) __builtin_trap();  // a refused bound leaves the statement as it was
    return 0;
  }
  std::vector<std::string> literals;
  if (!Literals(condition, literals)) __builtin_trap();
  for (const std::string& literal : literals)
    if (!texts.count(literal)) __builtin_trap();
  return 0;
}
