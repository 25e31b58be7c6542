#pragma once
// The timing module: measures the processor and wall-clock time of blocks of code and prints
// aligned tables of the times on standard output, for a developer at the console.
//
//   Benchmark::bm(7, {}, [](Benchmark::Report& x) -> Benchmark::Extra {
//     x.item("for:", {}, [] { ... });
//     return std::nullopt;
//   });
//
//          user     system      total        real
//   for:   0.010000   0.000000   0.010000 (  0.012345)
//
// A block is a callable that may be empty; an empty block is the missing block and fails where
// the block would run. Readings come from pf::ProcessClock (tests fix them there), and everything
// is written through pf::standard_output(), whose synchronous mode the table operations switch
// on and put back.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/ProcessClock.h"
#include "platform/foundation/Value.h"

namespace Benchmark {

namespace pf = platform::foundation;

inline constexpr const char* BENCHMARK_VERSION = "2002-04-25";

using Block = std::function<void()>;

// The processor and wall-clock times of one measured block. `total` is always derived from the
// four processor times; records made by arithmetic have no label.
class Tms {
 public:
  // The heading of a table and the default line format; their columns line up.
  static constexpr std::string_view CAPTION = "      user     system      total        real\n";
  static constexpr std::string_view FMTSTR = "%10.6u %10.6y %10.6t %10.6r\n";

  explicit Tms(double utime = 0.0, double stime = 0.0, double cutime = 0.0, double cstime = 0.0,
               double real = 0.0, std::optional<std::string> label = std::nullopt);

  double utime() const { return utime_; }
  double stime() const { return stime_; }
  double cutime() const { return cutime_; }
  double cstime() const { return cstime_; }
  double real() const { return real_; }
  double total() const { return total_; }
  const std::optional<std::string>& label() const { return label_; }

  // This record plus a measurement of the block: a new record, or this one changed in place.
  Tms add(const Block& block) const;
  Tms& add_now(const Block& block);

  // Field by field, this record on the left; the operand is a record or a number.
  Tms operator+(const Tms& other) const;
  Tms operator-(const Tms& other) const;
  Tms operator*(const Tms& other) const;
  Tms operator/(const Tms& other) const;
  Tms operator+(double operand) const;
  Tms operator-(double operand) const;
  Tms operator*(double operand) const;
  Tms operator/(double operand) const;

  // A table line. The directives %n (label), %u, %y, %U, %Y, %t and %r (real, in parentheses),
  // each with an optional run of "-", "+", ".", digits between "%" and the letter, are replaced
  // in that order of letters. Without a format text: FMTSTR, and the extra arguments are
  // ignored. With one: the caller's own directives (%s, %d, %f, %%, ...) then take the extra
  // arguments in order. Percent signs that a label brought in are printed as they stand. A bad
  // prefix or a directive without an argument is std::invalid_argument.
  std::string format(std::optional<std::string_view> format_text = std::nullopt,
                     const pf::Array& args = {}) const;
  std::string to_s() const { return format(); }
  // label (nil when absent), utime, stime, cutime, cstime, real.
  pf::Array to_a() const;

 protected:
  template <typename Op>
  Tms memberwise(Op op, const Tms& other) const;
  template <typename Op>
  Tms memberwise(Op op, double operand) const;

 private:
  void set_total();
  double utime_, stime_, cutime_, cstime_, real_, total_ = 0.0;
  std::optional<std::string> label_;
};

// One reading of the process's processor times.
pf::ProcessTimes times();
// Runs the block once and answers its times; the label is kept as given ("" by default).
// An empty block: std::invalid_argument "no block given", after the first readings.
Tms measure(const Block& block, std::string label = "");
// The block's elapsed wall-clock seconds.
double realtime(const Block& block);

// Times each item at once and prints its line: the label padded to `width`, then the record's
// format with `fmtstr` and the item's extra arguments.
class Report {
 public:
  explicit Report(size_t width = 0, std::optional<std::string> fmtstr = std::nullopt);
  Tms item(const std::string& label = "", const pf::Array& args = {}, const Block& block = {});
  Tms report(const std::string& label = "", const pf::Array& args = {}, const Block& block = {}) {
    return item(label, args, block);
  }

 private:
  size_t width_;
  std::optional<std::string> fmtstr_;
};

// Collects labelled blocks for `bmbm`: each label is stored with one blank appended, and the
// width grows to the longest stored label.
class Job {
 public:
  explicit Job(size_t width);
  // std::invalid_argument "no block" for an empty block; the job is then unchanged.
  Job& item(const std::string& label = "", const Block& block = {});
  Job& report(const std::string& label = "", const Block& block = {}) { return item(label, block); }
  size_t width() const { return width_; }
  const std::vector<std::pair<std::string, Block>>& list() const { return list_; }

 private:
  size_t width_;
  std::vector<std::pair<std::string, Block>> list_;
};

// What a table's block may answer: nothing, or a list whose records (the non-empty entries) get
// one extra line each.
using Extra = std::optional<std::vector<std::optional<Tms>>>;
using ReportBlock = std::function<Extra(Report&)>;
using JobBlock = std::function<void(Job&)>;

inline constexpr std::string_view CAPTION = Tms::CAPTION;
inline constexpr std::string_view FMTSTR = Tms::FMTSTR;

// Prints an empty line, the caption, the report's lines and a line for each record the block
// answers (labelled by `labels` from the front, else by the record's own label). Answers
// standard output's synchronous mode from before the call, and puts it back on every way out (a
// missing or failing block too).
bool benchmark(std::string_view caption, std::optional<size_t> label_width,
               std::optional<std::string> format_text,
               const std::vector<std::optional<std::string>>& labels, const ReportBlock& block);
// benchmark with the caption indented by the label width and the default line format.
bool bm(size_t label_width, const std::vector<std::optional<std::string>>& labels,
        const ReportBlock& block);
// Runs every registered item twice, a rehearsal with its total and then the real pass, and
// answers the real pass's records. Standard output's synchronous mode is put back on every way
// out.
std::vector<Tms> bmbm(size_t width, const JobBlock& block);

}  // namespace Benchmark

namespace Benchmark {

// The module's own demonstration, run by the `benchmark_demo` program (never by the application):
// the iteration count is the first argument as an integer, 50000 when that is 0 or not a number;
// then a heading line, a `benchmark` table of three loops labelled "for:", "times:" and "upto:",
// and a second, unlabelled table of the same loops returned as extra records.
long demonstration_count(const std::vector<std::string>& arguments);
void demonstrate(long count);

}  // namespace Benchmark
