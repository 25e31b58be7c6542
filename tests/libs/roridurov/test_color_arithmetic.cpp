#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "libs/roridurov/osx/Color.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;
using R::operator+;
using R::operator<<;

namespace {

pf::Color rgba(double r, double g, double b, double a) {
  return R::NSColor::rgba(r, g, b, a);
}

void expect_components(const pf::Color& c, double r, double g, double b, double a) {
  EXPECT_NEAR(R::red(c), r, 1e-9);
  EXPECT_NEAR(R::green(c), g, 1e-9);
  EXPECT_NEAR(R::blue(c), b, 1e-9);
  EXPECT_NEAR(R::alpha(c), a, 1e-9);
}

// A row whose other colour gives no colour: the operation raises std::invalid_argument.
struct Fails {};
}  // namespace

class ColorArithmetic : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::Bundle::main().set_resource_path_for_testing(radodora::testing::source_dir() +
                                                     "/tests/libs/roridurov/fixtures/resources");
  }
};

TEST_F(ColorArithmetic, MixesTable) {
  const pf::Color red = rgba(1, 0, 0, 1), blue = rgba(0, 0, 1, 1);
  struct Row {
    const char* what;
    std::function<pf::Color()> compute;
    // The components it gives, the colour it must be exactly, or a failure.
    std::variant<std::array<double, 4>, pf::Color, Fails> expected;
  } rows[] = {
      {"red and blue", [&] { return red + blue; }, std::array<double, 4>{0.5, 0, 0.5, 1}},
      {"white a quarter towards black",
       [] { return R::mix_with(rgba(1, 1, 1, 1), rgba(0, 0, 0, 1), 0.25); },
       std::array<double, 4>{0.75, 0.75, 0.75, 1}},
      {"the receiver itself below 0", [&] { return R::mix_with(red, blue, -3); }, red},
      {"the other colour above 1", [&] { return R::mix_with(red, blue, 7); }, blue},
      {"the other colour, converted, at 1",
       [&] { return R::mix_with(red, *pf::Color::system("blueColor"), 1); },
       R::nscolor(*pf::Color::system("blueColor"))},
      {"a transparent other colour covers nothing",
       [&] { return R::mix_with(red, rgba(0, 0, 1, 0), 0.5); },
       std::array<double, 4>{1, 0, 0, 0.5}},
      {"different opacities at 0: the receiver laid over the other",
       [&] { return R::mix_with(rgba(1, 0, 0, 0.5), blue, 0); },
       std::array<double, 4>{0.5, 0, 0.5, 0.5}},
      {"two transparent colours: the clear colour",
       [] { return R::mix_with(rgba(1, 0, 0, 0), rgba(0, 1, 0, 0), 0.3); },
       *pf::Color::system("clearColor")},
      {"a colour text as the other colour", [&] { return red + "#fff"; },
       std::array<double, 4>{1, 0.5, 0.5, 1}},
      {"a text naming no image as the other colour",
       [&] { return R::mix_with(red, "no such image", 0.5); }, Fails{}},
      {"a number as the other colour", [&] { return R::mix_with(red, 0x0000ff, 0.5); },
       std::array<double, 4>{0.5, 0, 0.5, 1}},
      {"a colour name as the other colour", [&] { return red + pf::Symbol("blue"); },
       std::array<double, 4>{0.5, 0, 0.5, 1}},
      {"a value as the other colour",
       [&] {
         return red + pf::Value(pf::Array{0, 0, 255});
       },
       std::array<double, 4>{0.5, 0, 0.5, 1}},
      {"additive, clamped at 1", [] { return rgba(0.8, 0.2, 0, 1) << rgba(1, 1, 1, 0.5); },
       std::array<double, 4>{1.0, 0.7, 0.5, 1}},
      {"additive, no lower bound", [] { return rgba(-0.5, 0, 0, 0.4) << rgba(0, 0, 0, 1); },
       std::array<double, 4>{-0.5, 0, 0, 0.4}},
      {"inverted", [] { return R::invert(rgba(0.2, 0.4, 0.6, 0.5)); },
       std::array<double, 4>{0.8, 0.6, 0.4, 0.5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (std::holds_alternative<Fails>(row.expected)) {
      EXPECT_THROW(row.compute(), std::invalid_argument);
      continue;
    }
    const pf::Color got = row.compute();
    if (const auto* c = std::get_if<std::array<double, 4>>(&row.expected))
      expect_components(got, (*c)[0], (*c)[1], (*c)[2], (*c)[3]);
    else
      EXPECT_EQ(got, std::get<pf::Color>(row.expected));
  }
}

TEST_F(ColorArithmetic, AnOtherColourThatIsNoColourFails) {
  const pf::Color red = rgba(1, 0, 0, 1);
  EXPECT_THROW(red + std::string("nothing"), std::invalid_argument);
  EXPECT_THROW(red + pf::Value(true), std::invalid_argument);
  EXPECT_THROW(red + pf::Symbol("no_such_colour"), RoridUrovNotFoundException);
  // A text naming an image is a pattern colour, which has no components to mix.
  EXPECT_THROW(red + "stripes", std::invalid_argument);
  // A receiver of the named space has no components either.
  EXPECT_THROW(R::invert(*pf::Color::system("controlTextColor")), std::invalid_argument);
}
