// The pretty-printer's colours, alignment and the list and record formatters, and the hook by
// which an object prints itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "libs/pelizo/Pelizo.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/StandardStreams.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;

// ESC "[" weight ";" code "m" … ESC "[0m", written out.
std::string in(const char* weight_code, const std::string& text) {
  // For example, weight and code "1;31" around "nil" give 7 + 3 + 4 = 14 characters. The 11 that
  // do not show on a terminal still count in the widths expected below.
  return std::string("\x1b[") + weight_code + "m" + text + "\x1b[0m";
}

TEST(PelizoColors, ValuesTakeTheColourOfTheirTypeOrTheForcedOne) {
  struct Case {
    pf::Value value;
    const char* force;
    std::string expected;
  };
  // An empty force means the colour of the value's type. Texts are printed quoted and escaped
  // before they are coloured, so the line break in the second case comes out as a backslash and an
  // n.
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

  // Two names may stand for the same code.
  EXPECT_EQ(Pelizo::Colorizer::paint("black", "x"), Pelizo::Colorizer::paint("grayish", "x"));
  EXPECT_EQ(Pelizo::Colorizer::paint("pale", "x"), in("0;37", "x"));
  // With no text, the opening sequence of 7 characters and the reset of 4 remain.
  EXPECT_EQ(Pelizo::Colorizer::paint("redish", "").size(), 11u);
  // An unknown name, here one letter away from "redish", raises an error instead of falling back
  // to a default colour, and colorize passes that error on.
  EXPECT_THROW(Pelizo::Colorizer::paint("reddish", "x"), pf::NoMethodError);
  EXPECT_THROW(Pelizo::colorize(pf::Value(1), "mauve"), pf::NoMethodError);
  EXPECT_EQ(Pelizo::hash_rocket(), in("0;37", " => "));
  EXPECT_EQ(Pelizo::hash_rocket("green"), in("1;32", " => "));

  const auto table = Pelizo::colors();
  // The table is a sequence of pairs with a fixed order, so its first and last entries can be
  // checked.
  ASSERT_EQ(table.size(), 21u);
  EXPECT_EQ(table.front(), (std::pair<std::string, std::string>{"args", "pale"}));
  EXPECT_EQ(table.back(), (std::pair<std::string, std::string>{"ivar", "cyanish"}));
}

TEST(PelizoAlign, KeysAreIndentedAndFilledButNeverCut) {
  EXPECT_EQ(Pelizo::indent_by(0), "");
  // One level is two blanks. A negative level is an error, not an empty text.
  EXPECT_EQ(Pelizo::indent_by(2), "    ");
  EXPECT_THROW(Pelizo::indent_by(-1), std::invalid_argument);
  // With no level given the key is indented by one level. The width counts the key without that
  // indentation: "ab" plus three blanks makes 5.
  EXPECT_EQ(Pelizo::align("ab", 5), "  ab   ");
  // Six characters exceed the width of 3, so no blank is added; the third argument, level 2, gives
  // the four blanks in front.
  EXPECT_EQ(Pelizo::align("abcdef", 3, 2), "    abcdef");
  // Characters, not bytes, fill the width.
  EXPECT_EQ(Pelizo::align("é", 3, 0), "é  ");
  // A key that reaches the width loses one final line break; a shorter one ends in blanks.
  EXPECT_EQ(Pelizo::align("abc\r\n", 5, 0), "abc");
  // The line break counts as a character: three are there, two blanks fill up to 5, and the break
  // now stands before the blanks, where it is kept.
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
  // A printed key is 11 characters longer than its quoted text, so "a" takes 14 and "bb" 15. At
  // level 1 the width is 15 + 2 = 17, which leaves three blanks and two. The inner record, at
  // level 2, has width 14 + 4 = 18, so "c" is followed by four.
  const pf::Dictionary record{{"a", pf::Value()},
                              {"bb", pf::Value(pf::Dictionary{{"c", pf::Value::symbol("d")}})}};
  EXPECT_EQ(Pelizo::l_hash(record, {}), expected);
  EXPECT_EQ(Pelizo::logger(pf::Value(record)), expected);

  // The inner list moves one level in, and an empty list stays on one line as a bare pair of
  // brackets.
  const pf::Array list{pf::Value(), pf::Value::symbol("a"),
                       pf::Value(pf::Array{pf::Value::symbol("b")}), pf::Value(pf::Array{})};
  EXPECT_EQ(Pelizo::logger(pf::Value(list)), "[\n  " + in("1;31", "nil") + ",\n  " +
                                                 in("0;36", ":a") + ",\n  [\n    " +
                                                 in("0;36", ":b") + "\n  ],\n  []\n]");
  Pelizo::Options deep;
  // Items stand at the given level, 3 * 2 = 6 blanks, and the closing bracket one level less, 4
  // blanks.
  deep.indent_level = 3;
  EXPECT_EQ(Pelizo::l_array({pf::Value(1)}, deep), "[\n      " + in("1;34", "1") + "\n    ]");
  EXPECT_EQ(Pelizo::l_hash({}, {}), "{}");
}

TEST(PelizoFormatters, AForcedColourColoursEveryPieceButTheBrackets) {
  Pelizo::Options green;
  green.force_color = "green";
  // The options travel down into the nested record, so its key, arrow and number are green as
  // well, while brackets and commas carry no colour.
  const std::string text = Pelizo::logger(
      pf::Value(pf::Array{pf::Value("x"), pf::Value(pf::Dictionary{{"k", 1}})}), green);
  EXPECT_EQ(text, "[\n  " + in("1;32", "\"x\"") + ",\n  {\n    " + in("1;32", "\"k\"") + "    " +
                      in("1;32", " => ") + in("1;32", "1") + "\n  }\n]");
}

// An object that prints itself answers "pelizo" with the options record.
class Printable : public pf::Object {
 public:
  static pf::ClassInfo& klass() {
    // The static is initialised once, so the class is defined a single time however often klass()
    // is asked for.
    static pf::ClassInfo& cls = [&]() -> pf::ClassInfo& {
      auto& c = pf::ClassRegistry::define("PelizoTestPrintable");
      c.define_method("pelizo", [](pf::Object&, const pf::Args& args, const pf::Block&) {
        // The options arrive as a dictionary in the first argument. Options::from reads back the
        // known fields, while "mine", which is no field of its own, is taken from the dictionary
        // directly.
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
  // The text comes back without colour codes although blue is forced: the object gets the colour
  // in its options and decides itself what to do with it. The 1 is the default level.
  EXPECT_EQ(Pelizo::logger(object, options), "plain 1 blue 7");
  // As a list item the object still receives level 1; the two blanks before its text come from the
  // list.
  EXPECT_EQ(Pelizo::logger(pf::Value(pf::Array{object}), options), "[\n  plain 1 blue 7\n]");
  // Objects without the operation print as their coloured description.
  auto plain = std::make_shared<pf::Object>();
  // A plain object does not answer "pelizo", so its description is used, in white.
  EXPECT_EQ(Pelizo::logger(pf::Value(plain)),
            Pelizo::Colorizer::paint("white", plain->description()));
}

// Three hooks, one for each call form.
class HookedWithModule : public pf::Object, public Pelizo::PrintHook {
 public:
  // The form tells the printer which pelizo overload to call, so it has to match the one
  // overridden below.
  Form pelizo_form() const override { return Form::Module; }
  std::string pelizo(const Pelizo::Module& printer) override {
    return "[" + printer.indent_by(1) + printer.colorize(pf::Value(int64_t(1)), "red") + "]";
  }
};
class HookedWithOptions : public pf::Object, public Pelizo::PrintHook {
 public:
  Form pelizo_form() const override { return Form::ModuleAndOptions; }
  std::string pelizo(const Pelizo::Module& printer, const Pelizo::Options& options) override {
    // The level is handed on to l_hash unchanged, so at level 2 the key stands after four blanks
    // and the closing bracket after two.
    return "level " + std::to_string(options.indent_level) + " " +
           printer.l_hash({{"k", pf::Value::symbol("v")}}, options);
  }
};
class HookedPlainly : public pf::Object, public Pelizo::PrintHook {
 public:
  Form pelizo_form() const override { return Form::NoArguments; }
  // This form answers a value and not finished text, so the printer still has to format it.
  pf::Value pelizo() override { return pf::Value("mine"); }
};

TEST(PelizoFormatters, EachHookFormIsCalledAsItDeclares) {
  Pelizo::Options options;
  options.indent_level = 2;
  // The two blanks come from the hook's own indent_by(1). The level 2 in the options has no
  // effect, as this form is not given them.
  EXPECT_EQ(Pelizo::logger(pf::Value(std::make_shared<HookedWithModule>()), options),
            "[  " + in("1;31", "1") + "]");
  EXPECT_EQ(Pelizo::logger(pf::Value(std::make_shared<HookedWithOptions>()), options),
            "level 2 {\n    " + in("0;33", "\"k\"") + "    " + in("0;37", " => ") +
                in("0;36", ":v") + "\n  }");
  // The plain form's answer is shown as a value: quoted, in its colour or the forced one.
  const pf::Value plain(std::make_shared<HookedPlainly>());
  EXPECT_EQ(Pelizo::logger(plain), in("0;33", "\"mine\""));
  options.force_color = "green";
  EXPECT_EQ(Pelizo::logger(plain, options), in("1;32", "\"mine\""));
}

// A point with a readable x and an unreadable label: its properties are its instance variables.
class Point : public pf::Object {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& cls = [&]() -> pf::ClassInfo& {
      auto& c = pf::ClassRegistry::define("Point");
      c.define_property("x");
      // The false leaves out the reader but not the writer: make() can still send "label=", while
      // responds_to("label") is false.
      c.define_property("label", false);
      return c;
    }();
    return cls;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  // The values are stored through the class's writers by name, which gives the object the instance
  // variables the printer later lists.
  static std::shared_ptr<Point> make(pf::Value x, pf::Value label) {
    auto p = std::make_shared<Point>();
    p->send("x=", {std::move(x)});
    p->send("label=", {std::move(label)});
    return p;
  }
};

TEST(PelizoObjects, InstanceVariablesLineUpUnderTheHeader) {
  const auto point = Point::make(pf::Value(int64_t(3)), pf::Value("p"));
  const pf::Value value(point);
  EXPECT_FALSE(point->responds_to("label"));
  const std::string header = Pelizo::class_address(*point);
  // The first 17 characters are the colour sequence (7) and "#<Point:0x" (10). Cutting there drops
  // the reset at the end, which in the real header comes after the address.
  ASSERT_TRUE(header.starts_with(in("1;33", "#<Point:0x").substr(0, 17)));
  char address[32];
  // The address is filled with zeros to at least eight hex digits. Even the 16 digits of a 64-bit
  // address fit the buffer with the closing zero.
  std::snprintf(address, sizeof address, "%08lx", reinterpret_cast<unsigned long>(point.get()));
  EXPECT_EQ(header, in("1;33", std::string("#<Point:0x") + address + ">"));

  // Names 14 and 18 printed characters long: the width is 18 plus the indentation.
  EXPECT_EQ(Pelizo::logger(value), header + "\n" +                                    //
                                       "  " + in("0;35", ":@x") + "      " +          //
                                       in("0;37", " => ") + in("0;37", "3") + "\n" +  //
                                       "  " + in("0;36", ":@label") + "  " +          //
                                       in("0;37", " => ") + in("0;37", "\"p\"") + "\n");
  Pelizo::Options level2;
  // At level 2 the width grows to 18 + 4 = 22, which leaves eight blanks and four. The text ends
  // with the indentation of level 1 after its last line break.
  level2.indent_level = 2;
  EXPECT_EQ(Pelizo::logger(value, level2), header + "\n" +                                    //
                                               "    " + in("0;35", ":@x") + "        " +      //
                                               in("0;37", " => ") + in("0;37", "3") + "\n" +  //
                                               "    " + in("0;36", ":@label") + "    " +      //
                                               in("0;37", " => ") + in("0;37", "\"p\"") +     //
                                               "\n  ");
  Pelizo::Options red;
  // The forced colour also removes the difference between readable and unreadable names; the
  // widths stay, because the codes are equally long.
  red.force_color = "red";
  EXPECT_EQ(Pelizo::logger(value, red),
            in("1;31", std::string("#<Point:0x") + address + ">") + "\n" +  //
                "  " + in("1;31", ":@x") + "      " + in("1;31", " => ") +  //
                in("1;31", "3") + "\n" +                                    //
                "  " + in("1;31", ":@label") + "  " + in("1;31", " => ") +  //
                in("1;31", "\"p\"") + "\n");

  Pelizo::Options flat;
  // Variables need a level of at least 1; level 0 raises the same kind of error that indent_by
  // raises for a negative level.
  flat.indent_level = 0;
  EXPECT_THROW(Pelizo::logger(value, flat), std::invalid_argument);
  Pelizo::Options no_ivars;
  // With the expansion switched off, the object prints like one without variables: its
  // description, with no address header and no line break.
  no_ivars.ivar = false;
  EXPECT_EQ(Pelizo::logger(value, no_ivars), in("1;37", point->description()));
}

TEST(PelizoObjects, OnlyOneLevelOfVariablesIsExpanded) {
  const auto inner = Point::make(pf::Value(), pf::Value());
  // The inner point is reachable both directly and through a list, so both ways of meeting a
  // nested object are covered.
  const auto outer = Point::make(pf::Value(inner), pf::Value(pf::Array{pf::Value(inner)}));
  const std::string text = Pelizo::logger(pf::Value(outer));
  // The inner point, also inside a list, prints as its description in the values' colour.
  EXPECT_NE(text.find(in("0;37", inner->description()) + "\n"), std::string::npos) << text;
  // A list held in a variable is printed at the object's own level.
  EXPECT_NE(text.find("[\n  " + in("0;37", inner->description()) + "\n]"), std::string::npos)
      << text;
  // The header with the address is printed just for an expanded object, so its absence shows that
  // the inner point was not opened up.
  EXPECT_EQ(text.find(Pelizo::class_address(*inner)), std::string::npos);
}

TEST(PelizoShell, QuotingKeepsEverythingButQuotesLiteral) {
  // An empty text must still give a pair of quotes, or the shell would see no argument at all.
  EXPECT_EQ(Pelizo::shellescape(""), "''");
  EXPECT_EQ(Pelizo::shellescape("it's"), "'it'\"'\"'s'");
  // The outer quotes add two characters. The inner quote becomes five, which closes the quoted
  // part, puts the quote between double quotes and opens again, and so adds four: 4 + 6 = 10.
  EXPECT_EQ(Pelizo::shellescape("it's").size(), std::string("it's").size() + 6);
  EXPECT_EQ(Pelizo::shellescape("$HOME \\ \n"), "'$HOME \\ \n'");
}

// Collects what goes to the two standard streams, so that the tests can tell which stream was used
// and with what text.
class PelizoConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::standard_output().set_sink_for_testing([this](std::string_view s) { out_ += s; });
    pf::standard_error().set_sink_for_testing([this](std::string_view s) { err_ += s; });
  }
  void TearDown() override {
    // Sinks and console mode belong to the process. The sinks hold a pointer to this fixture, so
    // they must be removed before it is destroyed, and console mode is switched off for the next
    // test.
    Pelizo::set_console(false);
    pf::standard_output().set_sink_for_testing({});
    pf::standard_error().set_sink_for_testing({});
  }
  std::string out_, err_;
};

TEST_F(PelizoConsole, MpWritesToStandardErrorInTestsAndAnswersTheValue) {
  EXPECT_FALSE(Pelizo::is_console());
  EXPECT_EQ(Pelizo::mp(pf::Value(int64_t(5))), pf::Value(int64_t(5)));
  EXPECT_TRUE(Pelizo::mp(pf::Value()).is_nil());
  // Each print ends with one line break placed after the colour reset.
  EXPECT_EQ(err_, in("1;34", "5") + "\n" + in("1;31", "nil") + "\n");
  EXPECT_EQ(out_, "");
  // A text that already ends with a line break gets no second one.
  EXPECT_EQ(Pelizo::mp(pf::Value(pf::Array{})), pf::Value(pf::Array{}));
  EXPECT_TRUE(err_.ends_with("nil\x1b[0m\n[]\n"));

  Pelizo::set_console(true);
  EXPECT_TRUE(Pelizo::is_console());
  // With console mode on, mp still prints but answers nil instead of its argument.
  EXPECT_TRUE(Pelizo::mp(pf::Value("x")).is_nil());
  EXPECT_TRUE(err_.ends_with(in("0;33", "\"x\"") + "\n"));

  // A failing print writes nothing.
  Pelizo::Options bad;
  bad.force_color = "mauve";
  err_.clear();
  EXPECT_THROW(Pelizo::mp(pf::Value("x"), bad), pf::NoMethodError);
  EXPECT_EQ(err_, "");
}

TEST_F(PelizoConsole, FoldersAreListedAsThemselvesNeverAsOptions) {
  // A name that ls would read as options if it came first, with a blank in it.
  const std::string folder = radodora::testing::fixture_home() + "/-la x";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  radodora::testing::write_file(folder + "/inside.txt", "x");
  const std::string text = Pelizo::logger(pf::Value(Pelizo::Dir::open(folder)));
  // The listing is printed as a quoted text value, so its line breaks appear as a backslash and an
  // n, starting with the one after the description.
  const std::string start = "\x1b[0;33m\"#<Dir:" + folder + ">\\n";
  ASSERT_TRUE(text.starts_with(start)) << text;
  EXPECT_NE(text.find("inside.txt"), std::string::npos) << text;
  EXPECT_NE(text.find(" ./\\n"), std::string::npos) << text;  // the folder itself; -F marks it
  EXPECT_TRUE(text.ends_with("\"\x1b[0m")) << text;
  // The line break that ends the listing is dropped before the text is quoted.
  EXPECT_FALSE(text.ends_with("\\n\"\x1b[0m")) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);  // one line: line breaks are escaped

  Pelizo::Options red;
  red.force_color = "red";
  EXPECT_TRUE(Pelizo::logger(pf::Value(Pelizo::Dir::open(folder)), red).starts_with("\x1b[1;31m"));

  // A folder that cannot be listed prints its description alone.
  const std::string gone = radodora::testing::fixture_home() + "/gone";
  // Opening a folder that does not exist raises no error; its absence shows when it is printed.
  EXPECT_EQ(Pelizo::logger(pf::Value(Pelizo::Dir::open(gone))),
            in("0;33", "\"#<Dir:" + gone + ">\""));
  // Root may list a folder whatever its mode, so the case of a refused listing cannot be produced
  // under that user.
  if (::geteuid() != 0) {
    const std::string closed = radodora::testing::fixture_home() + "/closed";
    // Mode 0 takes the right to read the folder from its owner too.
    ASSERT_EQ(::mkdir(closed.c_str(), 0), 0);
    EXPECT_EQ(Pelizo::logger(pf::Value(Pelizo::Dir::open(closed))),
              in("0;33", "\"#<Dir:" + closed + ">\""));
  }
}

}  // namespace
