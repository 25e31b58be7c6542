/*
 * Checks the path from objects to archive bytes and back, and what becomes of bytes that cannot be
 * read. A sample class writes and reads entries of different kinds through the coder operations,
 * and print settings serve as the real object, both in files and in the user defaults. Bad input
 * must read as nil or an empty pointer, never as an error that stops the launch. Decoding a sample
 * needs its class registered first, and the defaults tests drop the shared instance to imitate a
 * new launch.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <fstream>

#include "libs/roridurov/cocoa/NSCoder.h"
#include "libs/roridurov/cocoa/NSUserDefaults.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Value;
namespace C = RoridUrov::NSCoder;
namespace UD = RoridUrov::NSUserDefaults;

namespace {

// A small codable object that writes one entry of every kind through the coder operations.
class Sample : public pf::Coding {
 public:
  int64_t count = 0;
  double ratio = 0;
  double single = 0;
  bool flag = false;
  pf::Point at;
  pf::Rect frame;
  pf::Size extent;
  Value payload;
  Value boxed_point;  // the point entry read back as an object
  // Starts as true, so a decode that never reached its check cannot pass for one that found
  // nothing missing.
  bool has_missing = true;

  // This name goes into the archive and must equal the one registered with decode, or the reader
  // cannot find the class.
  std::string archive_class_name() const override { return "Sample"; }
  void encode_with_coder(pf::Coder& coder) const override {
    // Chained: each writer answers the coder.
    C::set_to_point(
        C::set_to_float(
            C::set_to_double(C::set_to_int(coder, Value::symbol("count"), count), "ratio", ratio),
            "single", single),
        "at", at);
    C::set_to_bool(coder, "flag", flag);
    C::set_to_rect(coder, "frame", frame);
    C::set_to_size(coder, "extent", extent);
    C::set(coder, "payload", payload);
    // A stored nil has to read back as nil, just like a key that was never written; decode checks
    // both.
    C::set(coder, "nothing", Value());
  }
  static std::shared_ptr<pf::Coding> decode(const pf::Coder& coder) {
    auto s = std::make_shared<Sample>();
    s->count = C::int_value(coder, "count");  // written under the symbol, read under the text
    s->ratio = C::double_value(coder, Value::symbol("ratio"));
    s->single = C::float_value(coder, "single");
    s->flag = C::bool_value(coder, "flag");
    s->at = C::point(coder, "at");
    s->frame = C::rect(coder, "frame");
    s->extent = C::size(coder, "extent");
    s->payload = C::get(coder, "payload");
    // The same entry that was read as a plain point above is read here through the general getter,
    // which answers a boxed value.
    s->boxed_point = C::get(coder, "at");
    // Stays false only if the absent key is reported absent, reads as 0 and as false, and the
    // stored nil comes back nil.
    s->has_missing = C::is_key(coder, "missing") || !C::get(coder, "nothing").is_nil() ||
                     C::int_value(coder, "missing") != 0 || C::bool_value(coder, "missing");
    return s;
  }
};

void register_sample() {
  // Called at the start of the tests that may decode a sample, so that they also work when run
  // alone.
  pf::ArchiveClasses::register_class("Sample", &Sample::decode);
}

// Builds a new object on each call, which is why the tests compare settings and not pointers.
std::shared_ptr<pf::PrintInfo> landscape_letter() {
  auto info = std::make_shared<pf::PrintInfo>();
  auto& s = info->settings();
  s.paper_name = "na-letter";
  s.paper_size = {612, 792};
  s.orientation = pf::PrintInfo::Orientation::Landscape;
  s.left_margin = s.right_margin = 20;
  s.top_margin = s.bottom_margin = 25;
  s.scaling_factor = 0.8;
  s.printer_name = "Office";
  s.job_settings.set("NSSavePath", Value("/tmp/out.pdf"));
  return info;
}

}  // namespace

TEST(KeyedArchive, EveryKindOfEntryReadsBackThroughTheCoderOperations) {
  register_sample();
  auto sample = std::make_shared<Sample>();
  sample->count = -7;
  sample->ratio = 0.1;
  sample->single = 0.1;
  sample->flag = true;
  sample->at = {1.5, -2};
  sample->frame = {{1, 2}, {3, 4}};
  sample->extent = {640, 480};
  // The payload nests lists, dates, bytes and another archivable object inside a dictionary. The
  // length 2 for the bytes is needed because the text begins with a zero byte, where a plain C
  // string would end.
  sample->payload = Value(pf::Dictionary{
      {"list", Value(pf::Array{Value(1), Value("two"), Value(), Value::symbol("three")})},
      {"when", Value(pf::Date(1.5))},
      {"bytes", Value(pf::Data(std::string("\0\1", 2)))},
      {"inner", Value(landscape_letter())}});

  const Value back = C::unarchive(Value(C::archive(Value(sample))));
  auto s = back.object_as<Sample>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->count, -7);
  EXPECT_EQ(s->ratio, 0.1);
  // 0.1 has no exact binary form, and its 32-bit rounding, widened to a double again, differs from
  // the 64-bit one. The ratio, written as a double, therefore keeps 0.1 exactly while this entry
  // does not.
  EXPECT_EQ(s->single, static_cast<double>(0.1f));  // rounded to 32 bits
  EXPECT_NE(s->single, 0.1);
  EXPECT_TRUE(s->flag);
  EXPECT_EQ(s->at, (pf::Point{1.5, -2}));
  EXPECT_EQ(s->frame, (pf::Rect{{1, 2}, {3, 4}}));
  EXPECT_EQ(s->extent, (pf::Size{640, 480}));
  ASSERT_TRUE(s->boxed_point.object_as<pf::BoxedValue>());
  EXPECT_EQ(s->boxed_point.object_as<pf::BoxedValue>()->point_value(), (pf::Point{1.5, -2}));
  EXPECT_FALSE(s->has_missing);
  const auto& payload = s->payload;
  EXPECT_EQ(payload["list"], sample->payload["list"]);
  EXPECT_EQ(payload["when"], Value(pf::Date(1.5)));
  EXPECT_EQ(payload["bytes"], sample->payload["bytes"]);
  auto inner = payload["inner"].object_as<pf::PrintInfo>();
  ASSERT_TRUE(inner);
  // The print information was nested two objects deep, so this shows that inner objects are
  // decoded by their own class.
  EXPECT_EQ(inner->settings(), landscape_letter()->settings());
}

TEST(KeyedArchive, ArchivesToAFileAndOnlyDataIsEverReadAsArchiveBytes) {
  const std::string path = radodora::testing::fixture_home() + "/print.archive";
  ASSERT_TRUE(C::archive_to_file(Value(landscape_letter()), path));
  auto from_file = C::unarchive(Value(path)).object_as<pf::PrintInfo>();
  ASSERT_TRUE(from_file);
  EXPECT_EQ(from_file->settings(), landscape_letter()->settings());
  // A text holding archive bytes is a path, not an archive.
  const std::string bytes = C::archive(Value(landscape_letter())).bytes();
  // Bytes and path are told apart by the type of the value: the same content as Data would be
  // decoded.
  EXPECT_TRUE(C::unarchive(Value(bytes)).is_nil());
  EXPECT_TRUE(C::unarchive(Value(path + ".missing")).is_nil());
  // A graph with something that cannot be archived is refused, and no file is left behind.
  auto object = std::make_shared<pf::UserDefaults>(path + ".json");
  // The same kind of failure has two faces: archive throws, while archive_to_file answers false.
  EXPECT_THROW(C::archive(Value(object)), std::invalid_argument);
  EXPECT_FALSE(C::archive_to_file(Value(pf::Array{Value(object)}), path + ".bad"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".bad")));
}

TEST(KeyedArchive, ArchiveBytesThatAreNotOursReadAsNil) {
  register_sample();
  const std::string good = C::archive(Value(landscape_letter())).bytes();
  // The cases go from no bytes at all, through a cut archive and wrong or absent header fields, to
  // a valid header around a bad root. The explicit length keeps the zero byte at the start of the
  // second case. The 200000 open brackets would exhaust the stack of a reader that recursed
  // without a limit.
  const std::string cases[] = {
      "",
      std::string("\x00\x01\x02\xff\xfe", 5),
      "bplist00\xd4\x01\x02\x03\x04",  // someone else's archive format
      good.substr(0, good.size() / 2),
      R"({"format":"radodora-keyed-archive","version":2,"root":null})",
      R"({"format":"radodora-keyed-archive","version":1})",
      R"({"format":"other","version":1,"root":null})",
      R"({"format":"radodora-keyed-archive","version":1,"root":{"object":{"class":"Nope","values":{}}}})",
      R"({"format":"radodora-keyed-archive","version":1,"root":{"weird":1}})",
      R"({"format":"radodora-keyed-archive","version":1,"root":{"data":"!!"}})",
      R"({"format":"radodora-keyed-archive","version":1,"root":{"object":{"class":"Sample","values":{"payload":{"int":"x"}}}}})",
      std::string(200000, '['),
  };
  radodora::testing::LogCapture logs;
  for (const auto& bytes : cases) {
    // Both ways of reading must refuse the bytes quietly; the start of the text is enough to name
    // the failing case.
    EXPECT_TRUE(C::unarchive(Value(pf::Data(bytes))).is_nil()) << bytes.substr(0, 60);
    EXPECT_FALSE(C::unarchive_object<pf::PrintInfo>(Value(pf::Data(bytes))));
  }
  EXPECT_TRUE(logs.contains("could not be read"));
  // A readable archive of something else is no print information either.
  EXPECT_FALSE(C::unarchive_object<pf::PrintInfo>(Value(C::archive(Value("text")))));
  EXPECT_EQ(C::unarchive(Value(C::archive(Value("text")))), Value("text"));
  // Stored settings that are not data at all.
  EXPECT_FALSE(C::unarchive_object<pf::PrintInfo>(Value("/etc/passwd")));
  EXPECT_FALSE(C::unarchive_object<pf::PrintInfo>(Value(12)));
}

TEST(PrintSettings, JunkUnderPrintSettingsGivesDefaultsAtTheNextLaunchAndKeepsEveryOtherSetting) {
  const pf::Dictionary others{
      {"editor_font_size", Value(14)},
      {"html_theme", Value("Dark")},
      {"recent_folders", Value(pf::Array{Value("/a"), Value("/b")})},
      {"privacy_asked", Value(true)},
  };
  // What one launch stores, and what the next reads back (the launch's own road).
  auto launch_reads_print_settings = [] {
    // Dropping the shared defaults forces the next access to load the stored file again, as a new
    // process would.
    pf::UserDefaults::reset_standard();
    auto stored = C::unarchive_object<pf::PrintInfo>(UD::get("print_settings"));
    // When nothing usable is stored, the shared print information stands in, so the caller gets an
    // object either way.
    return stored ? stored : pf::PrintInfo::shared();
  };
  for (const auto& [k, v] : others)
    ASSERT_TRUE(UD::set(k, v));
  ASSERT_TRUE(UD::set("print_settings", Value(C::archive(Value(landscape_letter())))));
  EXPECT_EQ(launch_reads_print_settings()->settings(), landscape_letter()->settings());

  // Broken in different ways: bytes of no format, an archive cut after 40 bytes, a sound archive
  // of a list, and two values that are not data.
  const Value junk[] = {
      Value(pf::Data(std::string("\xde\xad\xbe\xef\x00\x01junk", 10))),
      Value(pf::Data(C::archive(Value(landscape_letter())).bytes().substr(0, 40))),
      Value(C::archive(Value(pf::Array{Value(1), Value(2)}))),
      Value("a text where data belongs"),
      Value(3),
  };
  const pf::PrintInfo::Settings defaults = pf::PrintInfo().settings();
  for (const auto& bytes : junk) {
    ASSERT_TRUE(UD::set("print_settings", bytes));
    auto info = launch_reads_print_settings();
    EXPECT_EQ(info->settings(), defaults) << bytes.inspect();
    // Bad print settings must not cost the settings stored beside them.
    for (const auto& [k, v] : others)
      EXPECT_EQ(UD::get(k), v) << k;
  }

  // Damage written into the settings file by hand costs that one setting only.
  pf::UserDefaults::reset_standard();
  const std::string file = pf::UserDefaults::standard()->path();
  // Asking for the path created the shared instance again. It is dropped before the file is
  // edited, so that no loaded copy of the old values is left in use.
  pf::UserDefaults::reset_standard();
  std::string text;
  {
    std::ifstream in(file);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The edit goes through the parsed JSON, so the file stays well formed and the damage is
  // confined to one entry under "values".
  Value root = pf::Json::parse(text);
  auto& values = root.mutable_dictionary().find("values")->mutable_dictionary();
  ASSERT_TRUE(values.contains("print_settings"));
  // An entry with "$data" stands for bytes written as base64, and this text cannot be decoded as
  // such.
  values.set("print_settings", Value(pf::Dictionary{{"$data", Value("%%% not base64 %%%")}}));
  {
    std::ofstream out(file, std::ios::trunc);
    out << pf::Json::generate(root);
  }
  radodora::testing::LogCapture logs;
  EXPECT_EQ(launch_reads_print_settings()->settings(), defaults);
  for (const auto& [k, v] : others)
    EXPECT_EQ(UD::get(k), v) << k;
  // The log has to report the entry that was dropped and must not contain the other message.
  EXPECT_TRUE(logs.contains("left out"));
  EXPECT_FALSE(logs.contains("kept as"));
}

TEST(PrintSettings, OutOfRangeValuesInAReadableArchiveTakeTheirDefaults) {
  auto odd = std::make_shared<pf::PrintInfo>();
  auto& s = odd->settings();
  s.paper_size = {-5, 1e12};
  s.left_margin = 500;
  s.right_margin = 500;  // wider than the paper together
  s.scaling_factor = 0;
  // The casts put numbers into the enumerations that none of their names is expected to cover, as
  // a damaged archive might.
  s.orientation = static_cast<pf::PrintInfo::Orientation>(9);
  s.horizontal_pagination = static_cast<pf::PrintInfo::Pagination>(-1);
  auto back = C::unarchive_object<pf::PrintInfo>(Value(C::archive(Value(odd))));
  // The archive itself is sound, so an object must come back; its bad fields are replaced one by
  // one instead of the whole being refused.
  ASSERT_TRUE(back);
  const pf::PrintInfo::Settings defaults = pf::PrintInfo().settings();
  EXPECT_EQ(back->settings().paper_size, defaults.paper_size);
  EXPECT_EQ(back->settings().paper_name, defaults.paper_name);
  // Taken singly a margin of 500 might pass; it is the sum of 1000 that is too wide, so both
  // margins go back to their defaults.
  EXPECT_EQ(back->settings().left_margin, defaults.left_margin);
  EXPECT_EQ(back->settings().right_margin, defaults.right_margin);
  EXPECT_EQ(back->settings().scaling_factor, defaults.scaling_factor);
  EXPECT_EQ(back->settings().orientation, defaults.orientation);
  EXPECT_EQ(back->settings().horizontal_pagination, defaults.horizontal_pagination);
}
