#include "platform/foundation/DateDetector.h"

#include <unicode/uchar.h>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/CivilDays.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TextRanges.h"

namespace platform::foundation {

namespace {

// Dates are stepped as civil days (CivilDays.h) many times per match; only the final instant
// needs a zone.
using Day = CivilDay;

bool is_valid(int64_t y, int64_t m, int64_t d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
         d <= days_in_month(y, static_cast<int>(m));
}

Day add_days(Day d, int64_t n) {
  return civil_from_days(days_from_civil(d.year, d.month, d.day) + n);
}

// Months later (earlier when negative), the day clamped to the month's last ("Jan 31" plus a
// month is the last of February).
Day add_months(Day d, int64_t n) {
  const int64_t total = d.year * 12 + (d.month - 1) + n;
  const int64_t y = total >= 0 ? total / 12 : (total - 11) / 12;
  const int m = static_cast<int>(total - y * 12) + 1;
  return {y, m, std::min(d.day, days_in_month(y, m))};
}

// 0 (Sunday) to 6 (Saturday); 1970-01-01 was a Thursday.
int weekday_of(Day d) {
  const int64_t z = days_from_civil(d.year, d.month, d.day);
  return static_cast<int>((z % 7 + 11) % 7);
}

// ---- Words

enum class W : uint8_t {
  None,
  Month,
  Weekday,
  Today,
  Tomorrow,
  Yesterday,
  Next,
  Last,
  This,
  Unit,
  Count,    // "one" … "sixty"
  Article,  // "an"
  LetterA,  // "a": an article, and the "a" of "a.m."
  LetterP,
  LetterM,
  Am,
  Pm,
  Noon,
  Midnight,
  At,
  On,
  In,
  From,
  To,
  Between,
  And,
  Ago,
  For,
  Of,
  The,
  Now,
  After,
  Before,
  Morning,
  Afternoon,
  Evening,
  Night,
  O,
  Clock,
  Ordinal,  // st, nd, rd, th
  T,
  Z,
  Utc,
  Gmt,
  Zone,    // an abbreviation with a fixed offset, in capitals only
  Region,  // the first part of a zone name ("Europe" of "Europe/Berlin")
  Half,
};

enum Unit : int16_t { Second, Minute, Hour, DayUnit, Week, MonthUnit, Year };
constexpr double kUnitSeconds[] = {1, 60, 3600, 86400, 604800};

struct Lex {
  W w = W::None;
  int16_t value = 0;
  bool short_form = false;     // an abbreviation, which may take a full stop
  bool needs_capital = false;  // an everyday word as well ("May", "March")
};

const std::unordered_map<std::string_view, Lex>& lexicon() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<std::string_view, Lex>;
    auto add = [t](std::string_view word, W w, int value = 0, bool short_form = false,
                   bool needs_capital = false) {
      (*t)[word] = Lex{w, static_cast<int16_t>(value), short_form, needs_capital};
    };
    const char* const months[] = {"january",   "february", "march",    "april",
                                  "may",       "june",     "july",     "august",
                                  "september", "october",  "november", "december"};
    for (int m = 0; m < 12; ++m)
      add(months[m], W::Month, m + 1, false, m == 2 || m == 4);
    const std::pair<const char*, int> short_months[] = {
        {"jan", 1}, {"feb", 2}, {"mar", 3},  {"apr", 4},  {"jun", 6},  {"jul", 7},
        {"aug", 8}, {"sep", 9}, {"sept", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12}};
    for (const auto& [word, m] : short_months)
      add(word, W::Month, m, true, m == 3);
    const char* const weekdays[] = {"sunday",   "monday", "tuesday", "wednesday",
                                    "thursday", "friday", "saturday"};
    for (int d = 0; d < 7; ++d)
      add(weekdays[d], W::Weekday, d);
    const std::pair<const char*, int> short_weekdays[] = {
        {"sun", 0}, {"mon", 1},  {"tue", 2},   {"tues", 2}, {"wed", 3},
        {"thu", 4}, {"thur", 4}, {"thurs", 4}, {"fri", 5},  {"sat", 6}};
    for (const auto& [word, d] : short_weekdays)
      add(word, W::Weekday, d, true);
    add("today", W::Today);
    add("tomorrow", W::Tomorrow);
    add("yesterday", W::Yesterday);
    add("next", W::Next);
    add("last", W::Last);
    add("past", W::Last);
    add("previous", W::Last);
    add("this", W::This);
    add("coming", W::This);
    const std::pair<const char*, Unit> units[] = {
        {"second", Second},   {"seconds", Second},   {"sec", Second}, {"secs", Second},
        {"minute", Minute},   {"minutes", Minute},   {"min", Minute}, {"mins", Minute},
        {"hour", Hour},       {"hours", Hour},       {"hr", Hour},    {"hrs", Hour},
        {"day", DayUnit},     {"days", DayUnit},     {"week", Week},  {"weeks", Week},
        {"month", MonthUnit}, {"months", MonthUnit}, {"year", Year},  {"years", Year}};
    for (const auto& [word, u] : units)
      add(word, W::Unit, u);
    const char* const counts[] = {"one",     "two",       "three",    "four",     "five",
                                  "six",     "seven",     "eight",    "nine",     "ten",
                                  "eleven",  "twelve",    "thirteen", "fourteen", "fifteen",
                                  "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
    for (int n = 0; n < 20; ++n)
      add(counts[n], W::Count, n + 1);
    add("thirty", W::Count, 30);
    add("forty", W::Count, 40);
    add("fifty", W::Count, 50);
    add("sixty", W::Count, 60);
    add("an", W::Article, 1);
    add("a", W::LetterA, 1);
    add("p", W::LetterP);
    add("m", W::LetterM);
    add("am", W::Am);
    add("pm", W::Pm);
    add("noon", W::Noon);
    add("midday", W::Noon);
    add("midnight", W::Midnight);
    add("at", W::At);
    add("on", W::On);
    add("in", W::In);
    add("from", W::From);
    add("to", W::To);
    add("until", W::To);
    add("till", W::To);
    add("through", W::To);
    add("between", W::Between);
    add("and", W::And);
    add("ago", W::Ago);
    add("for", W::For);
    add("of", W::Of);
    add("the", W::The);
    add("now", W::Now);
    add("after", W::After);
    add("before", W::Before);
    add("morning", W::Morning);
    add("afternoon", W::Afternoon);
    add("evening", W::Evening);
    add("night", W::Night);
    add("o", W::O);
    add("clock", W::Clock);
    add("st", W::Ordinal, 1);
    add("nd", W::Ordinal, 2);
    add("rd", W::Ordinal, 3);
    add("th", W::Ordinal, 4);
    add("t", W::T);
    add("z", W::Z);
    add("utc", W::Utc);
    add("gmt", W::Gmt);
    add("half", W::Half);
    // Abbreviations that name one offset; ambiguous ones ("IST") are left out.
    const std::pair<const char*, int> zones[] = {
        {"wet", 0},    {"west", 60},  {"bst", 60},   {"cet", 60},   {"cest", 120},  {"eet", 120},
        {"eest", 180}, {"msk", 180},  {"est", -300}, {"edt", -240}, {"cst", -360},  {"cdt", -300},
        {"mst", -420}, {"mdt", -360}, {"pst", -480}, {"pdt", -420}, {"akst", -540}, {"akdt", -480},
        {"hst", -600}, {"jst", 540},  {"kst", 540},  {"hkt", 480},  {"sgt", 480},   {"awst", 480},
        {"acst", 570}, {"acdt", 630}, {"aest", 600}, {"aedt", 660}, {"nzst", 720},  {"nzdt", 780}};
    for (const auto& [word, minutes] : zones)
      add(word, W::Zone, minutes);
    for (const char* region : {"africa", "america", "antarctica", "arctic", "asia", "atlantic",
                               "australia", "europe", "indian", "pacific"})
      add(region, W::Region, 0, false, true);
    return t;
  }();
  return *table;
}

// ---- Tokens

enum class Kind : uint8_t { Word, Number, Punct };

struct Token {
  Kind kind = Kind::Punct;
  char punct = 0;           // Punct: the ASCII character ('-' for every dash); 0 for others
  bool gap = false;         // white space before it
  bool line_break = false;  // a line break in that white space
  bool capital = false;     // Word: its first letter is a capital
  bool upper = false;       // Word: all capitals
  uint8_t digits = 0;       // Number: how many digits (at most 255 counted)
  Lex lex;                  // Word: what it means
  int64_t value = 0;        // Number: its value (capped)
  size_t byte_begin = 0, byte_end = 0;
  size_t u16_begin = 0, u16_end = 0;
};

enum class CharClass { Space, LineBreak, Digit, Letter, Punct };

CharClass classify(char32_t c) {
  if (c < 0x80) {
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f') return CharClass::LineBreak;
    if (c == ' ' || c == '\t') return CharClass::Space;
    if (c >= '0' && c <= '9') return CharClass::Digit;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return CharClass::Letter;
    return CharClass::Punct;
  }
  if (c == 0x85 || c == 0x2028 || c == 0x2029) return CharClass::LineBreak;
  if (c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
      c == 0x3000)
    return CharClass::Space;
  if (c == 0xFFFD) return CharClass::Punct;  // also a byte that is not UTF-8
  if (u_isalnum(static_cast<UChar32>(c))) return CharClass::Letter;
  return CharClass::Punct;
}

char punct_of(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212) return '-';
  if (c == 0x2018 || c == 0x2019) return '\'';
  return 0;
}

// Reads tokens on demand into a fixed window and forgets those the scan has passed, so that
// memory stays bounded whatever the text's length. No rule looks further ahead than the window
// (the longest looks some sixty tokens ahead); a token stays where it is until it is dropped.
class Tokens {
 public:
  static constexpr size_t kWindow = 256;  // a power of two

  explicit Tokens(std::string_view text) : text_(text), ring_(kWindow) {}

  // The token of that index, or nothing past the end of the text or of the window. Indices
  // before `drop_before`'s are gone.
  const Token* at(size_t index) {
    if (index - first_ >= kWindow) return nullptr;
    while (first_ + count_ <= index)
      if (!read_one()) return nullptr;
    return &ring_[index & (kWindow - 1)];
  }
  void drop_before(size_t index) {
    if (index <= first_) return;
    const size_t n = std::min(index - first_, count_);
    first_ += n;
    count_ -= n;
  }
  std::string_view text() const { return text_; }

 private:
  struct Char {
    char32_t code;
    size_t size;
    CharClass cls;
  };
  Char peek() const {
    const auto byte = static_cast<unsigned char>(text_[pos_]);
    if (byte < 0x80) return {byte, 1, classify(byte)};
    const auto c = text::utf8_char_at(text_, pos_);
    if (c.code == 0xFFFD && c.size == 1) return {0xFFFD, broken_length(), CharClass::Punct};
    return {c.code, c.size, classify(c.code)};
  }
  // Bytes that are not UTF-8 count as U+FFFD, one for each maximal part of a sequence (as ICU
  // converts them), so that ranges agree with the text's UTF-16 form.
  size_t broken_length() const {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text_[k]); };
    const unsigned char lead = at(pos_);
    int need;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return 1;
    }
    size_t n = 1;
    for (int k = 0; k < need && pos_ + n < text_.size(); ++k) {
      const unsigned char b = at(pos_ + n);
      if (b < low || b > high) break;
      ++n;
      low = 0x80;
      high = 0xBF;
    }
    return n;
  }
  void advance(const Char& c) {
    pos_ += c.size;
    u16_ += c.code > 0xFFFF ? 2 : 1;
  }

  bool read_one() {
    Token t;
    while (pos_ < text_.size()) {
      const Char c = peek();
      if (c.cls != CharClass::Space && c.cls != CharClass::LineBreak) break;
      t.gap = true;
      t.line_break |= c.cls == CharClass::LineBreak;
      advance(c);
    }
    if (pos_ >= text_.size()) return false;
    t.byte_begin = pos_;
    t.u16_begin = u16_;
    Char c = peek();
    if (c.cls == CharClass::Digit) {
      t.kind = Kind::Number;
      constexpr int64_t kCap = 1'000'000'000'000'000;
      do {
        t.value = std::min(kCap, t.value * 10 + static_cast<int64_t>(c.code - '0'));
        if (t.digits < 255) ++t.digits;
        advance(c);
      } while (pos_ < text_.size() && (c = peek()).cls == CharClass::Digit);
    } else if (c.cls == CharClass::Letter) {
      t.kind = Kind::Word;
      char key[13];
      size_t length = 0;
      bool ascii = true, upper = true;
      t.capital = c.code >= 'A' && c.code <= 'Z';
      do {
        if (c.code < 0x80) {
          const bool is_upper = c.code <= 'Z';
          upper &= is_upper;
          if (length < sizeof key) key[length] = static_cast<char>(is_upper ? c.code + 32 : c.code);
        } else {
          ascii = false;
        }
        ++length;
        advance(c);
      } while (pos_ < text_.size() && (c = peek()).cls == CharClass::Letter);
      t.upper = upper;
      if (ascii && length <= sizeof key - 1) {
        const auto& words = lexicon();
        if (auto it = words.find(std::string_view(key, length)); it != words.end())
          t.lex = it->second;
      }
    } else {
      t.kind = Kind::Punct;
      t.punct = punct_of(c.code);
      advance(c);
    }
    t.byte_end = pos_;
    t.u16_end = u16_;
    ring_[(first_ + count_) & (kWindow - 1)] = t;
    ++count_;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t u16_ = 0;
  std::vector<Token> ring_;
  size_t first_ = 0;  // the index of the oldest token kept
  size_t count_ = 0;
};

// ---- What the rules need of the reference time, the zone and the locale, worked out once per
// scan and only when a rule needs it.

class Context {
 public:
  explicit Context(Date reference) : reference_(reference) {}

  const Date& reference() const { return reference_; }
  const TimeZone& zone() {
    if (!zone_) zone_ = TimeZone::default_zone();
    return *zone_;
  }
  Day today() {
    if (!today_) {
      const auto c = calendar(zone()).components(reference_);
      today_ = Day{c.year.value_or(1970), static_cast<int>(c.month.value_or(1)),
                   static_cast<int>(c.day.value_or(1))};
    }
    return *today_;
  }
  // Whether the current locale writes the month before the day ("M/d/yy").
  bool month_first() {
    if (!month_first_) {
      const QString format = QLocale(QString::fromStdString(Locale::current().identifier()))
                                 .dateFormat(QLocale::ShortFormat);
      const qsizetype m = format.indexOf(QLatin1Char('M')), d = format.indexOf(QLatin1Char('d'));
      month_first_ = m >= 0 && (d < 0 || m < d);
    }
    return *month_first_;
  }
  // The instant of a wall-clock time on a day in a zone.
  Date instant(Day day, double seconds_of_day, const TimeZone& zone) {
    const auto key =
        std::make_tuple(zone.identifier(), day.year, day.month, day.day, seconds_of_day);
    if (auto it = instants_.find(key); it != instants_.end()) return it->second;
    const auto whole = static_cast<int64_t>(std::floor(seconds_of_day));
    const auto nanoseconds = static_cast<int64_t>(std::llround((seconds_of_day - whole) * 1e9));
    const auto date = calendar(zone).date_from_components({.year = day.year,
                                                           .month = day.month,
                                                           .day = day.day,
                                                           .hour = whole / 3600,
                                                           .minute = whole / 60 % 60,
                                                           .second = whole % 60,
                                                           .nanosecond = nanoseconds});
    // Fields of a valid day always name a date; the epoch is only a guard.
    const Date result = date.value_or(Date(0));
    if (instants_.size() >= 1024) instants_.clear();
    instants_.emplace(key, result);
    return result;
  }

 private:
  const Calendar& calendar(const TimeZone& zone) {
    auto it = calendars_.find(zone.identifier());
    if (it == calendars_.end())
      it = calendars_.emplace(zone.identifier(), Calendar::gregorian(zone)).first;
    return it->second;
  }

  Date reference_;
  std::optional<TimeZone> zone_;
  std::optional<Day> today_;
  std::optional<bool> month_first_;
  std::map<std::string, Calendar> calendars_;
  std::map<std::tuple<std::string, int64_t, int, int, double>, Date> instants_;
};

// ---- The rules

// A time of day as written.
struct Clock {
  int hour = 0;  // as written: 1 to 12 with a meridiem
  int minute = 0;
  double second = 0;
  int meridiem = -1;    // -1 none, 0 before noon, 1 after (a part of the day counts as one)
  bool strong = false;  // unmistakably a time: minutes, a meridiem, "o'clock", "noon"
  bool with_seconds = false;
  size_t next = 0;

  int hour24() const { return meridiem < 0 ? hour : hour % 12 + (meridiem ? 12 : 0); }
  double seconds_of_day() const { return hour24() * 3600.0 + minute * 60.0 + second; }
};

// A time, or a span of two, with the zone and duration written after it.
struct TimePart {
  Clock start;
  std::optional<Clock> end;
  std::optional<TimeZone> zone;
  double duration = 0;
  size_t next = 0;
};

struct DayFound {
  Day day;
  size_t next = 0;
  bool iso = false;  // "2026-12-03", which may be followed by "T10:00"
};

struct Count {
  int64_t value = 0;
  bool article = false;  // "a", "an"
  size_t next = 0;
};

struct Found {
  size_t first = 0, end = 0;  // tokens [first, end)
  DateMatch match;
};

// The seconds from one wall-clock time to the next occurrence of another.
double forward_gap(double from, double to) {
  double gap = std::fmod(to - from, 86400.0);
  return gap < 0 ? gap + 86400.0 : gap;
}

// A span whose one end has a meridiem and the other none ("from 9 to 11am", "11am-1") reads the
// bare end in the half of the day that makes the span shortest.
void resolve_meridiems(Clock& a, Clock& b) {
  auto shortest = [](Clock& loose, const Clock& fixed, bool loose_first) {
    if (loose.hour < 1 || loose.hour > 12) return;
    Clock am = loose, pm = loose;
    am.meridiem = 0;
    pm.meridiem = 1;
    auto gap = [&](const Clock& c) {
      return loose_first ? forward_gap(c.seconds_of_day(), fixed.seconds_of_day())
                         : forward_gap(fixed.seconds_of_day(), c.seconds_of_day());
    };
    loose = gap(pm) < gap(am) ? pm : am;
  };
  if (a.meridiem < 0 && b.meridiem >= 0)
    shortest(a, b, true);
  else if (a.meridiem >= 0 && b.meridiem < 0)
    shortest(b, a, false);
}

class Scan {
 public:
  Scan(Tokens& tokens, Context& context) : tokens_(tokens), context_(context) {}

  std::optional<Found> at(size_t start) {
    start_ = start;
    line_end_ = SIZE_MAX;
    checked_ = start;
    // Most tokens begin nothing: punctuation, words of no rule, long numbers.
    const Token* t = tokens_.at(start);
    if (t->kind == Kind::Punct || (t->kind == Kind::Word && t->lex.w == W::None) ||
        (t->kind == Kind::Number && t->digits > 4))
      return std::nullopt;
    if (!starts_cleanly(start)) return std::nullopt;
    if (auto f = elapsed(start)) return f;
    if (auto f = day_first(start)) return f;
    return time_first(start);
  }

 private:
  // The token of that index within the line the match begins on; nothing past it.
  const Token* tk(size_t k) {
    if (k <= checked_ || k < start_) return tokens_.at(k);
    while (checked_ < k && line_end_ == SIZE_MAX) {
      const Token* t = tokens_.at(checked_ + 1);
      if (!t) break;
      if (t->line_break)
        line_end_ = checked_ + 1;
      else
        ++checked_;
    }
    return k <= checked_ ? tokens_.at(k) : nullptr;
  }
  bool is(size_t k, W w) {
    const Token* t = tk(k);
    return t && t->kind == Kind::Word && t->lex.w == w && (!t->lex.needs_capital || t->capital);
  }
  bool is_adjacent(size_t k, W w) { return is(k, w) && !tk(k)->gap; }
  bool punct(size_t k, char c) {
    const Token* t = tk(k);
    return t && t->kind == Kind::Punct && t->punct == c;
  }
  bool punct_adjacent(size_t k, char c) { return punct(k, c) && !tk(k)->gap; }
  const Token* number(size_t k, int min_digits, int max_digits) {
    const Token* t = tk(k);
    return t && t->kind == Kind::Number && t->digits >= min_digits && t->digits <= max_digits
               ? t
               : nullptr;
  }
  const Token* number_adjacent(size_t k, int min_digits, int max_digits) {
    const Token* t = number(k, min_digits, max_digits);
    return t && !t->gap ? t : nullptr;
  }
  int64_t value(size_t k) { return tk(k)->value; }

  // A match does not begin inside a word or a number ("v2026-12-03", "3.10", "555-1234").
  bool starts_cleanly(size_t k) {
    const Token* t = tokens_.at(k);
    if (t->gap || k == 0) return true;
    const Token* p = tokens_.at(k - 1);
    if (p->kind != Kind::Punct) return false;
    if (!p->punct) return true;
    return !std::strchr(t->kind == Kind::Number ? ".:/-+_,'#$@\\" : "_/@#.\\", p->punct);
  }
  // A number ends here rather than going on as a decimal, a version, a fourth part or a word
  // ("3.14", "1.2.3.4", "10:00:00:00", "9kg"). A time may be followed by a hyphen and another
  // ("10:00-11:30"), a date not.
  bool number_ends(size_t k) {
    const Token* t = tk(k);
    if (!t || t->gap) return true;
    return t->kind == Kind::Punct && !goes_on(k, ":./-");
  }
  // A separator at k with a number right after it.
  bool goes_on(size_t k, const char* separators) {
    const Token* t = tk(k);
    return t && !t->gap && t->kind == Kind::Punct && t->punct &&
           std::strchr(separators, t->punct) && number_adjacent(k + 1, 1, 255);
  }

  std::optional<Count> count(size_t k) {
    const Token* t = tk(k);
    if (!t) return std::nullopt;
    if (t->kind == Kind::Number && t->digits <= 4 && number_ends(k + 1))
      return Count{t->value, false, k + 1};
    if (is(k, W::Count)) return Count{t->lex.value, false, k + 1};
    if (is(k, W::Article) || is(k, W::LetterA)) return Count{1, true, k + 1};
    return std::nullopt;
  }
  std::optional<Unit> unit(size_t k) {
    if (!is(k, W::Unit)) return std::nullopt;
    return static_cast<Unit>(tk(k)->lex.value);
  }
  Day step(Day day, Unit u, int64_t n) {
    switch (u) {
      case DayUnit:
        return add_days(day, n);
      case Week:
        return add_days(day, 7 * n);
      case MonthUnit:
        return add_months(day, n);
      case Year:
        return add_months(day, 12 * n);
      default:
        return day;
    }
  }

  // "in 2 hours", "30 minutes ago", "an hour from now": an instant, not a day.
  std::optional<Found> elapsed(size_t i) {
    std::optional<Count> c;
    size_t k;
    int sign = 1;
    if (is(i, W::In)) {
      c = count(i + 1);
      if (!c) return std::nullopt;
      const auto u = unit(c->next);
      if (!u || *u > Hour) return std::nullopt;
      if (c->article && *u < Hour) return std::nullopt;  // "in a minute" is a figure of speech
      k = c->next + 1;
    } else {
      c = count(i);
      if (!c) return std::nullopt;
      const auto u = unit(c->next);
      if (!u || *u > Hour) return std::nullopt;
      k = c->next + 1;
      if (is(k, W::Ago)) {
        sign = -1;
        k += 1;
      } else if (is(k, W::From) && is(k + 1, W::Now)) {
        k += 2;
      } else {
        return std::nullopt;
      }
    }
    const double seconds = sign * static_cast<double>(c->value) * kUnitSeconds[*unit(c->next)];
    Found f{i, k, {}};
    fill_range(f);
    f.match.date = context_.reference().adding(seconds);
    return f;
  }

  // The day a weekday names, from today: "Friday" the next one (today included), "next Friday"
  // the next one after today, "last Friday" the last one before today.
  Day weekday_day(int weekday, W mode) {
    const Day today = context_.today();
    const int current = weekday_of(today);
    if (mode == W::Last) {
      int back = (current - weekday + 7) % 7;
      return add_days(today, back ? -back : -7);
    }
    int ahead = (weekday - current + 7) % 7;
    if (mode == W::Next && ahead == 0) ahead = 7;
    return add_days(today, ahead);
  }

  std::optional<DayFound> day(size_t i) {
    const Token* t = tk(i);
    if (!t) return std::nullopt;
    if (t->kind == Kind::Word) {
      switch (t->lex.w) {
        case W::Today:
          return DayFound{context_.today(), i + 1};
        case W::Tomorrow:
          return DayFound{add_days(context_.today(), 1), i + 1};
        case W::Yesterday:
          return DayFound{add_days(context_.today(), -1), i + 1};
        case W::The:
          if (unit(i + 1) == DayUnit) {
            if (is(i + 2, W::After) && is(i + 3, W::Tomorrow))
              return DayFound{add_days(context_.today(), 2), i + 4};
            if (is(i + 2, W::Before) && is(i + 3, W::Yesterday))
              return DayFound{add_days(context_.today(), -2), i + 4};
            return std::nullopt;
          }
          return absolute(i);
        case W::Next:
        case W::Last:
        case W::This: {
          const W mode = t->lex.w;
          if (is(i + 1, W::Weekday)) {
            size_t e = i + 2;
            if (tk(i + 1)->lex.short_form && punct_adjacent(e, '.')) ++e;
            return DayFound{weekday_day(tk(i + 1)->lex.value, mode), e};
          }
          const auto u = unit(i + 1);
          if (mode != W::This && u && *u >= Week)
            return DayFound{step(context_.today(), *u, mode == W::Next ? 1 : -1), i + 2};
          return std::nullopt;
        }
        case W::Weekday: {
          size_t e = i + 1;
          if (t->lex.short_form && punct_adjacent(e, '.')) ++e;
          size_t k = e;
          if (punct(k, ',')) ++k;
          if (auto a = absolute(k)) return a;  // "Friday, December 3, 2026": the date counts
          if (t->lex.short_form) return std::nullopt;  // "Sun" and "Sat" alone are other words
          return DayFound{weekday_day(t->lex.value, W::This), e};
        }
        case W::In: {
          const auto c = count(i + 1);
          if (!c) return std::nullopt;
          const auto u = unit(c->next);
          if (!u || *u < DayUnit) return std::nullopt;
          return DayFound{step(context_.today(), *u, c->value), c->next + 1};
        }
        case W::Count:
        case W::Article:
        case W::LetterA:
          return ago(i);
        default:
          return absolute(i);
      }
    }
    if (t->kind == Kind::Number) {
      if (auto a = ago(i)) return a;
      return absolute(i);
    }
    return std::nullopt;
  }

  // "2 weeks ago", "3 days from now".
  std::optional<DayFound> ago(size_t i) {
    const auto c = count(i);
    if (!c) return std::nullopt;
    const auto u = unit(c->next);
    if (!u || *u < DayUnit) return std::nullopt;
    const size_t k = c->next + 1;
    if (is(k, W::Ago)) return DayFound{step(context_.today(), *u, -c->value), k + 1};
    if (is(k, W::From) && (is(k + 1, W::Now) || is(k + 1, W::Today)))
      return DayFound{step(context_.today(), *u, c->value), k + 2};
    return std::nullopt;
  }

  bool month_at(size_t k) { return is(k, W::Month); }
  bool ordinal_fits(int64_t n, size_t k) {
    const int suffix = tk(k)->lex.value;  // 1 st, 2 nd, 3 rd, 4 th
    const int expected = n % 100 >= 11 && n % 100 <= 13 ? 4
                         : n % 10 == 1                  ? 1
                         : n % 10 == 2                  ? 2
                         : n % 10 == 3                  ? 3
                                                        : 4;
    return suffix == expected;
  }
  // Past a month name and its full stop ("Dec.").
  size_t after_month(size_t k) {
    return tk(k)->lex.short_form && punct_adjacent(k + 1, '.') ? k + 2 : k + 1;
  }
  // A year after a day and month: "…, 2026" or "… 2026".
  std::optional<std::pair<int64_t, size_t>> year_after(size_t k) {
    size_t y = k;
    if (punct(y, ',')) ++y;
    const Token* t = number(y, 4, 4);
    if (!t || (y == k && !t->gap) || !number_ends(y + 1)) return std::nullopt;
    return std::make_pair(t->value, y + 1);
  }
  std::optional<DayFound> named_day(int64_t d, int m, size_t k) {
    int64_t y;
    if (auto year = year_after(k)) {
      y = year->first;
      k = year->second;
    } else {
      y = context_.today().year;
    }
    if (!is_valid(y, m, d)) return std::nullopt;
    return DayFound{Day{y, m, static_cast<int>(d)}, k};
  }
  int64_t two_digit_year(int64_t yy) {
    const int64_t current = context_.today().year;
    int64_t y = current / 100 * 100 + yy;
    if (y > current + 20)
      y -= 100;
    else if (y <= current - 80)
      y += 100;
    return y;
  }

  // A calendar date written out: "2026-12-03", "12/03/2026", "3.12.2026", "December 3, 2026",
  // "3rd of Dec 2026", "the 3rd of December", "December 2026".
  std::optional<DayFound> absolute(size_t i) {
    const Token* t = tk(i);
    if (!t) return std::nullopt;
    if (t->kind == Kind::Number && t->digits == 4) {
      for (char sep : {'-', '/'}) {
        if (punct_adjacent(i + 1, sep) && number_adjacent(i + 2, 1, 2) &&
            punct_adjacent(i + 3, sep) && number_adjacent(i + 4, 1, 2)) {
          const int64_t y = t->value, m = value(i + 2), d = value(i + 4);
          if (!is_valid(y, m, d)) return std::nullopt;
          const bool iso = sep == '-' && is_adjacent(i + 5, W::T);
          if (!iso && !number_ends(i + 5)) return std::nullopt;
          const Token* after = tk(i + 5);
          if (!iso && after && !after->gap && after->kind == Kind::Word) return std::nullopt;
          return DayFound{Day{y, static_cast<int>(m), static_cast<int>(d)}, i + 5, sep == '-'};
        }
      }
      return std::nullopt;
    }
    if (t->kind == Kind::Number && t->digits <= 2) {
      for (char sep : {'/', '-', '.'}) {
        if (!punct_adjacent(i + 1, sep)) continue;
        const Token* last = number_adjacent(i + 4, 2, 4);
        if (!number_adjacent(i + 2, 1, 2) || !punct_adjacent(i + 3, sep) || !last ||
            last->digits == 3 || (sep == '.' && last->digits != 4))
          return std::nullopt;
        if (!number_ends(i + 5)) return std::nullopt;
        const Token* after = tk(i + 5);
        if (after && !after->gap && after->kind == Kind::Word) return std::nullopt;
        const int64_t a = t->value, b = value(i + 2);
        const int64_t y = last->digits == 4 ? last->value : two_digit_year(last->value);
        // Dots are always day first ("3.12.2026"); slashes and hyphens follow the locale.
        const bool month_first = sep != '.' && context_.month_first();
        const int64_t m = month_first ? a : b, d = month_first ? b : a;
        if (!is_valid(y, m, d)) return std::nullopt;
        return DayFound{Day{y, static_cast<int>(m), static_cast<int>(d)}, i + 5};
      }
      // "3 Dec 2026", "3rd December", "3rd of December"
      size_t k = i + 1;
      bool ordinal = false;
      if (is_adjacent(k, W::Ordinal)) {
        if (!ordinal_fits(t->value, k)) return std::nullopt;
        ordinal = true;
        ++k;
      }
      if (!ordinal && !number_ends(k)) return std::nullopt;
      if (ordinal && is(k, W::Of)) ++k;
      if (!month_at(k)) return std::nullopt;
      return named_day(t->value, tk(k)->lex.value, after_month(k));
    }
    if (is(i, W::The)) {  // "the 3rd of December"
      if (number(i + 1, 1, 2) && is_adjacent(i + 2, W::Ordinal) &&
          ordinal_fits(value(i + 1), i + 2) && is(i + 3, W::Of) && month_at(i + 4))
        return named_day(value(i + 1), tk(i + 4)->lex.value, after_month(i + 4));
      return std::nullopt;
    }
    if (month_at(i)) {
      const int m = t->lex.value;
      const size_t e = after_month(i);
      if (const Token* d = number(e, 1, 2)) {
        size_t k = e + 1;
        if (is_adjacent(k, W::Ordinal)) {
          if (!ordinal_fits(d->value, k)) return std::nullopt;
          ++k;
        } else if (!(number_ends(k) || (punct_adjacent(k, ',') && number_adjacent(k + 1, 4, 4)))) {
          return std::nullopt;  // "Dec 3:15", "Dec 3.5"
        }
        const Token* after = tk(k);
        if (after && !after->gap && after->kind == Kind::Word) return std::nullopt;
        return named_day(d->value, m, k);
      }
      if (const Token* y = number(e, 4, 4); y && number_ends(e + 1)) {  // "December 2026"
        if (!is_valid(y->value, m, 1)) return std::nullopt;
        return DayFound{Day{y->value, m, 1}, e + 1};
      }
    }
    return std::nullopt;
  }

  // "am", "pm", "a.m.", "p.m."
  std::optional<size_t> meridiem(size_t j, int& pm) {
    if (is(j, W::Am) || is(j, W::Pm)) {
      pm = is(j, W::Pm);
      return j + 1;
    }
    if ((is(j, W::LetterA) || is(j, W::LetterP)) && punct_adjacent(j + 1, '.') &&
        is_adjacent(j + 2, W::LetterM)) {
      pm = is(j, W::LetterP);
      return punct_adjacent(j + 3, '.') ? j + 4 : j + 3;
    }
    return std::nullopt;
  }
  // "in the morning", "in the afternoon", "in the evening", "at night"
  std::optional<size_t> day_part(size_t j, int hour, int& pm) {
    if (is(j, W::In) && is(j + 1, W::The)) {
      if (is(j + 2, W::Morning)) {
        pm = 0;
        return j + 3;
      }
      if (is(j + 2, W::Afternoon) || is(j + 2, W::Evening)) {
        pm = 1;
        return j + 3;
      }
    }
    if (is(j, W::At) && is(j + 1, W::Night)) {
      pm = hour >= 6 && hour <= 11;  // "11 at night", but "2 at night" is early morning
      return j + 2;
    }
    return std::nullopt;
  }
  bool zone_word(size_t j) {
    const Token* t = tk(j);
    return t->lex.w == W::Utc || t->lex.w == W::Gmt ||
           ((t->lex.w == W::Z || t->lex.w == W::Zone) && t->upper);
  }

  // A time of day; a bare hour ("9", "nine") only where `weak` allows it.
  std::optional<Clock> clock(size_t i, bool weak) {
    const Token* t = tk(i);
    if (!t) return std::nullopt;
    Clock c;
    if (is(i, W::Noon) || is(i, W::Midnight)) {
      c.hour = is(i, W::Noon) ? 12 : 0;
      c.strong = true;
      c.next = i + 1;
      return c;
    }
    size_t j;
    bool colon = false, dotted = false;
    if (t->kind == Kind::Number && t->digits <= 2) {
      c.hour = static_cast<int>(t->value);
      j = i + 1;
      if (punct_adjacent(j, ':') && number_adjacent(j + 1, 2, 2)) {
        colon = true;
        c.minute = static_cast<int>(value(j + 1));
        j += 2;
        if (punct_adjacent(j, ':') && number_adjacent(j + 1, 2, 2)) {
          c.second = static_cast<double>(value(j + 1));
          c.with_seconds = true;
          j += 2;
          if (const Token* fraction =
                  punct_adjacent(j, '.') ? number_adjacent(j + 1, 1, 9) : nullptr) {
            c.second += static_cast<double>(fraction->value) / std::pow(10.0, fraction->digits);
            j += 2;
          }
        }
      } else if (punct_adjacent(j, '.') && number_adjacent(j + 1, 2, 2)) {
        dotted = true;  // "9.30pm": a time only with its meridiem
        c.minute = static_cast<int>(value(j + 1));
        j += 2;
      }
      if (c.minute > 59 || c.second >= 60 || c.hour > 23 || goes_on(j, ":./")) return std::nullopt;
    } else if (is(i, W::Count) && t->lex.value <= 12) {
      c.hour = t->lex.value;
      j = i + 1;
    } else {
      return std::nullopt;
    }
    bool oclock = false;
    if (!colon && !dotted && is(j, W::O) && punct_adjacent(j + 1, '\'') &&
        is_adjacent(j + 2, W::Clock)) {
      oclock = true;
      j += 3;
    }
    int pm = -1;
    if (auto k = meridiem(j, pm)) {
      j = *k;
    } else if (auto k2 = day_part(j, c.hour, pm)) {
      j = *k2;
    } else if (!colon && !dotted && c.hour == 12 && is(j, W::Noon)) {  // "12 noon"
      pm = 1;
      j += 1;
    }
    c.meridiem = pm;
    if (pm >= 0 && (c.hour < 1 || c.hour > 12)) return std::nullopt;  // "0am", "13pm"
    if (dotted && pm < 0) return std::nullopt;                        // "3.10"
    const Token* n = tk(j);
    if (n && !n->gap && (n->kind == Kind::Number || (n->kind == Kind::Word && !zone_word(j))))
      return std::nullopt;  // "9th", "10:00h"
    c.strong = colon || pm >= 0 || oclock;
    if (!c.strong && !weak) return std::nullopt;
    c.next = j;
    return c;
  }

  // A sign and hours with optional minutes: "+2", "-05:00", "+0530".
  std::optional<std::pair<int, size_t>> offset(size_t k, bool short_ok) {
    if (!(punct(k, '+') || punct(k, '-'))) return std::nullopt;
    const int sign = punct(k, '-') ? -1 : 1;
    const Token* n = number_adjacent(k + 1, 1, 4);
    if (!n || n->digits == 3) return std::nullopt;
    int hours, minutes = 0;
    size_t next = k + 2;
    if (n->digits == 4) {
      hours = static_cast<int>(n->value / 100);
      minutes = static_cast<int>(n->value % 100);
    } else {
      hours = static_cast<int>(n->value);
      if (punct_adjacent(k + 2, ':') && number_adjacent(k + 3, 2, 2)) {
        minutes = static_cast<int>(value(k + 3));
        next = k + 4;
      } else if (!short_ok) {
        return std::nullopt;
      }
    }
    if (hours > 14 || minutes > 59 || goes_on(next, ":./")) return std::nullopt;
    return std::make_pair(sign * (hours * 3600 + minutes * 60), next);
  }

  // A zone after a time: "UTC", "GMT+2", "CET", "+0200", "Z", "Europe/Berlin".
  std::optional<std::pair<TimeZone, size_t>> zone(size_t j) {
    const Token* t = tk(j);
    if (!t) return std::nullopt;
    if (is(j, W::Z) && !t->gap && t->upper) return std::make_pair(*TimeZone::named("UTC"), j + 1);
    if (is(j, W::Utc) || is(j, W::Gmt)) {
      if (!tk(j + 1) || !tk(j + 1)->gap) {
        if (auto o = offset(j + 1, true)) {
          if (auto z = TimeZone::for_seconds_from_gmt(o->first))
            return std::make_pair(*z, o->second);
        }
      }
      return std::make_pair(*TimeZone::named(is(j, W::Utc) ? "UTC" : "GMT"), j + 1);
    }
    if (is(j, W::Zone) && t->upper)
      return std::make_pair(*TimeZone::for_seconds_from_gmt(t->lex.value * 60), j + 1);
    if (is(j, W::Region) && punct_adjacent(j + 1, '/') && tk(j + 2) &&
        tk(j + 2)->kind == Kind::Word && !tk(j + 2)->gap) {
      size_t end = j + 3;  // one past the last word of the name
      for (int parts = 0; parts < 6; ++parts) {
        if ((punct_adjacent(end, '/') || punct_adjacent(end, '_') || punct_adjacent(end, '-')) &&
            tk(end + 1) && tk(end + 1)->kind == Kind::Word && !tk(end + 1)->gap)
          end += 2;
        else
          break;
      }
      const size_t begin = t->byte_begin, stop = tk(end - 1)->byte_end;
      if (auto z = TimeZone::named(tokens_.text().substr(begin, stop - begin)))
        return std::make_pair(*z, end);
      return std::nullopt;
    }
    if (auto o = offset(j, !t->gap)) {
      if (auto z = TimeZone::for_seconds_from_gmt(o->first)) return std::make_pair(*z, o->second);
    }
    return std::nullopt;
  }

  // "for 2 hours", "for an hour", "for half an hour", "for 1.5 hours", "for 2 hours 30 minutes".
  std::optional<std::pair<double, size_t>> for_duration(size_t j) {
    if (!is(j, W::For)) return std::nullopt;
    size_t k = j + 1;
    if (is(k, W::Half) && is(k + 1, W::Article) && unit(k + 2) == Hour)
      return std::make_pair(1800.0, k + 3);
    double total = 0;
    size_t end = k;
    for (int part = 0; part < 2; ++part) {
      double n;
      size_t next;
      const Token* whole = number(k, 1, 4);
      if (whole && punct_adjacent(k + 1, '.') && number_adjacent(k + 2, 1, 3) &&
          number_ends(k + 3)) {
        const Token* fraction = tk(k + 2);
        n = static_cast<double>(whole->value) +
            static_cast<double>(fraction->value) / std::pow(10.0, fraction->digits);
        next = k + 3;
      } else if (auto c = count(k)) {
        n = static_cast<double>(c->value);
        next = c->next;
      } else {
        break;
      }
      const auto u = unit(next);
      if (!u || *u > Week) break;
      total += n * kUnitSeconds[*u];
      k = end = next + 1;
      if (part == 0 && is(k, W::And) && (number(k + 1, 1, 4) || is(k + 1, W::Count))) ++k;
    }
    if (total <= 0) return std::nullopt;
    return std::make_pair(total, end);
  }

  // A time or a span of times ("from 9 to 11am", "10:00-11:30", "between 2 and 3pm"), with a
  // zone and a duration after it. After a time with seconds, or one written after "T", a hyphen
  // begins an offset ("10:00:00-05:00"), not the end of a span.
  std::optional<TimePart> time_part(size_t i, bool weak, bool timestamp = false) {
    TimePart p;
    size_t j;
    if (is(i, W::From) || is(i, W::Between)) {
      const bool between = is(i, W::Between);
      auto a = clock(i + 1, true);
      if (!a) return std::nullopt;
      const size_t s = a->next;
      if (!(between ? is(s, W::And) : is(s, W::To) || punct(s, '-'))) return std::nullopt;
      auto b = clock(s + 1, true);
      if (!b || !(a->strong || b->strong)) return std::nullopt;
      resolve_meridiems(*a, *b);
      p.start = *a;
      p.end = *b;
      j = b->next;
    } else {
      auto a = clock(i, true);
      if (!a) return std::nullopt;
      const size_t s = a->next;
      std::optional<Clock> b;
      const bool may_span = !timestamp && !a->with_seconds;
      if (may_span && (punct(s, '-') || is(s, W::To))) b = clock(s + 1, true);
      if (b && (a->strong || b->strong)) {
        resolve_meridiems(*a, *b);
        p.start = *a;
        p.end = *b;
        j = b->next;
      } else {
        if (!a->strong && !weak) return std::nullopt;
        p.start = *a;
        j = a->next;
      }
    }
    if (auto z = zone(j)) {
      p.zone = z->first;
      j = z->second;
    }
    if (!p.end) {
      if (auto d = for_duration(j)) {
        p.duration = d->first;
        j = d->second;
      }
    }
    p.next = j;
    return p;
  }

  // A day, then perhaps its time: "tomorrow at 9am", "Friday 3pm", "2026-12-03T10:00Z",
  // "December 3, 2026, 10:00", "tomorrow from 9 to 11".
  std::optional<Found> day_first(size_t i) {
    auto d = day(i);
    if (!d) return std::nullopt;
    std::optional<TimePart> tp;
    if (d->iso && is_adjacent(d->next, W::T)) {
      tp = time_part(d->next + 1, false, true);
      if (tp && !tk(d->next + 1)->gap) return found(i, tp->next, d->day, &*tp);
      return found(i, d->next, d->day, nullptr);
    }
    size_t k = d->next;
    bool at = false;
    if (punct(k, ',')) ++k;
    if (is(k, W::At) || punct(k, '@')) {
      ++k;
      at = true;
    }
    if ((tp = time_part(k, at))) return found(i, tp->next, d->day, &*tp);
    return found(i, d->next, d->day, nullptr);
  }

  // A time, then perhaps its day: "9am tomorrow", "3pm on Friday", "10:00 UTC"; alone, today.
  // A bare hour after "at" needs the day after it ("at 10 tomorrow").
  std::optional<Found> time_first(size_t i) {
    const Token* before = i > 0 ? tk(i - 1) : nullptr;
    const bool after_at =
        before && before->kind == Kind::Word && before->lex.w == W::At && !tk(i)->line_break;
    auto tp = time_part(i, after_at);
    if (!tp) return std::nullopt;
    const bool bare = !tp->start.strong && !tp->end;
    size_t k = tp->next;
    if (punct(k, ',')) ++k;
    if (is(k, W::On)) ++k;
    if (auto d = day(k)) {
      size_t e = d->next;
      if (!tp->end && tp->duration == 0) {
        if (auto f = for_duration(e)) {
          tp->duration = f->first;
          e = f->second;
        }
      }
      return found(i, e, d->day, &*tp);
    }
    if (bare) return std::nullopt;
    return found(i, tp->next, context_.today(), &*tp);
  }

  void fill_range(Found& f) {
    const Token* a = tk(f.first);
    const Token* b = tk(f.end - 1);
    f.match.location = a->u16_begin;
    f.match.length = b->u16_end - a->u16_begin;
  }

  Found found(size_t first, size_t end, Day day, const TimePart* tp) {
    Found f{first, end, {}};
    fill_range(f);
    if (!tp) {
      f.match.date = context_.instant(day, 0, context_.zone());
      return f;
    }
    const TimeZone zone = tp->zone ? *tp->zone : context_.zone();
    const double start = tp->start.seconds_of_day();
    f.match.date = context_.instant(day, start, zone);
    f.match.time_zone = tp->zone;
    if (tp->end) {
      const double stop = tp->end->seconds_of_day();
      const Day stop_day = stop < start ? add_days(day, 1) : day;  // "from 10pm to 2am"
      f.match.duration = context_.instant(stop_day, stop, zone).seconds_since_1970() -
                         f.match.date.seconds_since_1970();
    } else {
      f.match.duration = tp->duration;
    }
    return f;
  }

  Tokens& tokens_;
  Context& context_;
  size_t start_ = 0;
  size_t checked_ = 0;  // tokens up to this one lie on the line of start_
  size_t line_end_ = SIZE_MAX;
};

std::mutex g_reference_mutex;
std::optional<Date> g_reference;

}  // namespace

std::vector<DateMatch> DateDetector::matches(std::string_view text) const {
  return matches(text, reference_date());
}

std::vector<DateMatch> DateDetector::matches(std::string_view text, const Date& reference) const {
  std::vector<DateMatch> out;
  Tokens tokens(text);
  Context context(reference);
  Scan scan(tokens, context);
  for (size_t i = 0;;) {
    tokens.drop_before(i == 0 ? 0 : i - 1);  // the token before is still read for its boundary
    if (!tokens.at(i)) break;
    if (auto f = scan.at(i)) {
      out.push_back(std::move(f->match));
      i = f->end;
    } else {
      ++i;
    }
  }
  return out;
}

void DateDetector::set_reference_date_for_testing(std::optional<Date> reference) {
  std::lock_guard lock(g_reference_mutex);
  g_reference = reference;
}

Date DateDetector::reference_date() {
  {
    std::lock_guard lock(g_reference_mutex);
    if (g_reference) return *g_reference;
  }
  return Date::now();
}

}  // namespace platform::foundation
