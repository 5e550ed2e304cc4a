#pragma once
// The one date-time value of the system: an OLE date (days since 1899-12-30 00:00 local
// time, the fraction being the time of day) with a status. Settings documents store the
// two fields as they are and documents made on Windows open here (and the other way
// round), so the conversion to and from calendar parts follows the OLE rules exactly:
// - a negative date counts its fraction forward from midnight of its day, so -1.25 is
//   1899-12-29 06:00 (the day is the date truncated toward zero);
// - parts are whole seconds, the time of day rounded to the nearest second;
// - only 100-01-01 00:00:00 to 9999-12-31 23:59:59 converts.
// Every operation looks at the status first; an invalid value keeps whatever date it had.
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrivane {

// Calendar parts of a date-time, whole seconds.
struct CDateParts {
  int year = -1;
  int month = -1;      // 1 to 12
  int day = -1;        // 1 to 31
  int hour = -1;       // 0 to 23
  int minute = -1;     // 0 to 59
  int second = -1;     // 0 to 59
  int dayOfWeek = -1;  // 1 Sunday to 7 Saturday
  int dayOfYear = -1;  // 1 to 366
};

class CDateTime {
 public:
  enum EStatus : int32_t { kValid = 0, kInvalid = 1, kNull = 2 };

  CDateTime() = default;  // valid, date 0.0 (1899-12-30 00:00:00)
  CDateTime(double date, int32_t status) : m_dblDate(date), m_nStatus(status) {}

  // Valid only when the parts convert and converting the result back gives the very same
  // six parts: 2001-02-30 is invalid (its date is the rolled-over 2001-03-02), never
  // quietly taken for 2001-03-02.
  static CDateTime FromParts(int year, int month, int day, int hour, int minute, int second);
  // The time on the day 1899-12-30 (date 0).
  static CDateTime TimeOfDay(int hour, int minute, int second);
  // Accepts "YYYY/MM/DD", "YYYY/MM/DD HH:MM[:SS]" (also with "-" or "." between the date
  // parts), the generation notes' "MM/DD/YYYY HH:MM:SS", and "HH:MM[:SS]" alone (on
  // 1899-12-30), with blanks around. Otherwise the value is invalid with the date 0 when
  // the text is no date at all and -1 when it is written like one but cannot be one.
  static CDateTime Parse(std::string_view text);

  void SetInvalid() { m_nStatus = kInvalid; }
  bool IsValid() const { return m_nStatus == kValid; }
  int32_t GetStatus() const { return m_nStatus; }
  double GetDate() const { return m_dblDate; }

  // False, with every part -1, when the value is not valid or its date does not convert;
  // the accessors below give -1 then.
  bool GetParts(CDateParts& out) const;
  int GetYear() const { return Parts().year; }
  int GetMonth() const { return Parts().month; }
  int GetDay() const { return Parts().day; }
  int GetHour() const { return Parts().hour; }
  int GetMinute() const { return Parts().minute; }
  int GetSecond() const { return Parts().second; }
  int GetDayOfWeek() const { return Parts().dayOfWeek; }  // 1 Sunday to 7 Saturday
  int GetDayOfYear() const { return Parts().dayOfYear; }  // 1 to 366

  // Null: empty; invalid or not convertible: "Invalid DateTime"; valid: the pattern
  // expanded by strftime on the local parts, at most 255 bytes (never a cut character).
  std::string Format(const char* pattern) const;
  // "%Y/%m/%d %H:%M:%S", or "----/--/-- --:--:--" when the value is not valid.
  std::string DisplayText() const;
  // "%m/%d/%Y %H:%M:%S", the form of the generation notes.
  std::string NoteText() const;

 private:
  CDateParts Parts() const {
    CDateParts parts;
    GetParts(parts);
    return parts;
  }

  double m_dblDate = 0.0;
  int32_t m_nStatus = kValid;
};

// Compares to the second, part by part, with an inverted sign: 1 when a is earlier than b,
// -1 when a is later, 0 when both fall in the same second. A value that is not valid has
// every part -1, so it is earlier than every valid value and the same as every other
// value that is not valid.
int CompareDateTime(const CDateTime& a, const CDateTime& b);
inline bool NotLater(const CDateTime& a, const CDateTime& b) {
  return CompareDateTime(a, b) >= 0;
}
inline bool NotEarlier(const CDateTime& a, const CDateTime& b) {
  return CompareDateTime(a, b) <= 0;
}
inline bool SameSecond(const CDateTime& a, const CDateTime& b) {
  return CompareDateTime(a, b) == 0;
}

}  // namespace ostrivane
