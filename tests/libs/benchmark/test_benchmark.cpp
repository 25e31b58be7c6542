// The timing module: the record's table line and arithmetic, measuring with fixed clock readings,
// the report and job list, and the tables line by line with standard output's synchronous mode.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "libs/benchmark/Benchmark.h"
#include "platform/foundation/StandardStreams.h"

namespace {

namespace pf = platform::foundation;
using Benchmark::Tms;

// Standard output collected; every reading of the processor times and of the wall clock moves
// both forward by a fixed step, so each measured block takes exactly that step.
class Timing : public ::testing::Test {
 protected:
  // The hooks are process-wide and capture this fixture, so they may not outlive it; TearDown has
  // to clear all three. Output starts unsynchronised, which gives the later mode checks a known
  // starting point.
  void SetUp() override {
    pf::standard_output().set_sink_for_testing([this](std::string_view s) { out_ += s; });
    // The step is added before the reading is returned, so two readings in a row give 0.01 and
    // 0.02, a difference of one step. The system time is half the user time, and the child times
    // stay zero.
    pf::ProcessClock::set_times_for_testing([this] {
      cpu_ += cpu_step_;
      return pf::ProcessTimes{cpu_, cpu_ / 2, 0.0, 0.0};
    });
    pf::ProcessClock::set_wall_clock_for_testing([this] {
      wall_ += wall_step_;
      return wall_;
    });
    pf::standard_output().set_sync(false);
  }
  // Passing an empty function takes the test hook out again. A hook left in place would be called
  // with a fixture that no longer exists.
  void TearDown() override {
    pf::standard_output().set_sync(false);
    pf::standard_output().set_sink_for_testing({});
    pf::ProcessClock::set_times_for_testing({});
    pf::ProcessClock::set_wall_clock_for_testing({});
  }
  // The loop goes one past the end so that a last line without a newline is kept too. \"a\\n\\nb\"
  // gives \"a\", \"\" and \"b\", while a closing newline does not add an empty line of its own.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= out_.size(); ++i)
      if (i == out_.size() || out_[i] == '\n') {
        if (i < out_.size() || start < i) out.push_back(out_.substr(start, i - start));
        start = i + 1;
      }
    return out;
  }
  std::string out_;
  // The starting values do not matter, as only differences are measured. A test may change a step
  // midway to get larger times.
  double cpu_ = 0.0, cpu_step_ = 0.01;  // each block: user 0.01, system 0.005 seconds
  double wall_ = 1000.0, wall_step_ = 0.5;
};

TEST(TimingRecord, LinesFollowTheHeadingAndTheDirectives) {
  // The numbers are user, system, child user, child system and real time. The total is the sum of
  // the first four, here 1.5 + 0.25; real time is not part of it.
  const Tms t(1.5, 0.25, 0, 0, 2);
  EXPECT_EQ(t.total(), 1.75);
  EXPECT_EQ(t.to_s(), "  1.500000   0.250000   1.750000 (  2.000000)\n");
  // Three columns and the bracketed one make 45 characters plus the newline. The caption has 44
  // plus its newline, and the tables further down rely on these widths.
  EXPECT_EQ(t.to_s().size(), 46u);
  EXPECT_EQ(Tms::CAPTION.size(), 45u);
  EXPECT_EQ(t.format(std::string_view("total: %tsec")), "total: 1.750000sec");
  EXPECT_EQ(Tms().to_s(), "  0.000000   0.000000   0.000000 (  0.000000)\n");

  struct Case {
    const char* format;
    pf::Array args;
    std::string expected;
  };
  // Distinct numbers show which field a directive reads. The total is 1 + 2 + 3 + 4 = 10 and the
  // real time is 5.
  const Tms named(1, 2, 3, 4, 5, std::string("ab"));
  // The record's own directives are filled in first and the arguments in a final pass. \"%s=%.1t
  // %d%%\" becomes \"%s=10.0 %d%%\" and then, with sum and 7, \"sum=10.0 7%\". That final pass
  // also turns a doubled percent sign into one.
  const Case cases[] = {
      {"%-6n|", {}, "ab    |"},
      {"%6n|%U|%Y", {}, "    ab|3.000000|4.000000"},
      {"%.1u %.2y %.0t %3.1r", {}, "1.0 2.00 10 (5.0)"},
      {"%+.1u", {}, "+1.0"},
      {"%07.2u", {}, "0001.00"},
      {"plain", {}, "plain"},
      {"100%%", {}, "100%"},
      {"%%%u", {}, "%1.000000"},
      {"%s=%.1t %d%%", {pf::Value("sum"), pf::Value(int64_t(7))}, "sum=10.0 7%"},
      {"%5s|%-4d|%x",
       {pf::Value("x"), pf::Value(int64_t(3)), pf::Value(int64_t(255))},
       "    x|3   |ff"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(named.format(std::string_view(c.format), c.args), c.expected) << c.format;

  // Without a format text the extra arguments are ignored; FMTSTR given is the same line.
  EXPECT_EQ(named.format(std::nullopt, {pf::Value("x")}), named.to_s());
  EXPECT_EQ(named.format(Tms::FMTSTR), named.to_s());
  // A number wider than its column is printed whole.
  EXPECT_EQ(Tms(12345.5).format(std::string_view("%4.1u|")), "12345.5|");
}

TEST(TimingRecord, ALabelsPercentSignIsPrintedAsItStands) {
  // Later passes still fill a directive the label brought in, but the final pass never reads
  // the label's percent signs as directives of its own.
  const Tms t(1, 0, 0, 0, 0, std::string("50%s %d %u"));
  // The label goes in first, and the pass for user time then replaces its %u by 1.000000. Its %s
  // and %d take no argument, so \"end\" reaches the %s that belongs to the format.
  EXPECT_EQ(t.format(std::string_view("[%n] %s"), {pf::Value("end")}), "[50%s %d 1.000000] end");
  EXPECT_EQ(t.format(std::string_view("[%n]")), "[50%s %d 1.000000]");
}

TEST(TimingRecord, BadDirectivesAndMissingArgumentsAreErrors) {
  const Tms t(1);
  // A second precision, a flag after the width, too few arguments, an unknown letter and a lone
  // percent sign at the end each raise an error instead of being printed as they stand.
  EXPECT_THROW(t.format(std::string_view("%1.2.3u")), std::invalid_argument);
  EXPECT_THROW(t.format(std::string_view("%5-u")), std::invalid_argument);
  EXPECT_THROW(t.format(std::string_view("%s and %s"), {pf::Value("one")}), std::invalid_argument);
  EXPECT_THROW(t.format(std::string_view("%q"), {pf::Value("one")}), std::invalid_argument);
  EXPECT_THROW(t.format(std::string_view("tail %")), std::invalid_argument);
  // The passes know no escape: in "%%u" the second percent sign and the letter are a directive,
  // which leaves the first percent sign in front of a number for the final pass.
  EXPECT_THROW(t.format(std::string_view("%%u")), std::invalid_argument);
  EXPECT_EQ(t.format(std::nullopt), t.to_s());
}

TEST(TimingRecord, ArithmeticIsFieldByFieldWithoutALabel) {
  const Tms a(1, 2, 3, 4, 5, std::string("a"));
  const Tms b(0.5, 1, 1.5, 2, 2.5, std::string("b"));
  const Tms sum = a + b;
  // The array starts with the label, null here because a computed record has none, then gives the
  // five times in constructor order. The total is left out, since it follows from the others.
  EXPECT_EQ(sum.to_a(), (pf::Array{pf::Value(), pf::Value(1.5), pf::Value(3.0), pf::Value(4.5),
                                   pf::Value(6.0), pf::Value(7.5)}));
  EXPECT_DOUBLE_EQ(sum.total(), a.total() + b.total());
  const Tms diff = b - a;
  EXPECT_DOUBLE_EQ(diff.total(), b.total() - a.total());
  // Differences are not cut off at zero: 0.5 - 1 stays -0.5.
  EXPECT_LT(diff.utime(), 0);
  EXPECT_EQ((a * b).cstime(), 8.0);
  EXPECT_EQ((a / b).real(), 2.0);
  EXPECT_EQ((a / 2.0).total(), a.total() / 2);
  EXPECT_EQ((a * 2.0).real(), 10.0);
  EXPECT_EQ((a - 1.0).utime(), 0.0);
  // Division by zero follows floating-point rules and does not throw: 1 / 0 is infinite and 0 / 0
  // is not a number.
  const Tms zero = Tms(1, 0) / 0.0;
  EXPECT_TRUE(std::isinf(zero.utime()));
  EXPECT_TRUE(std::isnan(zero.stime()));
  EXPECT_EQ(a.label(), "a");  // operands unchanged
  EXPECT_EQ(Tms(-0.5).format(std::string_view("%6.2u")), " -0.50");
}

// Each reading moves the clocks on by a step, so the exact values also prove that a measurement
// reads each clock once before and once after the block. One more reading in between would double
// the result.
TEST_F(Timing, MeasuringTakesTheDifferencesOfTwoReadings) {
  int runs = 0;
  const Tms t = Benchmark::measure([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_DOUBLE_EQ(t.utime(), 0.01);
  EXPECT_DOUBLE_EQ(t.stime(), 0.005);
  EXPECT_DOUBLE_EQ(t.real(), 0.5);
  EXPECT_EQ(t.label(), "");  // the empty text, not an absent label
  EXPECT_EQ(Benchmark::measure([] {}, "x").label(), "x");
  EXPECT_DOUBLE_EQ(Benchmark::realtime([] {}), 0.5);
  EXPECT_THROW(Benchmark::measure({}), std::invalid_argument);
  EXPECT_THROW(Benchmark::realtime({}), std::invalid_argument);
  EXPECT_THROW(Benchmark::measure([] { throw std::runtime_error("inside"); }), std::runtime_error);

  Tms record(1, 1, 0, 0, 1, std::string("kept"));
  // add answers a new record, 1 + 0.01 for user time, without the label, and leaves the original
  // alone. add_now below changes the record itself, keeps its label and returns a reference to it.
  const Tms added = record.add([] {});
  EXPECT_DOUBLE_EQ(added.utime(), 1.01);
  EXPECT_EQ(added.label(), std::nullopt);
  EXPECT_EQ(record.utime(), 1.0);
  Tms& same = record.add_now([] {});
  EXPECT_EQ(&same, &record);
  EXPECT_DOUBLE_EQ(record.total(), 1.01 + 1.005);
  EXPECT_EQ(record.label(), "kept");
  // An empty block is refused before anything is added, so the real time stays at 1 + 0.5 from the
  // earlier call.
  EXPECT_THROW(record.add_now({}), std::invalid_argument);
  EXPECT_DOUBLE_EQ(record.real(), 1.5);
}

TEST_F(Timing, TheRealClockGivesSmallNonNegativeTimes) {
  // Removing both hooks that SetUp installed brings the real clocks back, so only loose bounds can
  // be checked.
  pf::ProcessClock::set_times_for_testing({});
  pf::ProcessClock::set_wall_clock_for_testing({});
  const Tms t = Benchmark::measure([] {});
  EXPECT_GE(t.real(), 0.0);
  EXPECT_LT(t.real(), 5.0);
  EXPECT_GE(t.total(), 0.0);
  EXPECT_GE(Benchmark::realtime([] {}), 0.0);
}

// The blank is part of the stored label and counts towards the width: \"abcde \" gives 6. The
// width passed in is a minimum, so 10 stays 10 for a shorter label. An item without a block is
// refused before its label is stored.
TEST_F(Timing, JobsStoreLabelsWithABlankAndWiden) {
  Benchmark::Job job(0);
  job.item("abc", [] {}).report("abcde", [] {});
  EXPECT_EQ(job.width(), 6u);
  ASSERT_EQ(job.list().size(), 2u);
  EXPECT_EQ(job.list()[0].first, "abc ");
  EXPECT_EQ(job.list()[1].first, "abcde ");
  EXPECT_THROW(job.item("x"), std::invalid_argument);
  EXPECT_EQ(job.list().size(), 2u);
  Benchmark::Job wide(10);
  wide.item("", [] {});
  EXPECT_EQ(wide.width(), 10u);
  EXPECT_EQ(wide.list()[0].first, " ");
}

TEST_F(Timing, ReportsPrintEachItemAtOnce) {
  // Labels are padded to the width of 4 but never cut, so \"longer\" pushes its columns to the
  // right. A format of the report's own is used as it stands, including its newline, with the
  // extra values filling its directives.
  Benchmark::Report report(4);
  const Tms t = report.item("longer", {}, [] {});
  EXPECT_EQ(t.label(), "");
  report.report("a", {}, [] {});
  Benchmark::Report formatted(0, std::string("%s:%.2u\n"));
  formatted.item("b", {pf::Value("x")}, [] {});
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "longer  0.010000   0.005000   0.015000 (  0.500000)",
                         "a     0.010000   0.005000   0.015000 (  0.500000)",
                         "bx:0.01",
                     }));
  out_.clear();
  EXPECT_THROW(report.item("c", {}, {}), std::invalid_argument);
  EXPECT_EQ(out_, "c   ");  // the label was printed before the measurement failed
}

TEST_F(Timing, BmPrintsTheIndentedHeadingAndOneLinePerItem) {
  // The answer is the output mode that stood before the call, false here and true in the second
  // half, and the same mode is in force again afterwards. A block that answers nothing adds no
  // lines below the items.
  const bool before = Benchmark::bm(7, {}, [](Benchmark::Report& x) -> Benchmark::Extra {
    x.item("for:", {}, [] {});
    x.report("upto:", {}, [] {});
    return std::nullopt;
  });
  EXPECT_FALSE(before);
  EXPECT_FALSE(pf::standard_output().is_sync());
  const auto l = lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "             user     system      total        real");
  // The heading is indented by the label width: 7 blanks and the 44 visible characters of the
  // caption.
  EXPECT_EQ(l[1].size(), 51u);
  EXPECT_EQ(l[2], "for:     0.010000   0.005000   0.015000 (  0.500000)");
  EXPECT_EQ(l[3], "upto:    0.010000   0.005000   0.015000 (  0.500000)");

  pf::standard_output().set_sync(true);
  EXPECT_TRUE(Benchmark::bm(0, {}, [](Benchmark::Report&) -> Benchmark::Extra { return {}; }));
  EXPECT_TRUE(pf::standard_output().is_sync());
}

TEST_F(Timing, BenchmarkLabelsTheRecordsItsBlockAnswers) {
  // The first record takes \"one\" from the list, and the absent record prints no line. Where the
  // list gives no text the record's own label is used, and a record with neither gets blanks of
  // the label width.
  Benchmark::benchmark("", 4, std::nullopt, {std::string("one"), std::nullopt},
                       [](Benchmark::Report&) -> Benchmark::Extra {
                         return std::vector<std::optional<Tms>>{
                             Tms(1), std::nullopt, Tms(2, 0, 0, 0, 0, std::string("own")),
                             Tms(3, 0, 0, 0, 0, std::string("late")), Tms(4)};
                       });
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "",
                         "one   1.000000   0.000000   1.000000 (  0.000000)",
                         "own   2.000000   0.000000   2.000000 (  0.000000)",
                         "late  3.000000   0.000000   3.000000 (  0.000000)",
                         "      4.000000   0.000000   4.000000 (  0.000000)",
                     }));
}

TEST_F(Timing, BenchmarkWithoutABlockOrWithAFailingOneRestoresTheMode) {
  // A table that fails must not leave standard output unbuffered for the rest of the session.
  for (const bool before : {false, true}) {
    pf::standard_output().set_sync(before);
    EXPECT_THROW(Benchmark::bm(0, {}, {}), std::invalid_argument);
    // The missing block is noticed before the first character is printed, so no half table
    // appears.
    EXPECT_EQ(out_, "");
    EXPECT_EQ(pf::standard_output().is_sync(), before);
    EXPECT_THROW(Benchmark::bm(0, {},
                               [](Benchmark::Report&) -> Benchmark::Extra {
                                 throw std::runtime_error("inside");
                               }),
                 std::runtime_error);
    EXPECT_EQ(pf::standard_output().is_sync(), before);
    // The failing block has already left a heading in the buffer; without this the check for empty
    // output would fail in the second round.
    out_.clear();
  }
}

TEST_F(Timing, BmbmRehearsesThenMeasuresAndRestoresTheMode) {
  const auto records = Benchmark::bmbm(0, [](Benchmark::Job& job) {
    job.item("a", [] {});
    job.report("bb", [] {});
  });
  // The width is 3, from \"bb \" with its blank, so a full line has 3 + 45 = 48 characters. The
  // rehearsal heading fills up to that with 38 dashes, and the total line with 29 dashes before
  // its 19 characters. The total is 2 x 0.015.
  const std::string line = "  0.010000   0.005000   0.015000 (  0.500000)";
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "",
                         "Rehearsal " + std::string(38, '-'),
                         "a  " + line,
                         "bb " + line,
                         std::string(29, '-') + " total: 0.030000sec",
                         "",
                         "   " + std::string(Tms::CAPTION.substr(0, 44)),
                         "a  " + line,
                         "bb " + line,
                     }));
  for (const auto& l : lines())
    EXPECT_TRUE(l.empty() || l.size() == 48u || l[0] == ' ') << l;
  // Both jobs ran twice, but only the records of the second, measured round are returned.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].label(), "");
  EXPECT_FALSE(pf::standard_output().is_sync());

  // A total with more digits shortens the dashes; the line keeps its length.
  out_.clear();
  // One block now takes 8.3 + 4.15 = 12.45 seconds. The total needs one character more, so 27
  // dashes are left where this label width of 2 would otherwise have 28.
  cpu_step_ = 8.3;
  Benchmark::bmbm(0, [](Benchmark::Job& job) { job.item("a", [] {}); });
  EXPECT_EQ(lines()[3], std::string(27, '-') + " total: 12.450000sec");
}

TEST_F(Timing, BmbmPutsTheModeBackAfterAFailingBlock) {
  EXPECT_THROW(Benchmark::bmbm(0,
                               [](Benchmark::Job& job) {
                                 job.item("a", [] { throw std::runtime_error("inside"); });
                               }),
               std::runtime_error);
  EXPECT_FALSE(pf::standard_output().is_sync());
  // The label is printed before its block runs, so it stands as an unfinished third line when the
  // block throws during the rehearsal.
  EXPECT_EQ(lines().size(), 3u);  // the empty line, the rehearsal heading, the label
  pf::standard_output().set_sync(true);
  EXPECT_THROW(Benchmark::bmbm(0, {}), std::invalid_argument);
  EXPECT_TRUE(pf::standard_output().is_sync());

  out_.clear();
  pf::standard_output().set_sync(false);
  // Without jobs there are no records, yet both headings and a zero total are still printed, at
  // the width given: 2 + 45 = 47 characters.
  EXPECT_TRUE(Benchmark::bmbm(2, [](Benchmark::Job&) {}).empty());
  EXPECT_EQ(lines(), (std::vector<std::string>{"", "Rehearsal " + std::string(37, '-'),
                                               std::string(28, '-') + " total: 0.000000sec", "",
                                               "  " + std::string(Tms::CAPTION.substr(0, 44))}));
}

}  // namespace

namespace {

// Only the first argument counts, and it is read up to the first character that is no digit, so
// \"12abc\" gives 12. Text without a number, and also \"0\", gives the default, while a negative
// count is passed on unchanged.
TEST(TimingDemonstration, CountIsTheFirstArgumentOrFiftyThousand) {
  const struct {
    std::vector<std::string> arguments;
    long count;
  } cases[] = {
      {{}, 50000},  {{"0"}, 50000},       {{"many"}, 50000}, {{""}, 50000},
      {{"12"}, 12}, {{"12abc", "7"}, 12}, {{"-3"}, -3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Benchmark::demonstration_count(c.arguments), c.count)
        << (c.arguments.empty() ? "(none)" : c.arguments.front());
}

// The count of 3 shows up only in the heading line. The times come from the fixed clock steps,
// however long the loops run. The second table has neither a caption nor labels, so its lines
// start directly with the numbers.
TEST_F(Timing, DemonstrationPrintsTheHeadingALabelledTableAndAnUnlabelledOne) {
  Benchmark::demonstrate(3);
  const std::string line = "  0.010000   0.005000   0.015000 (  0.500000)";
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "[3 times iterations of `a = \"1\"']",
                         "",
                         "       " + std::string(Tms::CAPTION.substr(0, 44)),
                         "for:   " + line,
                         "times: " + line,
                         "upto:  " + line,
                         "",
                         line,
                         line,
                         line,
                     }));
  EXPECT_FALSE(pf::standard_output().is_sync());
}

}  // namespace
