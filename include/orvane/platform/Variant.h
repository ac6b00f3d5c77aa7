// Automation variant: the value type that crosses every boundary of the system
// (run parameters, field values, backend calls, profile cells).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// Bytes in the system ANSI code page (936 GB or 950 Big5).
using AnsiString = std::string;

class AutomationObject;  // orvane/platform/Automation.h

enum class VarType {
  Empty,  // unassigned
  Null,
  SmallInt,  // 16-bit integer
  Integer,   // 32-bit integer
  Byte,
  Boolean,
  Single,
  Double,
  Currency,  // fixed point, four decimals
  Date,      // OLE Automation date (days since 1899-12-30, time as fraction)
  String,    // AnsiString
  Dispatch,  // reference-counted automation object
  Array,     // one or more dimensions, any bounds, elements are variants
};

// Conversion that the value cannot make ("Could not convert variant ...").
class EVariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An index outside an array's bounds ("Variant or safe array index out of bounds").
class EVariantArrayIndexError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};

struct ArrayBound {
  int low = 0;
  int high = -1;  // high < low: no elements
};

// Arrays have value semantics: copying a variant copies its elements, as the
// platform's variant arrays do. Automation objects are shared by reference and
// released when the last variant holding them is cleared or destroyed.
class Variant {
 public:
  Variant();  // Empty
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();
  // In place, keeping this variant's text storage (for values read row after row).
  void SetText(std::string_view text);
  void SetInteger(int32_t value) { SetScalar(VarType::Integer, value); }
  void SetDouble(double value) { SetScalar(VarType::Double, value); }
  void SetNull() { SetScalar(VarType::Null, 0); }
  void SetEmpty() { SetScalar(VarType::Empty, 0); }

  Variant(bool value);
  Variant(int16_t value);
  Variant(int32_t value);
  Variant(uint8_t value);
  Variant(double value);
  Variant(const char* value);
  Variant(const AnsiString& value);
  Variant(AnsiString&& value);
  Variant(std::shared_ptr<AutomationObject> object);

  static Variant Null();
  static Variant FromSingle(float value);
  static Variant FromCurrency(double value);  // rounded to four decimals
  static Variant FromDate(double oleDate);
  // Array with the given bounds per dimension; every element Empty.
  static Variant CreateArray(const std::vector<ArrayBound>& bounds);
  // One-dimensional array 0..n-1 of the given elements.
  static Variant ArrayOf(std::initializer_list<Variant> elements);
  static Variant ArrayOf(const std::vector<Variant>& elements);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
  bool IsArray() const { return type_ == VarType::Array; }
  bool IsObject() const { return type_ == VarType::Dispatch; }
  bool IsNumeric() const;  // SmallInt, Integer, Byte, Single, Double, Currency
  void Clear();            // back to Empty; releases an object or array

  // Variant-to-text: Empty and Null give "", numbers their shortest decimal
  // text (15 significant digits, 7 for Single; '.' as decimal point), Boolean "True"/"False",
  // Date "YYYY/MM/DD" (plus " HH:NN:SS" when it has a time part). Raises
  // EVariantError for arrays and objects.
  AnsiString AsString() const;
  // The text of a String variant without a copy; raises EVariantError for any other type.
  const AnsiString& StringValue() const;
  // Text-to-number follows the usual rules: surrounding blanks ignored, a text
  // that is not a number raises EVariantError; Empty is 0; Null raises.
  // Boolean True is -1 as a number, as the platform's variant gives it.
  int32_t AsInteger() const;  // floating values are rounded (banker's rounding); out of range raises
  double AsDouble() const;
  bool AsBoolean() const;  // numbers: non-zero; texts "True"/"False" any case, or a number
  double AsDate() const;   // numbers as they are; texts "YYYY/MM/DD[ HH:NN:SS]" or "YYYYMMDD"
  std::shared_ptr<AutomationObject> AsObject() const;  // raises unless Dispatch

  // Arrays. Dimensions are numbered from 1; raise EVariantError when not an array.
  int DimCount() const;
  int LowBound(int dim = 1) const;
  int HighBound(int dim = 1) const;
  // Element access; an index outside the bounds raises EVariantArrayIndexError.
  Variant& At(int index);
  const Variant& At(int index) const;
  Variant& At(int i, int j);
  const Variant& At(int i, int j) const;
  // Growing the last dimension keeps the elements (VarArrayRedim).
  void RedimLast(int newHigh);

  // Exact comparison of type and value (arrays element by element, objects by identity).
  bool operator==(const Variant& other) const;

 private:
  struct ArrayData;
  void Assign(const Variant& other);
  void CopyScalar(const Variant& other);
  void SetScalar(VarType type, double value);
  bool TryScalarNumber(double& value) const;

  VarType type_ = VarType::Empty;
  union {
    int32_t int_;
    double double_;
    bool bool_;
  };
  AnsiString string_;
  std::shared_ptr<AutomationObject> object_;
  std::unique_ptr<ArrayData> array_;
};

// Number texts shared by the conversions above (and by callers that format
// numbers the same way). FloatToText gives the general decimal form with the
// given number of significant digits: fixed point while the value has at most
// that many integral digits and is at least 0.00001 in magnitude, scientific
// ("1.5E20", "1E-6") otherwise; "NAN", "INF", "-INF" for the special values.
AnsiString FloatToText(double value, int precision = 15);
// Decimal number text: optional sign, digits with an optional '.', optional
// exponent; surrounding blanks ignored. False for anything else.
bool TryTextToFloat(std::string_view text, double& value);
// Optional sign and decimal digits only, surrounding blanks ignored; false on overflow.
bool TryTextToInt(std::string_view text, int32_t& value);

}  // namespace orv
