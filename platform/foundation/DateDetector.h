#pragma once
// Dates, times and durations written in English ("tomorrow at 9am", "3 Dec 2026", "from 9 to
// 11am", "10:00 UTC"), found in a text.
//
//   pf::DateDetector detector;
//   for (const auto& m : detector.matches("Call on Friday at 3pm for an hour"))
//     …  // m.location, m.length (UTF-16 units), m.date, m.time_zone, m.duration (3,600)
//
// A hand-written tokenizer and a fixed set of rules, each of which looks a bounded number of
// tokens ahead: a text is scanned once, in time linear in its length whatever it holds. Relative
// dates ("tomorrow", "next Monday", "in 3 days") count from a reference time in the default zone
// (`TimeZone::default_zone()`); a numeric date such as "12/03/2026" is read in the month and day
// order of the current locale (`Locale::current()`). docs/DESIGN.md lists what is recognised.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

struct DateMatch {
  size_t location = 0;  // UTF-16 units, as the platform counts text
  size_t length = 0;
  Date date;                          // the instant named (a span: its start)
  std::optional<TimeZone> time_zone;  // only where the text names a zone
  double duration = 0;                // seconds of a span ("from 9 to 11am"); 0 otherwise
};

class DateDetector {
 public:
  // Whether this platform detects dates at all.
  static bool is_available() { return true; }

  // The matches in text order, counted from the reference time: the one tests set, else now.
  std::vector<DateMatch> matches(std::string_view text) const;
  // The same, counted from that reference time.
  std::vector<DateMatch> matches(std::string_view text, const Date& reference) const;

  // Tests fix "now" for every detector of the process (nothing: the clock again).
  static void set_reference_date_for_testing(std::optional<Date> reference);
  static Date reference_date();
};

}  // namespace platform::foundation
