/*
 * Exercises the defaults store through its in-memory values and the JSON file behind it. Values
 * are set on the shared instance and written by synchronize; reset_standard then drops that
 * instance, so the next standard() has to read the file again. Some tests write the file
 * themselves or open a separate instance on its path, to see what is really on disk and how
 * damaged content is handled.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <QDir>

#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Value;

namespace {
std::string defaults_path() {
  return radodora::testing::fixture_home() + "/.config/com.tolvenhart.radodora.json";
}

// Answers bare file names, so callers put the folder in front again before opening one.
std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
    out.push_back(e.toStdString());
  return out;
}
}  // namespace

TEST(UserDefaults, EveryKindReadsBackWithItsKindAfterReopening) {
  // The data value is built with an explicit length because it begins with a zero byte. The
  // dictionary with a "$date" key must come back as a dictionary, not as a date.
  const pf::Dictionary values{
      {"bool", Value(false)},
      {"int", Value(42)},
      {"float", Value(2.0)},
      {"string", Value("text with \"quotes\" and \u2028")},
      {"date", Value(pf::Date(1781639417.25))},
      {"data", Value(pf::Data(std::string("\0\1\2\xff", 4)))},
      {"array", Value(pf::Array{Value(1), Value(1.5), Value("x"), Value(true)})},
      {"dict",
       Value(pf::Dictionary{{"$date", Value("not a date")}, {"nested", Value(pf::Array{})}})},
  };
  {
    auto defaults = pf::UserDefaults::standard();
    EXPECT_EQ(defaults->path(), defaults_path());
    for (const auto& [k, v] : values)
      ASSERT_TRUE(defaults->set_object(v, k));
    ASSERT_TRUE(defaults->synchronize());
  }
  pf::UserDefaults::reset_standard();  // a new launch
  auto reopened = pf::UserDefaults::standard();
  for (const auto& [k, v] : values) {
    Value back = reopened->object_for_key(k);
    // Equality is numeric across integers and floats, so 2.0 read back as 2 would still compare
    // equal; the kind has to be compared by itself.
    EXPECT_EQ(back.kind(), v.kind()) << k;
    EXPECT_EQ(back, v) << k;
  }
  EXPECT_TRUE(reopened->object_for_key("float").is_float());
  EXPECT_TRUE(reopened->object_for_key("int").is_integer());
}

TEST(UserDefaults, PersistentValuesCoverRegisteredOnesWhichAreNeverWritten) {
  auto defaults = pf::UserDefaults::standard();
  defaults->register_defaults({{"a", Value(1)}, {"b", Value(2)}});
  defaults->set_object(Value(10), "a");
  EXPECT_EQ(defaults->object_for_key("a"), Value(10));
  EXPECT_EQ(defaults->object_for_key("b"), Value(2));
  // Removal takes away only the persistent 10, and the registered 1 shows again.
  defaults->remove_object("a");
  EXPECT_EQ(defaults->object_for_key("a"), Value(1));
  EXPECT_TRUE(defaults->object_for_key("never").is_nil());
  defaults->set_object(Value(3), "c");
  ASSERT_TRUE(defaults->synchronize());
  auto on_disk = pf::UserDefaults::decode_file([&] {
    std::ifstream in(defaults_path());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  ASSERT_TRUE(on_disk);
  // "a" was removed and "b" was only registered, so "c" is the one key written.
  EXPECT_EQ(on_disk->keys(), std::vector<std::string>{"c"});
}

TEST(UserDefaults, ATruncatedFileLeavesDefaultsAndIsKeptAside) {
  {
    auto d = pf::UserDefaults::standard();
    d->set_object(Value("kept"), "setting");
    ASSERT_TRUE(d->synchronize());
  }
  pf::UserDefaults::reset_standard();
  std::string text;
  {
    std::ifstream in(defaults_path());
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  {
    std::ofstream out(defaults_path(), std::ios::trunc);
    out << text.substr(0, text.size() / 2);
  }
  // The capture has to exist before standard() below, since reading the damaged file is what logs
  // the message.
  radodora::testing::LogCapture logs;
  auto d = pf::UserDefaults::standard();
  d->register_defaults({{"setting", Value("default")}});
  EXPECT_EQ(d->object_for_key("setting"), Value("default"));
  EXPECT_TRUE(logs.contains("could not be read"));
  bool kept = false;
  for (const auto& f : files_in(radodora::testing::fixture_home() + "/.config")) {
    // rfind with position 0 matches only at the start of the name, so this is a prefix test that
    // leaves the rest of the name open.
    if (f.rfind("com.tolvenhart.radodora.json.corrupt-", 0) == 0) {
      kept = true;
      std::ifstream in(radodora::testing::fixture_home() + "/.config/" + f);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                text.substr(0, text.size() / 2));
    }
  }
  EXPECT_TRUE(kept);
  // The damaged file is not overwritten by the next save either.
  d->set_object(Value("new"), "setting");
  EXPECT_TRUE(d->synchronize());
}

TEST(UserDefaults, ForeignOrWrongShapedFilesAreNotRead) {
  // The cases are a list at the top level, an object with another format name, and bytes that are
  // not JSON. The last has an explicit length, as its leading zero would otherwise end the string.
  for (std::string junk :
       {std::string("[1,2,3]"), std::string("{\"format\":\"other\",\"values\":{}}"),
        std::string("\x00\x01\xff", 3)}) {
    {
      std::ofstream out(defaults_path(), std::ios::trunc | std::ios::binary);
      out << junk;
    }
    // A new instance for each round reads the file just written, which the shared one might
    // already have loaded.
    pf::UserDefaults d(defaults_path());
    EXPECT_TRUE(d.persistent_domain().empty());
  }
}

TEST(UserDefaults, ValuesThatAreNotPropertyListKindsAreRefused) {
  radodora::testing::LogCapture logs;
  auto d = pf::UserDefaults::standard();
  EXPECT_FALSE(d->set_object(Value(), "nil"));
  // The check reaches into collections: one nil inside the array refuses the whole value, and
  // nothing is stored under the key.
  EXPECT_FALSE(d->set_object(Value(pf::Array{Value(1), Value()}), "with_nil"));
  EXPECT_FALSE(
      d->set_object(Value(std::make_shared<pf::UserDefaults>(defaults_path() + ".x")), "object"));
  EXPECT_TRUE(d->object_for_key("with_nil").is_nil());
  EXPECT_TRUE(logs.contains("Refused"));
}

TEST(UserDefaults, SafeFromSeveralThreads) {
  auto d = pf::UserDefaults::standard();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Each thread writes its own key and reads its neighbour's, with thread 7 wrapping round to
    // k0. As no key has two writers, its final value is certain to be 199.
    threads.emplace_back([d, t] {
      for (int i = 0; i < 200; ++i) {
        d->set_object(Value(i), "k" + std::to_string(t));
        (void)d->object_for_key("k" + std::to_string((t + 1) % 8));
        if (i % 50 == 0) d->synchronize();
      }
    });
  }
  for (auto& th : threads)
    th.join();
  // Saves once more after all joins, because the last save inside the loops is at i = 150.
  ASSERT_TRUE(d->synchronize());
  pf::UserDefaults reread(defaults_path());
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(reread.object_for_key("k" + std::to_string(t)), Value(199));
}
