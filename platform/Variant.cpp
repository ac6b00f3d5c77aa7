/*
 * Implements a value that carries its type at run time: empty, null, number, date, text,
 * automation object or array of further variants, with conversions between them. The type tag
 * decides which member holds the value: numbers share one small payload, while texts, objects and
 * arrays have their own members. Copies duplicate arrays and share objects; moves leave the source
 * Empty. The As functions convert by type, reading texts through TryTextToInt and TryTextToFloat
 * and writing numbers through FloatToText, and raise EVariantError when no conversion exists.
 */
#include "orvane/platform/Variant.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "orvane/platform/OleDate.h"
#include "orvane/platform/Text.h"

namespace orv {

// The number of elements must equal ElementCount(bounds): At checks an index against the bounds
// only and then reads `elements` directly.
struct Variant::ArrayData {
  std::vector<ArrayBound> bounds;
  std::vector<Variant> elements;  // first dimension varies fastest, as in a safe array
};

namespace {

const char* TypeName(VarType type) {
  switch (type) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::SmallInt: return "SmallInt";
    case VarType::Integer: return "Integer";
    case VarType::Byte: return "Byte";
    case VarType::Boolean: return "Boolean";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Dispatch: return "Dispatch";
    case VarType::Array: return "Array";
  }
  return "Unknown";
}

// Being noreturn, it lets the As functions end in this call without a return value.
[[noreturn]] void ConvertError(VarType from, const char* to) {
  throw EVariantError(std::string("Could not convert variant of type (") + TypeName(from) + ") into type (" + to + ")");
}

// Bounds 0..2 and 1..4 give 3 * 4 = 12. A dimension whose high is below its low makes the whole
// count 0.
size_t ElementCount(const std::vector<ArrayBound>& bounds) {
  size_t count = 1;
  for (const auto& b : bounds) count *= b.high < b.low ? 0 : static_cast<size_t>(b.high - b.low + 1);
  return count;
}

// Rounds half to even, the platform's rule for float-to-integer conversion.
int32_t RoundToInt(double value, VarType from) {
  if (!std::isfinite(value)) ConvertError(from, "Integer");
  // 2.5 becomes 2 and 3.5 becomes 4. The range is checked after rounding, so 2147483647.4 still
  // fits while 2147483647.5 rounds up to 2147483648 and raises.
  double r = std::nearbyint(value);  // default rounding mode is to nearest, ties to even
  if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<int32_t>::max()))
    throw EVariantError("Variant overflow converting to Integer");
  return static_cast<int32_t>(r);
}

}  // namespace

namespace {

// A decimal text (already checked) whose magnitude is below the range of a
// double: its first significant digit stands below the 1e-300 place.
bool TooSmallForADouble(std::string_view text) {
  size_t i = text[0] == '-' ? 1 : 0;
  long long place = 0;  // decimal place of the first significant digit
  bool found = false, point = false;
  long long intDigits = 0, leadingFraction = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    // From the first digit other than 0 on, digits before the point count as integer digits; zeros
    // ahead of it count only behind the point.
    if (!found && text[i] != '0') found = true;
    if (!point) {
      if (found) ++intDigits;
    } else if (!found) {
      ++leadingFraction;
    }
  }
  if (!found) return true;
  long long exponent = 0;
  if (i < text.size()) {
    std::string_view digits = text.substr(i + 1);
    bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    // Capped at 1000000, so an exponent with very many digits cannot overflow.
    for (char c : digits) exponent = std::min<long long>(exponent * 10 + (c - '0'), 1000000);
    if (negative) exponent = -exponent;
  }
  // "123e-400" has three integer digits, so 2 - 400 = -398. "0.0012e-320" has two zeros behind the
  // point, so -3 - 320 = -323. Both are below -300, while "1e400" gives 400.
  place = (intDigits > 0 ? intDigits - 1 : -(leadingFraction + 1)) + exponent;
  return place < -300;
}

}  // namespace

// Gives the shortest text of the value at `precision` significant digits: trailing zeros go, and
// very large or small values take the form 1.5E20. Precision is held within 1 to 17, and 17 digits
// are enough to tell any two doubles apart.
AnsiString FloatToText(double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  // Also catches negative zero, which would otherwise come out as "-0".
  if (value == 0) return "0";
  // Digits and exponent of the value rounded to `precision` significant
  // digits, whatever the process locale's decimal point.
  char buf[64];
  // The count is of digits behind the point, hence the -1. Rounding happens here, before the
  // layout is chosen: 9999999.6 at precision 7 becomes 1.000000e+07 and prints as "1E7".
  const auto made = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
  std::string text(buf, made.ptr);
  size_t e = text.find('e');
  int exponent = 0;
  // from_chars accepts a minus but no plus, so a plus is stepped over.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  std::string mantissa = text.substr(0, e);
  bool negative = mantissa[0] == '-';
  std::string digits;
  for (char c : mantissa)
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  // With precision 15, 1e15 prints as "1E15" and 0.000001 as "1E-6", while 0.00001 stays
  // "0.00001".
  if (exponent >= precision || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    // 0.00012 has digits "12" and exponent -4, so three zeros go between the point and the digits.
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    return out;
  }
  size_t intDigits = static_cast<size_t>(exponent) + 1;
  // 1200 has digits "12" and exponent 3; two zeros fill it up to four integer digits. 1234.5 has
  // more digits than that and gets its point after the fourth.
  if (digits.size() <= intDigits) {
    out += digits + std::string(intDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
  }
  return out;
}

// Checks the whole text by hand before from_chars sees it, since from_chars would also take "inf"
// and "nan" and would stop quietly at a foreign character. ".5", "5." and " 1e3 " pass; "1e", "."
// and "1 2" do not. `value` is written only on success.
bool TryTextToFloat(std::string_view text, double& value) {
  text = TrimView(text);
  size_t i = 0, n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != n) return false;
  // from_chars reads the C form whatever the locale; it takes no '+'.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double result = 0;
  const auto read = std::from_chars(first, text.data() + n, result);
  if (read.ec == std::errc::result_out_of_range) {
    // Too small to hold is zero (as strtod gives); too large is no number.
    if (!TooSmallForADouble(std::string_view(first, text.data() + n - first))) return false;
    // "1e-400" becomes 0 and "-1e-400" becomes -0.0, while "1e400" is refused above.
    result = first[0] == '-' ? -0.0 : 0.0;
  } else if (read.ec != std::errc() || read.ptr != text.data() + n) {
    return false;
  }
  value = result;
  return true;
}

// Reads an optional sign and decimal digits, with blanks allowed around them but not inside.
// `value` stays untouched on failure.
bool TryTextToInt(std::string_view text, int32_t& value) {
  text = TrimView(text);
  size_t i = 0, n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) return false;
  long long result = 0;
  for (; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
    // Stops at 2147483648, one above the largest int32_t, because "-2147483648" is valid. The same
    // number without the minus is refused after the loop. Stopping early also keeps `result` from
    // overflowing on long texts.
    if (result > 2147483648LL) return false;
  }
  if (negative) result = -result;
  if (result > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(result);
  return true;
}

Variant::Variant() : double_(0) {}

// The scalar payload is copied as raw bytes whichever member is active.
void Variant::CopyScalar(const Variant& other) { std::memcpy(&double_, &other.double_, sizeof double_); }

Variant::Variant(const Variant& other) : double_(0) { Assign(other); }

// Takes over the text, object and array of `other`. Its type must become Empty as well, otherwise
// a moved-from array would still claim type Array with no data behind it.
Variant::Variant(Variant&& other) noexcept
    : type_(other.type_),
      string_(std::move(other.string_)),
      object_(std::move(other.object_)),
      array_(std::move(other.array_)) {
  CopyScalar(other);
  other.type_ = VarType::Empty;
  other.string_.clear();
}

Variant& Variant::operator=(const Variant& other) {
  // Scalars and texts between plain variants: in place, reusing the text's storage.
  if (this != &other && !array_ && !object_ && !other.array_ && !other.object_) {
    type_ = other.type_;
    CopyScalar(other);
    string_ = other.string_;
    return *this;
  }
  if (this != &other) {
    // Copy first: `other` may live inside this variant's own array.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    // Keep the old payload alive until the move is done: `other` may be one of its elements.
    std::unique_ptr<ArrayData> oldArray = std::move(array_);
    std::shared_ptr<AutomationObject> oldObject = std::move(object_);
    type_ = other.type_;
    CopyScalar(other);
    string_ = std::move(other.string_);
    object_ = std::move(other.object_);
    array_ = std::move(other.array_);
    other.type_ = VarType::Empty;
    other.string_.clear();
  }
  return *this;
}

Variant::~Variant() = default;

// For an array or object a new variant is built first and moved in, so `text` may point into an
// element of this array: it is copied before the old payload goes.
void Variant::SetText(std::string_view text) {
  if (array_ || object_) {
    *this = Variant(AnsiString(text));
    return;
  }
  type_ = VarType::String;
  double_ = 0;
  string_.assign(text.data(), text.size());
}

void Variant::SetScalar(VarType type, double value) {
  // Releases the array or object through the move assignment, so the lines below deal with a plain
  // variant.
  if (array_ || object_) *this = Variant();
  type_ = type;
  string_.clear();
  double_ = type == VarType::Integer ? 0 : value;
  if (type == VarType::Integer) int_ = static_cast<int32_t>(value);
}

Variant::Variant(bool value) : type_(VarType::Boolean), double_(0) { bool_ = value; }
Variant::Variant(int16_t value) : type_(VarType::SmallInt), double_(0) { int_ = value; }
Variant::Variant(int32_t value) : type_(VarType::Integer), double_(0) { int_ = value; }
Variant::Variant(uint8_t value) : type_(VarType::Byte), double_(0) { int_ = value; }
Variant::Variant(double value) : type_(VarType::Double), double_(value) {}
// A null pointer gives an empty text, not Null.
Variant::Variant(const char* value) : type_(VarType::String), double_(0), string_(value ? value : "") {}
Variant::Variant(const AnsiString& value) : type_(VarType::String), double_(0), string_(value) {}
Variant::Variant(AnsiString&& value) : type_(VarType::String), double_(0), string_(std::move(value)) {}
// A null pointer gives the same value as Variant(), so a variant of type Dispatch built here does
// hold an object.
Variant::Variant(std::shared_ptr<AutomationObject> object) : double_(0) {
  if (object) {
    type_ = VarType::Dispatch;
    object_ = std::move(object);
  }
}

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

// Kept as a double; the type Single only makes AsString print fewer digits.
Variant Variant::FromSingle(float value) {
  Variant v(static_cast<double>(value));
  v.type_ = VarType::Single;
  return v;
}

// Keeps four decimals: 2.34567 becomes 23456.7, rounds to 23457 and is stored as 2.3457. The limit
// is the whole part of the largest amount a 64-bit count of ten-thousandths can hold.
Variant Variant::FromCurrency(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 922337203685477.0)
    throw EVariantError("Variant overflow converting to Currency");
  Variant v(std::round(value * 10000.0) / 10000.0);
  v.type_ = VarType::Currency;
  return v;
}

Variant Variant::FromDate(double oleDate) {
  Variant v(oleDate);
  v.type_ = VarType::Date;
  return v;
}

// A high one below the low is allowed and means an empty dimension, such as 0..-1; anything lower
// raises. New elements start as Variant().
Variant Variant::CreateArray(const std::vector<ArrayBound>& bounds) {
  if (bounds.empty()) throw EVariantError("Variant array needs at least one dimension");
  for (const auto& b : bounds)
    if (b.high < b.low - 1) throw EVariantError("Invalid variant array bounds");
  Variant v;
  v.type_ = VarType::Array;
  v.array_ = std::make_unique<ArrayData>();
  v.array_->bounds = bounds;
  v.array_->elements.resize(ElementCount(bounds));
  return v;
}

Variant Variant::ArrayOf(std::initializer_list<Variant> elements) { return ArrayOf(std::vector<Variant>(elements)); }

Variant Variant::ArrayOf(const std::vector<Variant>& elements) {
  // Always counts from 0. An empty list gives the bounds 0..-1, which CreateArray accepts as an
  // empty array.
  Variant v = CreateArray({ArrayBound{0, static_cast<int>(elements.size()) - 1}});
  v.array_->elements = elements;
  return v;
}

// Looks at the type only: Boolean and Date do not count although they convert to numbers, nor does
// a text such as "12".
bool Variant::IsNumeric() const {
  switch (type_) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return true;
    default: return false;
  }
}

void Variant::Clear() {
  type_ = VarType::Empty;
  double_ = 0;
  string_.clear();
  // Release after the state is reset, so a destructor that looks back sees an empty variant.
  std::shared_ptr<AutomationObject> object = std::move(object_);
  std::unique_ptr<ArrayData> array = std::move(array_);
}

// Arrays are copied element by element, nested ones included, so the copies are independent.
// Objects are shared: both variants then refer to the same one.
void Variant::Assign(const Variant& other) {
  type_ = other.type_;
  CopyScalar(other);
  string_ = other.string_;
  object_ = other.object_;
  if (other.array_)
    array_ = std::make_unique<ArrayData>(*other.array_);
  else
    array_.reset();
}

AnsiString Variant::AsString() const {
  switch (type_) {
    case VarType::Empty:
    case VarType::Null: return AnsiString();
    case VarType::SmallInt:
    case VarType::Integer:
    // The smaller integer types and Integer share int_, so one line prints them all.
    case VarType::Byte: return std::to_string(int_);
    case VarType::Boolean: return bool_ ? "True" : "False";
    // A Single was widened to double, and 0.1 then reads 0.10000000149011612; seven digits bring
    // back "0.1". Fifteen digits do the same for a Double such as 0.30000000000000004.
    case VarType::Single: return FloatToText(double_, 7);
    case VarType::Double:
    case VarType::Currency: return FloatToText(double_, 15);
    // FormatDateTime raises EDateError for a value it cannot show; callers get the variant's own
    // conversion error instead.
    case VarType::Date: try { return FormatDateTime(double_);
      } catch (const EDateError&) {
        ConvertError(type_, "String");
      }
    case VarType::String: return string_;
    case VarType::Dispatch:
    case VarType::Array: break;
  }
  ConvertError(type_, "String");
}

// Converts nothing, unlike AsString, and raises for other types. The reference points into this
// variant and is good only until the variant changes or ends.
const AnsiString& Variant::StringValue() const {
  if (type_ != VarType::String) ConvertError(type_, "String");
  return string_;
}

// Fractions round half to even, True is -1 and Empty is 0; Null, objects and arrays raise.
int32_t Variant::AsInteger() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return int_;
    case VarType::Boolean: return bool_ ? -1 : 0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: return RoundToInt(double_, type_);
    case VarType::String: {
      int32_t i = 0;
      // Plain integers are tried first, then the text is read as a float and rounded: "2.5" gives
      // 2 and "1e3" gives 1000. "3000000000" fails the first step, passes the second and raises
      // the overflow error in RoundToInt.
      if (TryTextToInt(string_, i)) return i;
      double d = 0;
      if (TryTextToFloat(string_, d)) return RoundToInt(d, type_);
      ConvertError(type_, "Integer");
    }
    default: ConvertError(type_, "Integer");
  }
}

// The number of a scalar that is not a text: Empty 0, Boolean True -1.
// False for texts, Null, objects and arrays.
bool Variant::TryScalarNumber(double& value) const {
  switch (type_) {
    case VarType::Empty: value = 0; return true;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: value = int_; return true;
    case VarType::Boolean: value = bool_ ? -1 : 0; return true;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: value = double_; return true;
    default: return false;
  }
}

double Variant::AsDouble() const {
  double d = 0;
  if (TryScalarNumber(d)) return d;
  // Reached by texts and by the types without a number; Null, objects and arrays go on to the
  // error.
  if (type_ == VarType::String && TryTextToFloat(string_, d)) return d;
  ConvertError(type_, "Double");
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case VarType::Empty: return false;
    case VarType::Boolean: return bool_;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return int_ != 0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: return double_ != 0;
    case VarType::String: {
      std::string_view t = TrimView(string_);
      // Compares without regard to ASCII case. Only the variant's text is lowered, so `word` has
      // to be given in lower case.
      auto same = [t](std::string_view word) {
        if (t.size() != word.size()) return false;
        for (size_t i = 0; i < t.size(); ++i) {
          char c = t[i];
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
          if (c != word[i]) return false;
        }
        return true;
      };
      if (same("true")) return true;
      if (same("false")) return false;
      double d = 0;
      // Other texts count as numbers: "0.0" is false and "-1" is true. What is neither a word nor
      // a number, the empty text included, raises.
      if (TryTextToFloat(t, d)) return d != 0;
      ConvertError(type_, "Boolean");
    }
    default: ConvertError(type_, "Boolean");
  }
}

// Numbers are taken as they are, as OLE dates. Texts go to the date parser only and are not tried
// as plain numbers here.
double Variant::AsDate() const {
  double d = 0;
  if (TryScalarNumber(d)) return d;
  if (type_ == VarType::String && TryParseDateText(string_, d)) return d;
  ConvertError(type_, "Date");
}

// Raises for any type other than Dispatch, Empty included. The caller shares ownership, so the
// object outlives this variant if need be.
std::shared_ptr<AutomationObject> Variant::AsObject() const {
  if (type_ != VarType::Dispatch) ConvertError(type_, "Dispatch");
  return object_;
}

int Variant::DimCount() const {
  if (type_ != VarType::Array) throw EVariantError("Variant is not an array");
  return static_cast<int>(array_->bounds.size());
}

// Dimensions count from 1. DimCount raises for a variant that is no array, before array_ is used;
// HighBound depends on this as well.
int Variant::LowBound(int dim) const {
  if (dim < 1 || dim > DimCount()) throw EVariantError("Variant array dimension out of range");
  return array_->bounds[static_cast<size_t>(dim - 1)].low;
}

int Variant::HighBound(int dim) const {
  if (dim < 1 || dim > DimCount()) throw EVariantError("Variant array dimension out of range");
  return array_->bounds[static_cast<size_t>(dim - 1)].high;
}

namespace {
[[noreturn]] void IndexError() { throw EVariantArrayIndexError("Variant or safe array index out of bounds"); }
}  // namespace

// Shares the checks of the const version; casting const away is allowed because this object is not
// const here.
Variant& Variant::At(int index) { return const_cast<Variant&>(static_cast<const Variant&>(*this).At(index)); }

// The index counts from the low bound: with bounds 1..3, index 3 is element 2. An array with
// another number of dimensions raises the index error too.
const Variant& Variant::At(int index) const {
  if (DimCount() != 1) IndexError();
  const ArrayBound& b = array_->bounds[0];
  if (index < b.low || index > b.high) IndexError();
  return array_->elements[static_cast<size_t>(index - b.low)];
}

Variant& Variant::At(int i, int j) { return const_cast<Variant&>(static_cast<const Variant&>(*this).At(i, j)); }

const Variant& Variant::At(int i, int j) const {
  if (DimCount() != 2) IndexError();
  const ArrayBound& b0 = array_->bounds[0];
  const ArrayBound& b1 = array_->bounds[1];
  if (i < b0.low || i > b0.high || j < b1.low || j > b1.high) IndexError();
  size_t rows = static_cast<size_t>(b0.high - b0.low + 1);
  // The first index moves fastest. With bounds 0..2 and 1..4 there are 3 rows, so At(1, 3) is
  // element (3 - 1) * 3 + 1 = 7.
  return array_->elements[static_cast<size_t>(j - b1.low) * rows + static_cast<size_t>(i - b0.low)];
}

// The last dimension varies slowest, so growing or shrinking it only appends
// or drops whole slices and every kept element stays where it was.
void Variant::RedimLast(int newHigh) {
  if (type_ != VarType::Array) throw EVariantError("Variant is not an array");
  ArrayBound& last = array_->bounds.back();
  // Checked before the bound is written, so a refused call leaves the array as it was. One below
  // the low empties the array.
  if (newHigh < last.low - 1) throw EVariantError("Invalid variant array bounds");
  last.high = newHigh;
  array_->elements.resize(ElementCount(array_->bounds));
}

// Types must match first: Integer 1 and Double 1.0 differ, and nothing is converted. Two Nulls are
// equal, unlike in SQL, and objects are equal only when they are the same one.
bool Variant::operator==(const Variant& other) const {
  if (type_ != other.type_) return false;
  switch (type_) {
    case VarType::Empty:
    case VarType::Null: return true;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return int_ == other.int_;
    case VarType::Boolean: return bool_ == other.bool_;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: return double_ == other.double_;
    case VarType::String: return string_ == other.string_;
    case VarType::Dispatch: return object_ == other.object_;
    case VarType::Array: {
      if (array_->bounds.size() != other.array_->bounds.size()) return false;
      // Bounds count, not just contents: the same elements under 0..2 and 1..3 differ. The
      // elements are then compared with this same operator, so nested arrays are followed.
      for (size_t k = 0; k < array_->bounds.size(); ++k)
        if (array_->bounds[k].low != other.array_->bounds[k].low ||
            array_->bounds[k].high != other.array_->bounds[k].high)
          return false;
      return array_->elements == other.array_->elements;
    }
  }
  return false;
}

}  // namespace orv
