/*
 * Turns clock readings around a block into records, and records into aligned table lines on
 * standard output. `measure` is the base: report items, in-place additions and both passes of
 * `bmbm` get their records from it. Formatting replaces the time and label directives first, and
 * leaves the caller's other directives to a printf-like pass. The table functions hold a guard on
 * the output's synchronous mode while they print, so an exception from a block still restores it.
 */
#include "libs/benchmark/Benchmark.h"

#include <stdexcept>

#include "libs/benchmark/Format.h"
#include "platform/foundation/StandardStreams.h"

namespace Benchmark {

namespace {

// Text that already fills the width comes back whole, never cut, so a long label pushes its line
// to the right.
std::string ljust(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Standard output's synchronous mode, switched on for a table and put back when the guard goes,
// whichever way the table ends.
class SyncMode {
 public:
  // The old mode has to be read before it is switched on; the destructor writes back exactly this
  // value.
  SyncMode() : saved_(pf::standard_output().is_sync()) { pf::standard_output().set_sync(true); }
  ~SyncMode() { pf::standard_output().set_sync(saved_); }
  SyncMode(const SyncMode&) = delete;
  SyncMode& operator=(const SyncMode&) = delete;
  bool saved() const { return saved_; }

 private:
  bool saved_;
};

void print(std::string_view text) {
  pf::standard_output().write(text);
}

}  // namespace

// --- the record

Tms::Tms(double utime, double stime, double cutime, double cstime, double real,
         std::optional<std::string> label)
    : utime_(utime),
      stime_(stime),
      cutime_(cutime),
      cstime_(cstime),
      real_(real),
      label_(std::move(label)) {
  set_total();
}

// Has to run after any change to the four processor times. Wall-clock time is not part of the sum.
void Tms::set_total() {
  total_ = ((utime_ + stime_) + cutime_) + cstime_;
}

Tms Tms::add(const Block& block) const {
  return *this + measure(block);
}

// The measurement is finished before any field changes, so a block that throws leaves this record
// as it was.
Tms& Tms::add_now(const Block& block) {
  const Tms t = measure(block);
  utime_ += t.utime_;
  stime_ += t.stime_;
  cutime_ += t.cutime_;
  cstime_ += t.cstime_;
  real_ += t.real_;
  set_total();
  return *this;
}

template <typename Op>
Tms Tms::memberwise(Op op, const Tms& other) const {
  return Tms(op(utime_, other.utime_), op(stime_, other.stime_), op(cutime_, other.cutime_),
             op(cstime_, other.cstime_), op(real_, other.real_));
}

template <typename Op>
Tms Tms::memberwise(Op op, double operand) const {
  // The number goes into each of the five times and the constructor then derives the total again:
  // adding 1.0 raises `total` by 4.0, not by 1.0.
  return Tms(op(utime_, operand), op(stime_, operand), op(cutime_, operand), op(cstime_, operand),
             op(real_, operand));
}

Tms Tms::operator+(const Tms& other) const {
  return memberwise(std::plus<double>(), other);
}
Tms Tms::operator-(const Tms& other) const {
  return memberwise(std::minus<double>(), other);
}
Tms Tms::operator*(const Tms& other) const {
  return memberwise(std::multiplies<double>(), other);
}
Tms Tms::operator/(const Tms& other) const {
  return memberwise(std::divides<double>(), other);
}
Tms Tms::operator+(double operand) const {
  return memberwise(std::plus<double>(), operand);
}
Tms Tms::operator-(double operand) const {
  return memberwise(std::minus<double>(), operand);
}
Tms Tms::operator*(double operand) const {
  return memberwise(std::multiplies<double>(), operand);
}
Tms Tms::operator/(double operand) const {
  return memberwise(std::divides<double>(), operand);
}

std::string Tms::format(std::optional<std::string_view> format_text, const pf::Array& args) const {
  detail::MarkedText text;
  text.append(format_text ? *format_text : FMTSTR, true);
  // One pass per letter, in this order; each works on what the passes before it left.
  for (const char letter : std::string_view("nuyUYtr")) {
    // Every pass builds a fresh text, with exactly one origin flag per character; `printf_pass`
    // looks the flags up by the same index.
    detail::MarkedText next;
    const std::string& s = text.text;
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '%') {
        size_t j = i + 1;
        while (j < s.size() && std::string_view("-+.0123456789").find(s[j]) != std::string::npos)
          ++j;
        // For "%10.6u", j stops on the "u" and the prefix is "%10.6". In a pass for another letter
        // the percent sign is copied like any other character and waits for its turn.
        if (j < s.size() && s[j] == letter) {
          const detail::Directive d = detail::parse_prefix(std::string_view(s).substr(i, j - i));
          std::string value;
          switch (letter) {
            case 'n':
              value = detail::format_text(label_.value_or(""), d);
              break;
            case 'u':
              value = detail::format_float(utime_, d);
              break;
            case 'y':
              value = detail::format_float(stime_, d);
              break;
            case 'U':
              value = detail::format_float(cutime_, d);
              break;
            case 'Y':
              value = detail::format_float(cstime_, d);
              break;
            case 't':
              value = detail::format_float(total_, d);
              break;
            default:
              // The parentheses stand outside the padding: "%10.6r" with 0.012345 gives "(
              // 0.012345)", twelve characters wide.
              value = "(" + detail::format_float(real_, d) + ")";
              break;
          }
          // Marked as not from the caller, so a percent sign in the value cannot start a directive
          // in `printf_pass`.
          next.append(value, false);
          i = j + 1;
          continue;
        }
      }
      next.text += s[i];
      next.from_caller.push_back(text.from_caller[i]);
      ++i;
    }
    text = std::move(next);
  }
  if (!format_text) return text.text;
  return detail::printf_pass(text, args);
}

pf::Array Tms::to_a() const {
  return {label_ ? pf::Value(*label_) : pf::Value(),
          pf::Value(utime_),
          pf::Value(stime_),
          pf::Value(cutime_),
          pf::Value(cstime_),
          pf::Value(real_)};
}

// --- measuring

pf::ProcessTimes times() {
  return pf::ProcessClock::times();
}

Tms measure(const Block& block, std::string label) {
  // Processor times are read before the wall clock on both sides of the block. If the block
  // throws, no record is made.
  const pf::ProcessTimes t0 = times();
  const double r0 = pf::ProcessClock::wall_clock();
  if (!block) throw std::invalid_argument("no block given");
  block();
  const pf::ProcessTimes t1 = times();
  const double r1 = pf::ProcessClock::wall_clock();
  return Tms(t1.utime - t0.utime, t1.stime - t0.stime, t1.cutime - t0.cutime, t1.cstime - t0.cstime,
             r1 - r0, std::move(label));
}

double realtime(const Block& block) {
  const double r0 = pf::ProcessClock::wall_clock();
  if (!block) throw std::invalid_argument("no block given");
  block();
  return pf::ProcessClock::wall_clock() - r0;
}

// --- report and job

Report::Report(size_t width, std::optional<std::string> fmtstr)
    : width_(width), fmtstr_(std::move(fmtstr)) {}

Tms Report::item(const std::string& label, const pf::Array& args, const Block& block) {
  // The label goes out before the block runs, so it shows while the work is in progress, and stays
  // without times if the block throws.
  print(ljust(label, width_));
  const Tms t = measure(block);
  print(fmtstr_ ? t.format(std::string_view(*fmtstr_), args) : t.format());
  return t;
}

Job::Job(size_t width) : width_(width) {}

Job& Job::item(const std::string& label, const Block& block) {
  if (!block) throw std::invalid_argument("no block");
  std::string stored = label + " ";
  // The appended blank counts: "for:" is stored with 5 characters, so a width of 0 becomes 5.
  if (width_ < stored.size()) width_ = stored.size();
  list_.emplace_back(std::move(stored), block);
  return *this;
}

// --- tables

bool benchmark(std::string_view caption, std::optional<size_t> label_width,
               std::optional<std::string> format_text,
               const std::vector<std::optional<std::string>>& labels, const ReportBlock& block) {
  // Taken before the checks and the first output, so that every later exit passes through the
  // guard's destructor.
  SyncMode sync;
  const size_t width = label_width.value_or(0);
  const std::string fmt = format_text.value_or(std::string(FMTSTR));
  if (!block) throw std::invalid_argument("no block");
  print("\n");
  print(caption);
  Report report(width, fmt);
  const Extra extra = block(report);
  if (extra) {
    size_t next_label = 0;
    for (const auto& record : *extra) {
      // Empty entries are skipped before a label is taken. With labels {"a"} and the entries
      // empty, r1, r2, the label "a" goes to r1, and r2 uses its own.
      if (!record) continue;
      std::optional<std::string> label;
      if (next_label < labels.size()) label = labels[next_label++];
      if (!label) label = record->label();
      print(ljust(label.value_or(""), width) + record->format(std::string_view(fmt)));
    }
  }
  return sync.saved();
}

bool bm(size_t label_width, const std::vector<std::optional<std::string>>& labels,
        const ReportBlock& block) {
  // The indent moves the headings past the label column, so they stand over the times.
  return benchmark(std::string(label_width, ' ') + std::string(CAPTION), label_width,
                   std::string(FMTSTR), labels, block);
}

std::vector<Tms> bmbm(size_t width, const JobBlock& block) {
  Job job(width);
  if (!block) throw std::invalid_argument("no block");
  block(job);
  // Read again after the block, because registering items may have widened the column.
  width = job.width();
  SyncMode sync;

  print("\n");
  // "Rehearsal " has 10 characters and the caption 45 with its line break, so a width of 5 gives
  // 40 dashes and a line of 50.
  print("Rehearsal " + std::string(width + CAPTION.size() - 10, '-') + "\n");
  std::vector<Tms> rehearsal;
  for (const auto& [label, item] : job.list()) {
    print(ljust(label, width));
    rehearsal.push_back(measure(item));
    print(rehearsal.back().format());
  }
  Tms sum;
  for (const Tms& t : rehearsal)
    sum = sum + t;
  const std::string total = sum.format(std::string_view("total: %tsec"));
  const size_t line = width + CAPTION.size();
  // Sizes are unsigned, so the comparison keeps a long total from wrapping round to a huge count.
  // At width 5, "total: 0.020000sec" has 18 characters, which leaves 50 - 18 - 1 = 31 dashes.
  const size_t dashes = line > total.size() + 1 ? line - total.size() - 1 : 0;
  print(std::string(dashes, '-') + " " + total + "\n\n");
  print(std::string(width, ' ') + std::string(CAPTION));
  std::vector<Tms> result;
  // The same blocks run again in the order of registration, so what the rehearsal changed is still
  // in place. The records carry an empty label; the job's labels are only printed.
  for (const auto& [label, item] : job.list()) {
    // A full collection would be asked for here; there is nothing to collect.
    print(ljust(label, width));
    result.push_back(measure(item));
    print(result.back().format());
  }
  return result;
}

}  // namespace Benchmark
