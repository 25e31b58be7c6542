// The pretty-printer's colours, alignment and the list and record formatters, and the hook by
// which an object prints itself.
#include <gtest/gtest.h>

#include "libs/pelizo/Pelizo.h"
#include "platform/foundation/Object.h"

namespace {

namespace pf = platform::foundation;

// ESC "[" weight ";" code "m" … ESC "[0m", written out.
std::string in(const char* weight_code, const std::string& text) {
  return std::string("\x1b[") + weight_code + "m" + text + "\x1b[0m";
}

TEST(PelizoColors, ValuesTakeTheColourOfTheirTypeOrTheForcedOne) {
  struct Case {
    pf::Value value;
    const char* force;
    std::string expected;
  };
  const Case cases[] = {
      {pf::Value("abc"), "", in("0;33", "\"abc\"")},
      {pf::Value("say \"hi\"\n"), "", in("0;33", R"("say \"hi\"\n")")},
      {pf::Value(), "", in("1;31", "nil")},
      {pf::Value(true), "", in("1;32", "true")},
      {pf::Value(false), "", in("1;31", "false")},
      {pf::Value(2.5), "", in("1;34", "2.5")},
      {pf::Value(int64_t(7)), "", in("1;34", "7")},
      {pf::Value::symbol("a"), "", in("0;36", ":a")},
      {pf::Value(pf::Data(std::string("xy"))), "", in("1;37", "Data(2 bytes)")},
      {pf::Value("abc"), "red", in("1;31", "\"abc\"")},
      {pf::Value(), "pale", in("0;37", "nil")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pelizo::colorize(c.value, c.force), c.expected) << c.value.inspect() << c.force;

  EXPECT_EQ(Pelizo::Colorizer::paint("black", "x"), Pelizo::Colorizer::paint("grayish", "x"));
  EXPECT_EQ(Pelizo::Colorizer::paint("pale", "x"), in("0;37", "x"));
  EXPECT_EQ(Pelizo::Colorizer::paint("redish", "").size(), 11u);
  EXPECT_THROW(Pelizo::Colorizer::paint("reddish", "x"), pf::NoMethodError);
  EXPECT_THROW(Pelizo::colorize(pf::Value(1), "mauve"), pf::NoMethodError);
  EXPECT_EQ(Pelizo::hash_rocket(), in("0;37", " => "));
  EXPECT_EQ(Pelizo::hash_rocket("green"), in("1;32", " => "));

  const auto table = Pelizo::colors();
  ASSERT_EQ(table.size(), 21u);
  EXPECT_EQ(table.front(), (std::pair<std::string, std::string>{"args", "pale"}));
  EXPECT_EQ(table.back(), (std::pair<std::string, std::string>{"ivar", "cyanish"}));
}

TEST(PelizoAlign, KeysAreIndentedAndFilledButNeverCut) {
  EXPECT_EQ(Pelizo::indent_by(0), "");
  EXPECT_EQ(Pelizo::indent_by(2), "    ");
  EXPECT_THROW(Pelizo::indent_by(-1), std::invalid_argument);
  EXPECT_EQ(Pelizo::align("ab", 5), "  ab   ");
  EXPECT_EQ(Pelizo::align("abcdef", 3, 2), "    abcdef");
  // Characters, not bytes, fill the width.
  EXPECT_EQ(Pelizo::align("é", 3, 0), "é  ");
  // A key that reaches the width loses one final line break; a shorter one ends in blanks.
  EXPECT_EQ(Pelizo::align("abc\r\n", 5, 0), "abc");
  EXPECT_EQ(Pelizo::align("ab\n", 5, 0), "ab\n  ");
}

TEST(PelizoFormatters, NestedRecordsAndListsLineUpOneLevelDeeper) {
  const std::string a = Pelizo::colorize(pf::Value("a"));
  const std::string bb = Pelizo::colorize(pf::Value("bb"));
  const std::string c = Pelizo::colorize(pf::Value("c"));
  const std::string rocket = Pelizo::hash_rocket();
  // Level 1: the longest printed key (15 characters, colour included) plus two.
  const std::string expected = "{\n  " + a + "   " + rocket + in("1;31", "nil") + ",\n  " + bb +
                               "  " + rocket + "{\n    " + c + "    " + rocket + in("0;36", ":d") +
                               "\n  }\n}";
  const pf::Dictionary record{{"a", pf::Value()},
                              {"bb", pf::Value(pf::Dictionary{{"c", pf::Value::symbol("d")}})}};
  EXPECT_EQ(Pelizo::l_hash(record, {}), expected);
  EXPECT_EQ(Pelizo::logger(pf::Value(record)), expected);

  const pf::Array list{pf::Value(), pf::Value::symbol("a"),
                       pf::Value(pf::Array{pf::Value::symbol("b")}), pf::Value(pf::Array{})};
  EXPECT_EQ(Pelizo::logger(pf::Value(list)), "[\n  " + in("1;31", "nil") + ",\n  " +
                                                 in("0;36", ":a") + ",\n  [\n    " +
                                                 in("0;36", ":b") + "\n  ],\n  []\n]");
  Pelizo::Options deep;
  deep.indent_level = 3;
  EXPECT_EQ(Pelizo::l_array({pf::Value(1)}, deep), "[\n      " + in("1;34", "1") + "\n    ]");
  EXPECT_EQ(Pelizo::l_hash({}, {}), "{}");
}

TEST(PelizoFormatters, AForcedColourColoursEveryPieceButTheBrackets) {
  Pelizo::Options green;
  green.force_color = "green";
  const std::string text = Pelizo::logger(
      pf::Value(pf::Array{pf::Value("x"), pf::Value(pf::Dictionary{{"k", 1}})}), green);
  EXPECT_EQ(text, "[\n  " + in("1;32", "\"x\"") + ",\n  {\n    " + in("1;32", "\"k\"") + "    " +
                      in("1;32", " => ") + in("1;32", "1") + "\n  }\n]");
}

// An object that prints itself answers "pelizo" with the options record.
class Printable : public pf::Object {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& cls = [&]() -> pf::ClassInfo& {
      auto& c = pf::ClassRegistry::define("PelizoTestPrintable");
      c.define_method("pelizo", [](pf::Object&, const pf::Args& args, const pf::Block&) {
        const auto options = Pelizo::Options::from(args.at(0).as_dictionary());
        return pf::Value("plain " + std::to_string(options.indent_level) + " " +
                         options.force_color + " " +
                         args.at(0).as_dictionary().get("mine").inspect());
      });
      return c;
    }();
    return cls;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};

TEST(PelizoFormatters, AnObjectsOwnTextIsPrintedUnchanged) {
  Pelizo::Options options;
  options.force_color = "blue";
  options.others.set("mine", pf::Value(7));
  const pf::Value object(std::make_shared<Printable>());
  EXPECT_EQ(Pelizo::logger(object, options), "plain 1 blue 7");
  EXPECT_EQ(Pelizo::logger(pf::Value(pf::Array{object}), options), "[\n  plain 1 blue 7\n]");
  // Objects without the operation print as their coloured description.
  auto plain = std::make_shared<pf::Object>();
  EXPECT_EQ(Pelizo::logger(pf::Value(plain)),
            Pelizo::Colorizer::paint("white", plain->description()));
}

}  // namespace
