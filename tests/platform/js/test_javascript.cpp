#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "platform/foundation/Memory.h"
#include "platform/foundation/TextRanges.h"
#include "platform/js/JavaScript.h"
#include "tests/support/MalformedUtf8.h"
#include "tests/support/Support.h"

using namespace std::string_literals;
namespace js = platform::js;
namespace pf = platform::foundation;

namespace {

struct Recorded {
  std::vector<std::string> thrown;
};

std::shared_ptr<js::Context> recording_context(Recorded& rec) {
  auto ctx = js::Context::create();
  ctx->set_exception_handler(
      [&rec](js::Context&, const js::Value& e) { rec.thrown.push_back(e.to_string()); });
  return ctx;
}

}  // namespace

TEST(JsEngine, EvaluatesScriptsAndReadsGlobals) {
  auto ctx = js::Context::create();
  auto r = ctx->evaluate_script("var greeting = 'hé' + 'llo'; 6 * 7");
  EXPECT_EQ(r.to_value(), pf::Value(42));
  EXPECT_EQ(ctx->global("greeting").to_string(), "héllo");
  EXPECT_TRUE(ctx->global("nothing_here").is_undefined());
  ctx->set_global("answer", ctx->make(pf::Value(7)));
  EXPECT_EQ(ctx->evaluate_script("answer + 1").to_value(), pf::Value(8));
}

TEST(JsEngine, ValuesSurviveTheRoundTrip) {
  auto ctx = js::Context::create();
  const pf::Value cases[] = {
      pf::Value(),
      pf::Value(true),
      pf::Value(false),
      pf::Value(0),
      pf::Value(-12345678901LL),
      pf::Value(2.5),
      pf::Value(""),
      pf::Value("emoji 😀, nul \0 inside"s),
      pf::Value("line\u2028separator"),
      pf::Value(pf::Array{pf::Value(1), pf::Value("two"), pf::Value(pf::Array{}), pf::Value()}),
      pf::Value(pf::Dictionary{{"b", pf::Value(1)},
                               {"a", pf::Value(pf::Dictionary{{"deep", pf::Value(true)}})},
                               {"list", pf::Value(pf::Array{pf::Value(3.25)})}}),
      pf::Value(pf::Date(1700000000.5)),
      pf::Value(pf::Data(std::string("\x00\xff\x10", 3))),
  };
  for (const auto& v : cases) {
    SCOPED_TRACE(v.inspect());
    EXPECT_EQ(ctx->make(v).to_value(), v);
  }
  // Symbols have no engine form of their own: they arrive as their names.
  EXPECT_EQ(ctx->make(pf::Value::symbol("name")).to_value(), pf::Value("name"));
  // Key order of records is kept both ways.
  auto keys = ctx->make(pf::Value(pf::Dictionary{{"z", pf::Value(1)}, {"a", pf::Value(2)}}))
                  .to_value()
                  .as_dictionary()
                  .keys();
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a"}));
}

TEST(JsEngine, ConvertsScriptValuesToValues) {
  auto ctx = js::Context::create();
  struct Case {
    const char* script;
    pf::Value expected;
  } cases[] = {
      {"undefined", pf::Value()},
      {"null", pf::Value()},
      {"3", pf::Value(3)},
      {"-0", pf::Value(0)},
      {"0.1 + 0.2", pf::Value(0.1 + 0.2)},
      {"Math.pow(2, 60)", pf::Value(std::pow(2.0, 60))},
      {"'\\ud83d\\ude00'", pf::Value("😀")},
      {"'\\ud83d'", pf::Value("\xEF\xBF\xBD")},  // a lone surrogate cannot be UTF-8
      {"[1, [2, [3]]]",
       pf::Value(pf::Array{
           pf::Value(1), pf::Value(pf::Array{pf::Value(2), pf::Value(pf::Array{pf::Value(3)})})})},
      {"({a: 1, f: function () {}, u: undefined})",
       pf::Value(pf::Dictionary{{"a", pf::Value(1)}, {"u", pf::Value()}})},
      {"(function () {})", pf::Value()},
      {"new Date(1500)", pf::Value(pf::Date(1.5))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto v = ctx->evaluate_script(std::string("(") + c.script + ")").to_value();
    EXPECT_EQ(v, c.expected);
    EXPECT_EQ(v.kind(), c.expected.kind());
  }
  auto nan = ctx->evaluate_script("NaN").to_value();
  ASSERT_TRUE(nan.is_float());
  EXPECT_TRUE(std::isnan(nan.as_float()));
}

TEST(JsEngine, CyclesAndDeepNestingEndInNil) {
  auto ctx = js::Context::create();
  auto v = ctx->evaluate_script("var o = {name: 'o', kids: []}; o.kids.push(o); o.self = o; o")
               .to_value();
  EXPECT_EQ(v["name"], pf::Value("o"));
  EXPECT_TRUE(v["self"].is_nil());
  EXPECT_TRUE(v["kids"].at(0).is_nil());
  // The same object twice side by side is no cycle.
  auto shared = ctx->evaluate_script("var s = {x: 1}; ({a: s, b: s})").to_value();
  EXPECT_EQ(shared["b"]["x"], pf::Value(1));

  auto deep =
      ctx->evaluate_script("var d = []; for (var i = 0; i < 2000; ++i) d = [d]; d").to_value();
  int depth = 0;
  const pf::Value* p = &deep;
  while (p->is_array() && !p->as_array().empty()) {
    p = &p->as_array()[0];
    ++depth;
  }
  EXPECT_EQ(depth, 512);  // 512 levels of arrays, then nil
  EXPECT_TRUE(p->is_nil());
}

TEST(JsEngine, ArraysAndDictionariesAsThePlatformConvertsThem) {
  auto ctx = js::Context::create();
  auto arr = ctx->evaluate_script("[{k: 'v'}, 2]").to_array();
  ASSERT_EQ(arr.size(), 2u);
  EXPECT_EQ(arr[0]["k"], pf::Value("v"));
  EXPECT_TRUE(ctx->evaluate_script("'text'").to_array().empty());
  EXPECT_TRUE(ctx->evaluate_script("42").to_dictionary().is_nil());
  EXPECT_TRUE(ctx->evaluate_script("[1]").to_dictionary().is_nil());
  EXPECT_EQ(ctx->evaluate_script("({x: [1]})").to_dictionary()["x"].at(0), pf::Value(1));
}

TEST(JsEngine, JsonTextOfValues) {
  Recorded rec;
  auto ctx = recording_context(rec);
  EXPECT_EQ(ctx->evaluate_script("({a: [1, 'x\u00e9'], b: null, c: undefined})").to_json(),
            std::optional<std::string>("{\"a\":[1,\"xé\"],\"b\":null}"));
  EXPECT_EQ(ctx->undefined().to_json(), std::nullopt);
  EXPECT_TRUE(rec.thrown.empty());
  EXPECT_EQ(ctx->evaluate_script("var c = {}; c.c = c; c").to_json(), std::nullopt);
  ASSERT_EQ(rec.thrown.size(), 1u);
  EXPECT_NE(rec.thrown[0].find("TypeError"), std::string::npos);
}

TEST(JsEngine, ExceptionsGoToTheHandlerAndNeverIntoCxx) {
  Recorded rec;
  auto ctx = recording_context(rec);
  auto r = ctx->evaluate_script("throw new Error('boom')");
  EXPECT_TRUE(r.is_undefined());
  ASSERT_EQ(rec.thrown.size(), 1u);
  EXPECT_EQ(rec.thrown[0], "Error: boom");

  ctx->evaluate_script("syntax error here(");
  ASSERT_EQ(rec.thrown.size(), 2u);
  EXPECT_NE(rec.thrown[1].find("SyntaxError"), std::string::npos);

  auto obj = ctx->evaluate_script("({f: function (a, b) { return a + b; }, g: 1})");
  EXPECT_EQ(obj.invoke_method("f", {ctx->make(2), ctx->make(3)}).to_value(), pf::Value(5));
  EXPECT_TRUE(obj.invoke_method("missing", {}).is_undefined());
  EXPECT_TRUE(obj.invoke_method("g", {}).is_undefined());
  ASSERT_EQ(rec.thrown.size(), 4u);
  EXPECT_EQ(rec.thrown[2], "TypeError: missing is not a function");
  EXPECT_EQ(rec.thrown[3], "TypeError: g is not a function");

  // Calling a method of undefined is the engine's own TypeError.
  ctx->global("nothing").invoke_method("render", {ctx->make("x")});
  ASSERT_EQ(rec.thrown.size(), 5u);
  EXPECT_NE(rec.thrown[4].find("TypeError"), std::string::npos);

  // A getter that throws while a value is converted.
  auto v = ctx->evaluate_script("({ok: 1, get bad() { throw 'nope'; }})").to_value();
  EXPECT_EQ(v["ok"], pf::Value(1));
  EXPECT_FALSE(v.as_dictionary().contains("bad"));
  ASSERT_EQ(rec.thrown.size(), 6u);
  EXPECT_EQ(rec.thrown[5], "nope");
}

TEST(JsEngine, DefaultHandlerLogsAndAThrowingHandlerIsContained) {
  radodora::testing::LogCapture log;
  auto ctx = js::Context::create();
  ctx->evaluate_script("throw 'plain'");
  EXPECT_TRUE(log.contains("JavaScript exception: plain"));

  ctx->set_exception_handler(
      [](js::Context&, const js::Value&) { throw std::runtime_error("handler broke"); });
  EXPECT_NO_THROW(ctx->evaluate_script("throw 'again'"));
  EXPECT_TRUE(log.contains("handler broke"));
}

TEST(JsEngine, ContextsDoNotShareGlobals) {
  auto a = js::Context::create();
  auto b = js::Context::create();
  a->evaluate_script("var md = 'a'");
  EXPECT_TRUE(b->global("md").is_undefined());
  EXPECT_NE(a->virtual_machine(), b->virtual_machine());

  auto vm = js::VirtualMachine::create();
  auto c = js::Context::create(vm);
  auto d = js::Context::create(vm);
  c->evaluate_script("var md = 'c'");
  EXPECT_TRUE(d->global("md").is_undefined());
  EXPECT_EQ(c->virtual_machine(), d->virtual_machine());
}

TEST(JsEngine, ValuesKeepTheirContextAlive) {
  js::Value kept;
  {
    auto ctx = js::Context::create();
    kept = ctx->evaluate_script("({list: [1, 2, 3]})");
  }
  // Collection in between must not take the value away.
  kept.context()->evaluate_script(
      "var junk = []; for (var i = 0; i < 200000; ++i) junk.push({i: i}); junk = null;");
  EXPECT_EQ(kept.property("list").to_value(),
            pf::Value(pf::Array{pf::Value(1), pf::Value(2), pf::Value(3)}));
}

TEST(JsEngine, TheLockKeepsASequenceWhole) {
  auto ctx = js::Context::create();
  ctx->evaluate_script("var counter = 0;");
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        // Read, then write in a second call: only the lock keeps other threads out in between.
        auto lock = ctx->lock();
        auto n = ctx->global("counter").to_value().as_integer();
        ctx->set_global("counter", ctx->make(pf::Value(n + 1)));
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(ctx->global("counter").to_value(), pf::Value(kThreads * kRounds));
}

TEST(JsEngine, ReadsScriptFilesOrSaysWhy) {
  const std::string path = radodora::testing::fixture_home() + "/script.js";
  { std::ofstream(path) << "var fromFile = 'ok';"; }
  EXPECT_EQ(js::read_script_file(path), "var fromFile = 'ok';");
  EXPECT_THROW(js::read_script_file(path + ".missing"), js::ScriptFileError);
  EXPECT_THROW(js::read_script_file(radodora::testing::fixture_home()), js::ScriptFileError);
}

TEST(JsEngine, Utf8AndUtf16Conversions) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"é€😀", u"é€😀"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(js::utf8_to_utf16(c.utf8), c.utf16);
    EXPECT_EQ(js::utf16_to_utf8(c.utf16), c.utf8);
  }
  // Ill-formed input becomes replacement characters, never lost text around it.
  EXPECT_EQ(js::utf8_to_utf16("a\xff"
                              "b"),
            u"a\uFFFDb");
  EXPECT_EQ(js::utf8_to_utf16("a\xe2\x82"
                              "b"),
            u"a\uFFFDb");
  // One for each maximal subpart, as browsers decode.
  EXPECT_EQ(js::utf8_to_utf16("\xc0\xaf"), u"\uFFFD\uFFFD");            // overlong
  EXPECT_EQ(js::utf8_to_utf16("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  for (const auto& c : radodora::testing::malformed_utf8_cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(js::utf8_to_utf16(c.bytes), pf::text::utf16(c.text));
  }
  EXPECT_EQ(js::utf16_to_utf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

namespace {

// A plain conversion of UTF-8 (ICU's, which replaces each maximal subpart of bad UTF-8 as the
// Encoding standard does), the definition the block conversion must match (the way back is held to
// ICU's conversion, which replaces unpaired surrogates the same way).
std::u16string reference_utf16(std::string_view s) {
  return pf::text::utf16(s);
}

// ASCII of a given length whose characters all differ from their neighbours, so that a character
// written twice or skipped shows.
template <class String>
String ascii_run(size_t length, size_t start = 0) {
  String out;
  for (size_t i = 0; i < length; ++i)
    out += static_cast<typename String::value_type>('!' + (start + i) % 90);
  return out;
}

}  // namespace

// The conversions take sixteen ASCII characters at a time: a character of any other kind at any
// place of a block, at the end of a block or in the tail after the last one, and runs of ASCII of
// every length around a block's size, give what the plain conversions give.
TEST(JsEngine, ConversionsGiveWhatThePlainOnesGiveAtEveryPlaceOfABlock) {
  const std::vector<std::string> pieces8 = {
      "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xff",
      "\xc3", "\xe2\x82", "\x80",         "\xed\xa0\x80",     std::string(1, '\0')};
  const std::vector<std::u16string> pieces16 = {
      u"\x7f",   u"\x80",       u"\u00ff", u"\u0100", u"\u07ff", u"\u0800",
      u"\u201c", u"\U0001F600", u"\xD800", u"\xDC00", u"\xFFFF", std::u16string(1, u'\0')};
  for (size_t before = 0; before <= 35; ++before) {
    for (size_t after = 0; after <= 18; after += 3) {
      for (const auto& piece : pieces8) {
        const std::string text =
            ascii_run<std::string>(before) + piece + ascii_run<std::string>(after, 7);
        SCOPED_TRACE(testing::Message() << before << " " << after << " " << piece.size());
        EXPECT_EQ(js::utf8_to_utf16(text), reference_utf16(text));
      }
      for (const auto& piece : pieces16) {
        const std::u16string text =
            ascii_run<std::u16string>(before) + piece + ascii_run<std::u16string>(after, 7);
        SCOPED_TRACE(testing::Message() << before << " " << after << " " << int(piece[0]));
        EXPECT_EQ(js::utf16_to_utf8(text), pf::text::utf8(text));
        // A piece at the start of the text, with the ASCII after it.
        const std::u16string first = piece + ascii_run<std::u16string>(before + after, 3);
        EXPECT_EQ(js::utf16_to_utf8(first), pf::text::utf8(first));
      }
    }
  }
  for (size_t n = 0; n <= 70; ++n) {
    EXPECT_EQ(js::utf8_to_utf16(ascii_run<std::string>(n)), ascii_run<std::u16string>(n));
    EXPECT_EQ(js::utf16_to_utf8(ascii_run<std::u16string>(n)), ascii_run<std::string>(n));
  }
  // Generated texts mixing every kind, split across blocks anywhere.
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 3000; ++round) {
    std::string text8;
    std::u16string text16;
    const size_t parts = next() % 12;
    for (size_t k = 0; k < parts; ++k) {
      if (next() % 2) {
        text8 += ascii_run<std::string>(next() % 40, next());
        text16 += ascii_run<std::u16string>(next() % 40, next());
      } else {
        text8 += pieces8[next() % pieces8.size()];
        text16 += pieces16[next() % pieces16.size()];
      }
    }
    EXPECT_EQ(js::utf8_to_utf16(text8), reference_utf16(text8));
    EXPECT_EQ(js::utf16_to_utf8(text16), pf::text::utf8(text16));
  }
}

// Text handed to the engine arrives as the same characters whatever its form (ASCII goes over as
// one byte a character, anything else as UTF-16), and comes back as the same UTF-8.
TEST(JsEngine, TextCrossesIntoTheEngineAndBack) {
  auto ctx = js::Context::create();
  struct Case {
    std::string text;
    double length;     // in UTF-16 units, as the scripts count
    std::string back;  // what the engine gives back
  } cases[] = {
      {"", 0, ""},
      {"plain ASCII", 11, "plain ASCII"},
      {std::string("a\0b", 3), 3, std::string("a\0b", 3)},
      {std::string(20, 'a') + '\0' + std::string(20, 'b'), 41,
       std::string(20, 'a') + '\0' + std::string(20, 'b')},
      {"\x7f~", 2, "\x7f~"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", 9, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a\xff"
       "b",
       3,
       "a\xef\xbf\xbd"
       "b"},
      {std::string(1 << 20, 'x'), 1 << 20, std::string(1 << 20, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    ctx->set_global("t", ctx->make(pf::Value(c.text)));
    EXPECT_EQ(ctx->evaluate_script("t.length").to_number(), c.length);
    EXPECT_EQ(ctx->evaluate_script("t").to_string(), c.back);
    EXPECT_EQ(ctx->evaluate_script("t + ''").to_value(), pf::Value(c.back));
    // A text handed over arrives the same, and our copy of it is let go.
    std::string handed = c.text;
    ctx->set_global("h", ctx->take_string(std::move(handed)));
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(ctx->evaluate_script("h.length").to_number(), c.length);
    EXPECT_EQ(ctx->evaluate_script("h === t").to_value(), pf::Value(true));
    EXPECT_EQ(ctx->evaluate_script("h").to_string(), c.back);
  }
  // Strings the scripts make: an unpaired surrogate comes back as a replacement character.
  EXPECT_EQ(ctx->evaluate_script("'a\\uD800b'").to_string(),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(ctx->evaluate_script("'x\\u0000y'").to_string(), std::string("x\0y", 3));
  EXPECT_EQ(ctx->evaluate_script("'ab' + '\\u00e9'").to_string(), "ab\xc3\xa9");
  EXPECT_EQ(ctx->evaluate_script("'\\u00e9'.repeat(3)").to_string(), "\xc3\xa9\xc3\xa9\xc3\xa9");
  std::string mixed;
  for (int i = 0; i < 1000; ++i)
    mixed += "\xc3\xa9\xf0\x9f\x98\x80\xe4\xb8\xad";  // two, four and three bytes
  EXPECT_EQ(ctx->evaluate_script("'\\u00e9\\ud83d\\ude00\\u4e2d'.repeat(1000)").to_string(), mixed);
  EXPECT_EQ(
      ctx->evaluate_script("'y'.repeat(31) + '\\u00e9' + 'x'.repeat(17) + '\\udc00'").to_string(),
      std::string(31, 'y') + "\xc3\xa9" + std::string(17, 'x') + "\xef\xbf\xbd");
  EXPECT_EQ(ctx->evaluate_script("'\\u4e2d\\ud800\\u00e9' + 'x'.repeat(100)").to_string(),
            "\xe4\xb8\xad\xef\xbf\xbd\xc3\xa9" + std::string(100, 'x'));
  // Script text and names in either form.
  EXPECT_EQ(ctx->evaluate_script("var \\u00e9t\\u00e9 = 'summer'; \\u00e9t\\u00e9").to_string(),
            "summer");
  EXPECT_EQ(ctx->evaluate_script("'\xc3\xa9t\xc3\xa9'").to_string(), "\xc3\xa9t\xc3\xa9");
}

namespace {

// The resident size of the main thread's stack, in bytes (the tests run on it).
int64_t main_stack_resident_bytes() {
  std::ifstream smaps("/proc/self/smaps");
  bool in_stack = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.find("[stack]") != std::string::npos)
      in_stack = true;
    else if (in_stack && line.rfind("Rss:", 0) == 0)
      return std::stoll(line.substr(4)) << 10;
  }
  return -1;
}

}  // namespace

// A page joined from a million pieces comes out whole and right, without leaving megabytes of the
// calling thread's stack in use; values other than texts convert as `to_string` converts them.
TEST(JsEngine, ALongTextOfManyPiecesComesOutWholeOffTheCallersStack) {
  auto ctx = js::Context::create();
  const auto page = ctx->evaluate_script(
      "(function () { var s = ''; for (var i = 0; i < 1000000; i++) s += '<p>\u2014' + (i % 10) "
      "+ '</p>'; return s; })()");
  const int64_t stack_before = main_stack_resident_bytes();
  ASSERT_GT(stack_before, 0);
  const std::string whole = page.to_long_string();
  EXPECT_LT(main_stack_resident_bytes() - stack_before, 512 << 10);
  ASSERT_EQ(whole.size(), 1000000u * 11);
  const std::string dash = "\xe2\x80\x94";
  EXPECT_EQ(whole.substr(0, 22), "<p>" + dash + "0</p><p>" + dash + "1</p>");
  EXPECT_EQ(whole.substr(whole.size() - 11), "<p>" + dash + "9</p>");
  EXPECT_EQ(whole, page.to_string());

  struct Case {
    const char* script;
    std::string text;
  } cases[] = {
      {"42", "42"},
      {"({ toString: function () { return 'made'; } })", "made"},
      {"undefined", "undefined"},
      {"'caf\\u00e9'", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(ctx->evaluate_script(c.script).to_long_string(), c.text);
  }
}

// Between the calls of a long run, the young collection frees what each call made and let go,
// while an engine holding much would otherwise take a multiple of that before collecting; what is
// kept, old or new, stays.
TEST(JsEngine, YoungGarbageIsCollectedBetweenCallsWhenAsked) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
  namespace memory = platform::foundation::Memory;
  // The growth of resident memory over twenty calls of about 10 MB of garbage each, made after
  // the engine came to hold about 60 MB, with or without a young collection after each call.
  const auto growth = [](bool collect) {
    auto ctx = js::Context::create();
    ctx->evaluate_script(
        "var held = []; for (var i = 0; i < 250000; i++) held.push({ i: i, s: 'kept' + i, "
        "a: [i, i + 1] }); var made = [];");
    ctx->collect_garbage();
    memory::release_free_memory();
    const int64_t before = memory::resident_bytes();
    for (int call = 0; call < 20; ++call) {
      ctx->evaluate_script(
          "(function () { var t = []; for (var i = 0; i < 40000; i++) t.push({ i: i, "
          "s: 'gone' + i, a: [i, i] }); made.push(t[" + std::to_string(call) + "]); "
          "return t.length; })()");
      if (collect) ctx->collect_young_garbage();
    }
    const int64_t grown = memory::resident_bytes() - before;
    EXPECT_EQ(ctx->evaluate_script("held.length + ':' + held[249999].s + ':' + made.length + ':' "
                                   "+ made[19].s")
                  .to_string(),
              "250000:kept249999:20:gone19");
    return grown;
  };
  const int64_t without = growth(false);
  const int64_t with = growth(true);
  ASSERT_GT(without, 60 << 20);
  EXPECT_LT(with, without / 3);
}

// The garbage a script leaves is collected and its memory given back at once when asked.
TEST(JsEngine, GarbageIsCollectedWhenAsked) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
  namespace memory = platform::foundation::Memory;
  auto ctx = js::Context::create();
  ctx->evaluate_script("var keep = { small: [1, 2, 3] };");
  ctx->collect_garbage();
  memory::release_free_memory();
  const int64_t before = memory::resident_bytes();
  // About 100 MB of objects and strings that nothing refers to once the script ends.
  ctx->evaluate_script(
      "(function () { var all = []; for (var i = 0; i < 400000; i++) all.push({ i: i, s: 'x' + i, "
      "a: [i, i + 1, i + 2] }); return all.length; })()");
  const int64_t grown = memory::resident_bytes();
  ASSERT_GT(grown - before, 40 << 20);
  ctx->collect_garbage();
  EXPECT_LT(memory::resident_bytes() - before, (grown - before) / 4);
  EXPECT_EQ(ctx->evaluate_script("keep.small.length").to_number(), 3);
}
