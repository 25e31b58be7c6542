// The words a user reads. No text of the application's code and no shipped note names the Mac
// platform or its programs: the Linux desktop's words stand in their place ("On This Computer",
// "Show in File Manager", Ctrl and Alt). The code's texts are found as every string literal of
// the code (a superset of what is shown: whatever reaches an alert, a menu, a title or a label
// starts as one), read as the compiler reads them (escapes decoded, adjacent literals joined, raw
// literals, comments and character literals skipped); the shipped notes are every file under
// resources/ that is shown. A short list of allowed places stands beside the table, each with its
// reason, and an allowance that no longer matches anything fails too. The shipped notes also
// promise only what the application has: no note sends the user to a feature still to come, and
// mathematics is spoken of together with the setting that shows it and how to switch it on.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace {

namespace fs = std::filesystem;
namespace pf = platform::foundation;
namespace t = radodora::testing;

// ---- Mac words
// -----------------------------------------------------------------------------------

struct MacWord {
  const char* pattern;  // ECMAScript, matched against the decoded UTF-8 text
  const char* linux_words;
};

const MacWord kMacWords[] = {
    {R"(\bMac(?:OS|intosh|Book)?\b|\bmacOS\b|\bOS X\b)", "Linux, this computer"},
    {R"(\bFinder\b)", "the file manager"},
    {"\xE2\x8C\x98", "Ctrl (for the Command key's sign)"},
    {"\xE2\x8C\xA5", "Alt (for the Option key's sign)"},
    {"\xE2\x8C\x83", "Meta (for the Control key's sign)"},
    {R"(\bCmd\b|\bCommand[-+ ]?(?:key|[A-Z0-9.,]\b))", "Ctrl"},
    {R"(\bTouch ?Bar\b)", "nothing: no such bar on Linux"},
    {R"(\biCloud\b)", "nothing: no such service here"},
    {R"(\bDock\b)", "the panel, the task bar"},
};

// The Mac words a text holds.
std::vector<std::string> mac_words_in(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& word : kMacWords) {
    const std::regex re(word.pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
      found.push_back(it->str() + " (say: " + word.linux_words + ")");
  }
  return found;
}

// ---- String literals of C++ source
// ---------------------------------------------------------------

struct Literal {
  int line = 0;
  std::string text;  // decoded, as UTF-8
};

// The UTF-8 form of a universal character name's code point.
void append_utf8(std::string& out, unsigned long code) {
  const char32_t point = static_cast<char32_t>(code);
  out += QString::fromUcs4(&point, 1).toStdString();
}

bool is_hex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool is_word(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Reads the C++ source and answers its string literals in order; literals separated only by
// white space and comments are one, as the compiler joins them. Lines of `#include` are skipped
// (their quoted names are files).
std::vector<Literal> string_literals(const std::string& s) {
  std::vector<Literal> out;
  int line = 1;
  bool joinable = false;  // nothing but space and comments since the last literal
  bool line_start = true;
  size_t i = 0;
  const size_t n = s.size();
  auto newline = [&] {
    ++line;
    line_start = true;
  };
  while (i < n) {
    const char c = s[i];
    if (c == '\n') {
      newline();
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n')
        ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') ++line;
        ++i;
      }
      i += 2;
      continue;
    }
    if (c == '#' && line_start) {
      const size_t end = s.find('\n', i);
      const std::string directive = s.substr(i, end == std::string::npos ? n - i : end - i);
      if (std::regex_search(directive, std::regex(R"(^#\s*include\b)"))) {
        i = end == std::string::npos ? n : end;
        continue;
      }
    }
    line_start = false;
    // A literal: an encoding prefix (u8, u, U, L) and a raw mark (R) may come before its quote.
    size_t q = i;
    if (s.compare(q, 2, "u8") == 0)
      q += 2;
    else if (c == 'u' || c == 'U' || c == 'L')
      q += 1;
    const bool raw = q + 1 < n && s[q] == 'R' && s[q + 1] == '"';
    if (raw) ++q;
    const bool starts_literal = q < n && s[q] == '"' && (q == i || i == 0 || !is_word(s[i - 1]));
    if (starts_literal) {
      std::string text;
      const int at = line;
      size_t k = q;  // the opening quote
      if (raw) {
        const size_t open = s.find('(', k + 1);
        const std::string delimiter = ")" + s.substr(k + 1, open - k - 1) + "\"";
        const size_t close = s.find(delimiter, open + 1);
        text = s.substr(open + 1, close - open - 1);
        line += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        i = close + delimiter.size();
      } else {
        ++k;  // past the opening quote
        while (k < n && s[k] != '"') {
          if (s[k] != '\\') {
            text += s[k++];
            continue;
          }
          const char e = s[++k];
          ++k;
          switch (e) {
            case 'n':
              text += '\n';
              break;
            case 't':
              text += '\t';
              break;
            case 'r':
              text += '\r';
              break;
            case 'a':
              text += '\a';
              break;
            case 'b':
              text += '\b';
              break;
            case 'f':
              text += '\f';
              break;
            case 'v':
              text += '\v';
              break;
            case 'x': {
              unsigned long v = 0;
              while (k < n && is_hex(s[k])) {
                const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k++])));
                v = v * 16 + static_cast<unsigned long>(h <= '9' ? h - '0' : h - 'a' + 10);
              }
              text += static_cast<char>(v & 0xFF);
              break;
            }
            case 'u':
            case 'U': {
              const size_t digits = e == 'u' ? 4 : 8;
              append_utf8(text, std::stoul(s.substr(k, digits), nullptr, 16));
              k += digits;
              break;
            }
            default:
              if (e >= '0' && e <= '7') {
                unsigned long v = static_cast<unsigned long>(e - '0');
                for (int d = 0; d < 2 && k < n && s[k] >= '0' && s[k] <= '7'; ++d)
                  v = v * 8 + static_cast<unsigned long>(s[k++] - '0');
                text += static_cast<char>(v & 0xFF);
              } else {
                text += e;  // \\ \" \' \?
              }
          }
        }
        i = k + 1;
      }
      if (joinable && !out.empty())
        out.back().text += text;
      else
        out.push_back({at, text});
      joinable = true;
      continue;
    }
    if (c == '\'') {
      // A digit separator inside a number, else a character literal.
      size_t b = i;
      while (b > 0 && is_word(s[b - 1]))
        --b;
      const bool in_number = b < i && std::isdigit(static_cast<unsigned char>(s[b])) != 0;
      ++i;
      if (!in_number) {
        while (i < n && s[i] != '\'')
          i += s[i] == '\\' ? 2 : 1;
        ++i;
      }
      joinable = false;
      continue;
    }
    joinable = false;
    ++i;
  }
  return out;
}

TEST(Words, TheLiteralReaderReadsAsTheCompilerDoes) {
  struct Case {
    const char* label;
    const char* source;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"plain and escaped", R"(f("a\"b\\c\n");)", {"a\"b\\c\n"}},
      {"joined across lines and comments",
       "x = \"Show in \" // why\n /* more */ \"File\";",
       {"Show in File"}},
      {"hexadecimal bytes", R"(t("\xE2\x8C\x98S");)", {"\xE2\x8C\x98S"}},
      {"universal names", R"(t("\u2325x", U"\U0001F600");)", {"\xE2\x8C\xA5x", "\xF0\x9F\x98\x80"}},
      {"octal", R"(t("\101\0");)", {std::string("A\0", 2)}},
      {"raw", "t(R\"x(a \"q\" )\" b)x\", u8R\"(c)\");", {"a \"q\" )\" b", "c"}},
      {"comments hide quotes", "// \"not\"\n/* \"not\" */ t(\"yes\");", {"yes"}},
      {"character literals and separators",
       "c = '\"'; n = 1'000; t(\"s\"); d = L'\\''; t(\"e\");",
       {"s", "e"}},
      {"includes are files", "#include \"a/Mac.h\"\n  #  include <x>\nt(\"k\");", {"k"}},
      {"an operator between two is two", R"(t("a" + f("b"));)", {"a", "b"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    for (const auto& l : string_literals(c.source))
      texts.push_back(l.text);
    EXPECT_EQ(texts, c.texts) << c.label;
  }
  const auto lines = string_literals("a(\"1\");\n\n/*\n*/ b(\"2\");");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].line, 4);
}

TEST(Words, TheWordTableCatchesMacWordsAndLetLinuxWordsBe) {
  const char* mac[] = {"On My Mac",          "Show in Finder", "Press \xE2\x8C\x98S",
                       "\xE2\x8C\xA5-click", "the Touch Bar",  "Saved to iCloud",
                       "Keep in Dock",       "macOS only",     "Press Cmd+S",
                       "Command-S"};
  for (const char* text : mac)
    EXPECT_FALSE(mac_words_in(text).empty()) << text;
  const char* linux_texts[] = {"On This Computer",
                               "Show in File Manager",
                               "Press Ctrl+S",
                               "Alt+Left",
                               "com.tolvenhart.radodora.touchBarItem.code",
                               "NSTouchBarTextBoldTemplate",
                               "isFinderInfoModified",
                               "machine",
                               "Docker",
                               "The command ran"};
  for (const char* text : linux_texts)
    EXPECT_EQ(mac_words_in(text), std::vector<std::string>{}) << text;
}

// ---- The code's texts
// -----------------------------------------------------------------------------

// Where a Mac word may stand, and why. Keep this short: a text the user reads has no place here.
struct Allowance {
  const char* file;  // below the repository
  const char* text;  // the whole literal
  const char* why;
};

const Allowance kAllowed[] = {
    {"common/vezodazi_zazivu/models/DocumentPackage.h", "On My Mac",
     "the local source's stored name: stores keep it, and it is shown as \"On This Computer\""},
    {"libs/diruzirev/Layout.cpp",
     "Warning! :z_index option not supported in OS X when adding a child view",
     "the layout library's own warning, a log line for developers that no user sees"},
};

bool is_url(const std::string& text) {
  return std::regex_search(text, std::regex(R"(^(?:https?|mailto|file):)"));
}

// The folders of code whose texts can reach the user.
const char* const kCodeFolders[] = {"macos", "common", "platform", "libs"};

TEST(Words, NoTextOfTheCodeNamesTheMacOrItsPrograms) {
  const fs::path root = t::source_dir();
  std::set<std::pair<std::string, std::string>> allowances_used;
  size_t literals = 0;
  for (const char* folder : kCodeFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".in") continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      for (const auto& literal : string_literals(t::read_file(entry.path().string()))) {
        ++literals;
        const auto words = mac_words_in(literal.text);
        if (words.empty() || is_url(literal.text)) continue;
        const auto allowed = std::find_if(std::begin(kAllowed), std::end(kAllowed), [&](auto& a) {
          return file == a.file && literal.text == a.text;
        });
        if (allowed != std::end(kAllowed)) {
          allowances_used.insert({allowed->file, allowed->text});
          continue;
        }
        for (const auto& word : words)
          ADD_FAILURE() << file << ":" << literal.line << ": \"" << literal.text << "\" names "
                        << word;
      }
    }
  }
  EXPECT_GT(literals, 1000u) << "the code's folders were not found under " << root;
  for (const auto& a : kAllowed)
    EXPECT_TRUE(allowances_used.count({a.file, a.text}))
        << "allowed, but no longer there: " << a.file << ": \"" << a.text << "\" (" << a.why << ")";
}

// ---- The shipped files
// ----------------------------------------------------------------------------

// Every file under resources/ is either shown to the user (its words are checked) or not.
struct ResourceKind {
  const char* prefix;  // below resources/
  bool shown;
  const char* what;
};

const ResourceKind kResources[] = {
    {"documents/", true, "the start-up notes: Inbox, Spark File and the documentation"},
    {"localization/", true, "the interface's texts"},
    {"images/", false, "pictures and symbols"},
    {"themes_display/", false, "style sheets of pages"},
    {"themes_editor/", false, "colours of the editor"},
    {"theme_base/", false, "style sheets and pictures of pages"},
    {"radodora.momd/", false, "the index's model"},
    {"CMakeLists.txt", false, "the build's staging"},
    {"desktop/com.tolvenhart.radodora.desktop.in", true, "the desktop entry: menus show its name"},
    {"desktop/", false, "the icon, its renderer and the install rules"},
};

std::vector<fs::path> shown_resources() {
  const fs::path resources = fs::path(t::source_dir()) / "resources";
  std::vector<fs::path> shown;
  for (const auto& entry : fs::recursive_directory_iterator(resources)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), resources).generic_string();
    const auto kind = std::find_if(std::begin(kResources), std::end(kResources),
                                   [&](auto& k) { return relative.rfind(k.prefix, 0) == 0; });
    if (kind == std::end(kResources)) {
      ADD_FAILURE() << "resources/" << relative
                    << ": say in this test's table whether the file is shown to the user";
      continue;
    }
    if (kind->shown) shown.push_back(entry.path());
  }
  std::sort(shown.begin(), shown.end());
  return shown;
}

// The lines of a Markdown note that are prose: fenced and indented code blocks and the front
// matter are left out, and inline code spans are blanked.
std::vector<std::pair<int, std::string>> prose_lines(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  bool fenced = false;
  bool front = !lines.empty() && lines[0] == "---";
  bool previous_blank = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (front) {
      if (i > 0 && line == "---") front = false;
      continue;
    }
    if (line.rfind("```", 0) == 0 || line.rfind("~~~", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    const bool blank = line.find_first_not_of(" \t") == std::string::npos;
    const bool indented_code =
        previous_blank && (line.rfind("    ", 0) == 0 || line.rfind("\t", 0) == 0);
    if (!fenced && !blank && !(indented_code)) {
      out.emplace_back(static_cast<int>(i + 1),
                       std::regex_replace(line, std::regex("`[^`]*`"), "``"));
    }
    // An indented block goes on while its lines stay indented.
    previous_blank = blank || (indented_code && !fenced);
  }
  return out;
}

TEST(Words, NoShippedNoteNamesTheMacOrItsPrograms) {
  const auto files = shown_resources();
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    const std::string text = t::read_file(path.string());
    int line = 1;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = std::min(text.find('\n', start), text.size());
      for (const auto& word : mac_words_in(text.substr(start, end - start)))
        ADD_FAILURE() << path.filename().string() << ":" << line << " names " << word;
      ++line;
      start = end + 1;
    }
  }
}

// A quotation mark right before or after a soft line break stays a straight one in the rendered
// page (the typographer cannot tell which side it opens): quoted names stay inside their line.
TEST(Words, ShippedNotesKeepQuotationMarksOffLineBreaks) {
  for (const auto& path : shown_resources()) {
    if (path.extension() != ".md") continue;
    for (const auto& [line, text] : prose_lines(t::read_file(path.string()))) {
      const std::string trimmed = std::regex_replace(text, std::regex(R"(^\s+|\s+$)"), "");
      if (trimmed.empty()) continue;
      // A list marker or quote marker is not where the line's text begins.
      const std::string body =
          std::regex_replace(trimmed, std::regex(R"(^(?:[-*+>]|\d+\.)\s+)"), "");
      EXPECT_NE(body.front(), '"') << path.filename().string() << ":" << line << ": " << text;
      EXPECT_NE(body.back(), '"') << path.filename().string() << ":" << line << ": " << text;
    }
  }
}

// ---- What the shipped notes promise
// ---------------------------------------------------------------

namespace promises {

// The prose of every shipped note, by file name.
std::vector<std::pair<std::string, std::string>> note_prose() {
  std::vector<std::pair<std::string, std::string>> notes;
  for (const auto& path : shown_resources()) {
    if (path.extension() != ".md") continue;
    std::string prose;
    for (const auto& [line, text] : prose_lines(t::read_file(path.string())))
      prose += text + "\n";
    notes.emplace_back(path.filename().string(), prose);
  }
  return notes;
}

// What the application does not have yet, so no note may send the user to it. The entry goes when
// the feature comes.
struct Missing {
  const char* feature;
  const char* pattern;  // matched without regard to letter case, over a note's prose
};

const Missing kMissing[] = {
    {"a check for updates", R"(\bcheck(s|ing)? for (new versions|updates)\b)"},
    {"crash reports sent to the developer", R"(\bcrash reports? (are|is) sent\b)"},
};

}  // namespace promises

TEST(ShippedNotes, NoNoteSendsTheUserToWhatTheApplicationDoesNotHaveYet) {
  const auto notes = promises::note_prose();
  ASSERT_FALSE(notes.empty());
  for (const auto& [name, prose] : notes)
    for (const auto& missing : promises::kMissing)
      EXPECT_FALSE(std::regex_search(prose, std::regex(missing.pattern, std::regex::icase)))
          << name << " points to " << missing.feature;
}

// Mathematics between dollar signs is shown only while the "mathjax" setting is on, and it is off
// at first: a note that speaks of it says so, and where to switch it on: the preferences window's
// Markdown pane and its checkbox, by their titles (the preferences tests follow that instruction
// through the real window).
TEST(ShippedNotes, MathematicsIsPromisedOnlyWithHowToSwitchItOn) {
  Preferences::set_defaults(Preferences::PREFERENCE_OVERRIDES());
  ASSERT_FALSE(Preferences::is_mathjax()) << "off at first";
  size_t speaking = 0;
  for (const auto& path : shown_resources()) {
    if (path.extension() != ".md") continue;
    const std::string text = t::read_file(path.string());
    if (!std::regex_search(text, std::regex(R"(\bmathematics\b)", std::regex::icase))) continue;
    ++speaking;
    SCOPED_TRACE(path.filename().string());
    EXPECT_NE(text.find("\"Enable MathJax\" setting"), std::string::npos) << "names the setting";
    EXPECT_NE(text.find("off at first"), std::string::npos) << "says it is off at first";
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex(
            R"(Preferences \(Ctrl\+,\), open the Markdown pane and\s+tick "Enable MathJax")")))
        << "says where it is switched on";
  }
  EXPECT_GT(speaking, 0u) << "Markdown Basics speaks of mathematics";
}

}  // namespace
