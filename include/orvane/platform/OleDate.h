// OLE Automation dates: days since 1899-12-30 as the integral part, the time of
// day as the fraction. Negative values count backwards by whole days while the
// fraction still means the time of that day (-1.25 is 1899-12-29 06:00), as the
// platform's date type does. Valid years are 1..9999.
//
// Text forms follow this system's locale: date separator "/", time separator
// ":", short date "YYYY/MM/DD", long time "HH:NN:SS" on a 24-hour clock. The
// servers the system runs on are set up that way; fixing it here keeps log
// lines and converted texts identical on every host.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

// A calendar value that does not exist (month 13, 30 February, hour 24).
class EDateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DateTimeParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int msec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// Calendar -> OLE date. The Try forms answer false for a value that does not
// exist; the others raise EDateError.
bool TryEncodeDate(int year, int month, int day, double& oleDate);
double EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int msec, double& fraction);
double EncodeTime(int hour, int minute, int second, int msec);
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
double EncodeDateTime(const DateTimeParts& parts);

// OLE date -> calendar, rounded to the nearest millisecond. Raises EDateError
// for values outside the years 1..9999 (and for NaN or infinity).
DateTimeParts DecodeDateTime(double oleDate);
void DecodeDate(double oleDate, int& year, int& month, int& day);
void DecodeTime(double oleDate, int& hour, int& minute, int& second, int& msec);

// Local time of the machine.
double NowOle();
double TodayOle();  // today without a time part

// True when the value has a time part other than midnight (to the millisecond).
bool HasTimePart(double oleDate);

// Fixed text forms.
std::string FormatTimestamp(double oleDate);  // "YYYYMMDDHHNNSSZZZ"
std::string FormatYMD(double oleDate);        // "YYYYMMDD"
std::string FormatShortDate(double oleDate);  // "YYYY/MM/DD"
std::string FormatLongTime(double oleDate);   // "HH:NN:SS"
// Short date, and a blank and the long time unless the time is exactly midnight.
std::string FormatDateTime(double oleDate);
// "YYYY/MM/DD hh:nn:ss:zzz" (milliseconds after a third time separator).
std::string FormatDateTimeMs(double oleDate);

// Reads "YYYY/MM/DD", "YYYY-MM-DD", either with " HH:NN[:SS[.ZZZ]]", or
// "YYYYMMDD"; surrounding blanks ignored. False for anything else and for a
// calendar value that does not exist.
bool TryParseDateText(std::string_view text, double& oleDate);

}  // namespace orv
