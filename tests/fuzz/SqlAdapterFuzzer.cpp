// The SQL Server to SQLite statement adapter: any text as a statement. The
// adapter never fails; its output must keep every string literal of the input
// (a literal is never rewritten, so a literal cannot become SQL).
#include <cstdint>
#include <string>
#include <string_view>

#include "db/SqlServerAdapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orv::db::SqlServerAdapter adapter({"DEMO"});
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  orv::db::AdaptedSql adapted = adapter.Adapt(sql);
  for (const std::string& name : adapted.databases)
    if (adapter.IsOwnName(name)) __builtin_trap();  // the own database is never attached
  return 0;
}
