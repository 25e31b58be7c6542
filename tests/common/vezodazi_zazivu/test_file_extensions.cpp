#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "platform/foundation/UserDefaults.h"

namespace pf = platform::foundation;

namespace {
void set_extended(bool on) {
  pf::UserDefaults::standard()->set_object(pf::Value(on), "extended_file_support");
}
}  // namespace

TEST(FileExtensions, SupportedExtensionsFollowTheSettingAtEveryCall) {
  for (const char* yes : {"md", ".md", "MD", ".Markdown", "txt", ".TEXT"})
    EXPECT_TRUE(FileExtensions::is_supported_extension(yes)) << yes;
  for (const char* no : {"mdown", "html", "", ".png", "rb", ".jpeg"})
    EXPECT_FALSE(FileExtensions::is_supported_extension(no)) << no;
  EXPECT_EQ(FileExtensions::supported_extensions(false),
            (std::vector<std::string>{"md", "markdown", "txt", "text"}));
  EXPECT_EQ(FileExtensions::supported_extensions(), FileExtensions::PRIMARY_FILE_EXTENTIONS());

  set_extended(true);
  EXPECT_TRUE(FileExtensions::is_supported_extension(".png"));
  EXPECT_TRUE(FileExtensions::is_supported_extension("rb"));
  EXPECT_FALSE(FileExtensions::is_supported_extension(".jpeg"));
  EXPECT_EQ(FileExtensions::supported_extensions(false),
            (std::vector<std::string>{"md", "markdown", "txt", "text", "rb", "swift", "m", "jpg",
                                      "png", "gif"}));
  set_extended(false);
  EXPECT_FALSE(FileExtensions::is_supported_extension(".png"));
}

TEST(FileExtensions, ExcludedNames) {
  for (const char* no : {"/u/notes/notes.md~", "/u/notes/Tool.APP", "/u/notes/Symbols.DSYM",
                         "/u/notes/Project.xcworkspace", "/u/notes/.DS_Store", "/u/notes/.git"})
    EXPECT_FALSE(FileExtensions::is_allowed(no)) << no;
  for (const char* yes :
       {"/u/notes/readme~", "/u/notes/picture.png", "/u/notes/Projects", "/u/.config/notes/a.md"})
    EXPECT_TRUE(FileExtensions::is_allowed(yes)) << yes;
}

// Hidden folders count only below the library source: a library kept inside a hidden folder
// still imports, and a note below a hidden folder inside the library does not.
TEST(FileExtensions, HiddenComponentsCountBelowTheSourceOnly) {
  const struct {
    const char* path;
    const char* source;
    bool allowed;
  } cases[] = {
      {"/Users/u/.config/notes/a.md", "/Users/u", false},
      {"/Users/u/.config/notes/a.md", "/Users/u/.config/notes", true},
      {"/Users/u/.config/notes/sub/a.md", "/Users/u/.config/notes", true},
      {"/Users/u/.config/notes/.trash/a.md", "/Users/u/.config/notes", false},
      {"/Users/u/.config/notes", "/Users/u/.config/notes", true},
      {"/Users/u/.config/notes2/.x/a.md", "/Users/u/.config/notes", true},
      {"/Users/u/.config/notes2/.a.md", "/Users/u/.config/notes", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileExtensions::is_allowed(c.path, std::string(c.source)), c.allowed)
        << c.path << " in " << c.source;
}
