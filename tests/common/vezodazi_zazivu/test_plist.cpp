// Property-list files: writing and reading lists and maps, the errors raised for wrong arguments
// and missing files, and what is refused without leaving a file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/vezodazi_zazivu/helpers/PList.h"
#include "platform/foundation/Object.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace plist_tests {

namespace {

std::string folder() {
  return radodora::testing::fixture_folder("plist");
}

std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TEST(PList, MapOfEveryKindRoundTrips) {
  const std::string path = folder() + "/all.plist";
  pf::Dictionary d;
  d.set("text", "Grüße <&>");
  d.set("integer", 42);
  d.set("real", 2.5);
  d.set("true", true);
  d.set("false", false);
  d.set("date", pf::Date(1234567890));
  d.set("data", pf::Data(std::string("\0\1\2", 3)));
  d.set("array", pf::Array{1, "x", pf::Array{2.0}});
  d.set("dictionary", pf::Dictionary{{"inner", "value"}});
  ASSERT_TRUE(PList::write(path, pf::Value(d)));
  EXPECT_EQ(PList::read(path), pf::Value(d));
  // A file URL names the same file.
  EXPECT_EQ(PList::read(pf::Url::file_url(path)), pf::Value(d));
  // An empty map is a valid property list too.
  ASSERT_TRUE(PList::write(path, pf::Value(pf::Dictionary{})));
  EXPECT_EQ(PList::read(path), pf::Value(pf::Dictionary{}));
}

TEST(PList, ArraysAreReadOnlyAsArrays) {
  const std::string path = folder() + "/list.plist";
  ASSERT_TRUE(PList::write(path, pf::Value(pf::Array{"a", 1})));
  EXPECT_TRUE(PList::read(path).is_nil());  // the default kind is the map
  EXPECT_EQ(PList::read(path, pf::Value::Kind::Array), pf::Value(pf::Array{"a", 1}));
}

TEST(PList, ErrorMessages) {
  const std::string path = folder() + "/x.plist";
  EXPECT_EQ(message_of([&] { PList::write(path, pf::Value("text")); }),
            "Expected object to be an instance of array or dictionary, was string");
  EXPECT_EQ(message_of([&] { PList::write(path, pf::Value()); }),
            "Expected object to be an instance of array or dictionary, was nil");
  ASSERT_TRUE(PList::write(path, pf::Value(pf::Dictionary{})));
  EXPECT_EQ(message_of([&] { PList::read(path, pf::Value::Kind::String); }),
            "Expected klass to be array or dictionary, was string");
  try {
    PList::read(folder() + "/missing.plist");
    FAIL();
  } catch (const PList::NoFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot find plist file: " + folder() + "/missing.plist");
  }
  // The missing file is told before the kind is looked at.
  EXPECT_THROW(PList::read(folder() + "/missing.plist", pf::Value::Kind::Integer),
               PList::NoFileError);
}

TEST(PList, ExistIsTrueForFoldersToo) {
  EXPECT_TRUE(PList::is_exist(folder()));
  EXPECT_FALSE(PList::is_exist(folder() + "/none"));
  EXPECT_FALSE(PList::is_exist(*pf::Url::from_string("https://example.org/a.plist")));
}

TEST(PList, RefusedValueLeavesNoFile) {
  class Thing : public pf::Object {};
  const std::string path = folder() + "/object.plist";
  EXPECT_FALSE(
      PList::write(path, pf::Value(pf::Dictionary{{"o", pf::Value(std::make_shared<Thing>())}})));
  EXPECT_FALSE(PList::is_exist(path));
  // An existing file stays as it was.
  ASSERT_TRUE(PList::write(path, pf::Value(pf::Dictionary{{"k", 1}})));
  EXPECT_FALSE(PList::write(path, pf::Value(pf::Array{pf::Value()})));
  EXPECT_EQ(PList::read(path), pf::Value(pf::Dictionary{{"k", 1}}));
  // No folder to write into.
  EXPECT_FALSE(PList::write(folder() + "/no/such/folder.plist", pf::Value(pf::Array{})));
}

TEST(PList, TruncatedAndOtherFilesReadNil) {
  const std::string path = folder() + "/bad.plist";
  ASSERT_TRUE(PList::write(path, pf::Value(pf::Dictionary{{"k", "v"}})));
  const std::string whole = radodora::testing::read_file(path);
  radodora::testing::write_file(path, whole.substr(0, whole.size() / 2));
  EXPECT_TRUE(PList::read(path).is_nil());
  radodora::testing::write_file(path, "not xml at all");
  EXPECT_TRUE(PList::read(path).is_nil());
  radodora::testing::write_file(path, std::string("bplist00\0\x01", 10));
  EXPECT_TRUE(PList::read(path).is_nil());
  EXPECT_TRUE(PList::read(folder()).is_nil());  // a folder holds no property list
}

}  // namespace

}  // namespace plist_tests
