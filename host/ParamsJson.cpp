#include "host/ParamsJson.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Text.h"

namespace orv::host {

namespace {

using nlohmann::json;

Variant ToVariant(const json& value, const std::string& where);

Variant ArrayOfElements(const json& array, const std::string& where, const char* marker) {
  std::vector<Variant> elements;
  if (marker) elements.emplace_back(AnsiString(marker));
  size_t i = 0;
  for (const json& element : array) elements.push_back(ToVariant(element, where + "[" + std::to_string(i++) + "]"));
  return Variant::ArrayOf(elements);
}

Variant ToVariant(const json& value, const std::string& where) {
  switch (value.type()) {
    case json::value_t::null:
      return Variant::Null();
    case json::value_t::string:
      try {
        return Variant(Utf8ToAnsi(value.get<std::string>()));
      } catch (const std::exception& e) {
        throw EParamsError(where + ": text cannot be written in the system code page (" + e.what() + ")");
      }
    case json::value_t::boolean:
      return Variant(value.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      // Whole numbers that fit 32 bits are integers, larger ones floating point.
      if (value.is_number_unsigned()) {
        auto u = value.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return Variant(static_cast<int32_t>(u));
        return Variant(static_cast<double>(u));
      }
      auto n = value.get<int64_t>();
      if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
        return Variant(static_cast<int32_t>(n));
      return Variant(static_cast<double>(n));
    }
    case json::value_t::number_float:
      return Variant(value.get<double>());
    case json::value_t::array:
      return ArrayOfElements(value, where, nullptr);
    case json::value_t::object: {
      if (value.size() == 1 && value.contains("range")) {
        const json& bounds = value["range"];
        if (!bounds.is_array() || bounds.size() != 2)
          throw EParamsError(where + ": \"range\" needs an array of two bounds [lo, hi]");
        return ArrayOfElements(bounds, where + ".range", "\x04");
      }
      if (value.size() == 1 && value.contains("list")) {
        const json& members = value["list"];
        if (!members.is_array()) throw EParamsError(where + ": \"list\" needs an array of members");
        return ArrayOfElements(members, where + ".list", "\x05");
      }
      throw EParamsError(where + ": an object must be {\"range\": [lo, hi]} or {\"list\": [...]}");
    }
    default:
      throw EParamsError(where + ": value of this kind cannot be a run parameter");
  }
}

}  // namespace

Variant ParamsFromJsonText(const std::string& text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    throw EParamsError(std::string("malformed JSON: ") + e.what());
  }
  if (!doc.is_array()) throw EParamsError("the run parameters must be a JSON array");
  return ToVariant(doc, "params");
}

// The six parameters in their array order, through the same mapping as a file.
Variant ParamsFromFlags(const ParamFlags& flags) {
  json options;
  try {
    options = json::parse(flags.options);
  } catch (const json::parse_error& e) {
    throw EParamsError(std::string("--options: malformed JSON: ") + e.what());
  }
  if (!options.is_array()) throw EParamsError("--options must be a JSON array (the run options)");
  const json params = json::array({flags.queue, flags.company, flags.user, options,
                                   flags.database.empty() ? flags.company : flags.database, flags.tag});
  return ToVariant(params, "params");
}

Variant ParamsFromJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EParamsError("cannot read the parameter file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw EParamsError("cannot read the parameter file " + path);
  try {
    return ParamsFromJsonText(text.str());
  } catch (const EParamsError& e) {
    throw EParamsError(path + ": " + e.what());
  }
}

}  // namespace orv::host
