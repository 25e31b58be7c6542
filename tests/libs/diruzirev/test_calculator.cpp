// Calculation strings and the natural size that the calculators read.
#include <gtest/gtest.h>

#include "libs/diruzirev/Calculator.h"
#include "platform/appkit/Controls.h"

namespace {

using namespace DiruziRev;
namespace ak = platform::appkit;
using V = pf::Value;

TEST(Calculator, StringsTable) {
  struct Case {
    const char* text;
    V factor;
    double constant;
  };
  const Case cases[] = {
      {"50%", V(0.5), 0.0},
      {"100% - 10", V(1.0), -10.0},
      {"100% + 10", V(1.0), 10.0},
      {"12.5% - 0.5", V(0.125), -0.5},
      {"-50%", V(-0.5), 0.0},
      {"25%4", V(0.25), 4.0},  // no operator: the rest is read as it is
      {"1 00%", V(1.0), 0.0},
      {"10", V(0), 10.0},
      {"", V(0), 0.0},
      {"%", V(0.0), 0.0},
      {"abc%7", V(0.0), 7.0},
      {"50%%", V(0.5), 0.0},
      {"50%*2", V(0.5), 0.0},
      {"5\t0%", V(0.05), 0.0},  // a tab stops the number
      {"50%\t-10", V(0.5), -10.0},
      {"1_000%", V(10.0), 0.0},
      {"12px", V(0), 12.0},
      {"1e2%", V(1.0), 0.0},
      {".5%5.", V(0.005), 5.0},
      {"1e999", V(0), 0.0},  // out of range reads as nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    auto calc = Calculator::scan(c.text);
    EXPECT_EQ(calc->factor(), c.factor);
    EXPECT_EQ(calc->factor().kind(), c.factor.kind());
    EXPECT_DOUBLE_EQ(calc->constant(), c.constant);
  }
  // One entry per text without its spaces; the same object every time.
  auto a = Calculator::scan("50 %");
  EXPECT_EQ(Calculator::scan("50%"), a);
  EXPECT_EQ(Calculator::scan("5 0 % "), a);
  EXPECT_EQ(Calculator::memo().at("50%"), a);
  EXPECT_EQ(a->send("factor"), V(0.5));
}

TEST(ViewCalculator, IntrinsicSizeCountsMissingSidesAsZero) {
  EXPECT_EQ(ViewCalculator::intrinsic_size(*ak::View::make()), (ak::Size{0, 0}));
  auto field = ak::TextField::make();  // editable: a natural height only
  ak::Size s = ViewCalculator::intrinsic_size(*field);
  EXPECT_EQ(s.width, 0);
  EXPECT_GT(s.height, 0);
  auto label = ak::TextField::label("Notes");
  EXPECT_EQ(ViewCalculator::intrinsic_size(*label), label->intrinsic_content_size());
}

}  // namespace
