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

// The per-folder filter a scan uses answers exactly what `is_allowed` answers for the entry's
// full path, with and without a source folder, hidden folders above and below the source, a
// folder beside the source that shares its name as a text prefix, and the root.
TEST(FileExtensions, FolderFilterAgreesWithIsAllowed) {
  const std::vector<std::optional<std::string>> sources = {
      std::nullopt, std::string("/Users/u/.config/notes"), std::string("/Users/u"),
      std::string("/"), std::string("/Users/u/.config/notes/")};
  const std::vector<std::string> folders = {"/",
                                            "/Users/u",
                                            "/Users/u/.config/notes",
                                            "/Users/u/.config/notes/sub",
                                            "/Users/u/.config/notes/.trash",
                                            "/Users/u/.config/notes/sub/.hidden/deeper",
                                            "/Users/u/.config/notes2",
                                            "/Users/u/.config/notes2/.x",
                                            "/Users/u/.config"};
  const std::vector<std::string> names = {"a.md",     ".a.md",        "notes~",       "a.md~",
                                          "Tool.app", "Symbols.DSYM", ".DS_Store",    "Projects",
                                          "notes",    "readme~",      "x.xcworkspace"};
  for (const auto& source : sources)
    for (const auto& folder : folders) {
      const FileExtensions::FolderFilter filter(folder, source);
      for (const auto& name : names) {
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        EXPECT_EQ(filter.allows(name), FileExtensions::is_allowed(path, source))
            << path << " in " << source.value_or("(no source)");
      }
    }
}

// Excluded patterns match whatever the letter case of the name's last character, and names that
// merely end in the same letter are not excluded.
TEST(FileExtensions, ExcludedPatternsIgnoreLetterCaseToTheLastCharacter) {
  const struct {
    const char* name;
    bool allowed;
  } cases[] = {
      {".ds_store", false},
      {".DS_STORE", false},
      {"a.b~", false},
      {"Tool.aPP", false},
      {"X.XCWORKSPACE", false},
      {"s.dsym", false},
      {"store", true},
      {"app", true},
      {"Sym", true},
      {"workspace", true},
      {"a~", true},
      {"\xc3\x89t\xc3\xa9.md", true},
      {"x.xcworkspac\xc3\x89", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileExtensions::is_allowed(std::string("/u/notes/") + c.name), c.allowed) << c.name;
}
