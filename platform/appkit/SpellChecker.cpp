/*
 * Finds the hunspell dictionary that fits a locale, keeps one checker built on it for the process,
 * and picks out of Markdown text the words that dictionary rejects. shared() gets a base path from
 * dictionary_for(), loads it and fills a slot; the slot, the tried flag and the search source are
 * read and written under shared_mutex(). misspelled_ranges() cuts the text into lines, then runs
 * without white space, then words, and asks is_correct() about each word left. That call encodes
 * the word for the dictionary and holds the checker's own mutex while hunspell looks it up.
 */
#include "platform/appkit/SpellChecker.h"

#include <hunspell.hxx>

#include <QChar>
#include <QStringEncoder>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {

namespace pf = platform::foundation;
namespace text = platform::foundation::text;
using Range = SpellChecker::Range;

struct Source {
  std::vector<std::string> folders{"/usr/share/hunspell", "/usr/share/myspell/dicts",
                                   "/usr/share/myspell"};
  std::optional<std::string> locale_name;  // none: the environment's
};

std::mutex& shared_mutex() {
  static std::mutex m;
  return m;
}

Source& source() {
  static Source s;
  return s;
}

std::shared_ptr<SpellChecker>& shared_slot() {
  static std::shared_ptr<SpellChecker> checker;
  return checker;
}

// True from the first attempt on, so a failed search is not repeated at each call; a null slot
// alone could not tell "not tried" from "nothing found".
bool& shared_tried() {
  static bool tried = false;
  return tried;
}

std::string environment_locale() {
  // The first variable that is set and not empty wins: with LC_ALL empty and LANG "de_DE.UTF-8"
  // the result is "de_DE.UTF-8".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

bool exists(const std::string& path) {
  std::error_code ec;
  // With the error code overload an unreadable path gives false instead of an exception.
  return std::filesystem::is_regular_file(path, ec);
}

// Hunspell needs both the affix rules and the word list, so one file without the other does not
// count.
bool has_dictionary(const std::string& base) {
  return exists(base + ".aff") && exists(base + ".dic");
}

// A code point of the text at `i` and its length in units.
char32_t code_point_at(std::u16string_view s, size_t i, size_t* units) {
  const char16_t c = s[i];
  // The pair D835 DC00 gives U+1D400 and two units. A surrogate without its partner falls through
  // as one unit, so a scan still moves on.
  if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1])) {
    *units = 2;
    return QChar::surrogateToUcs4(c, s[i + 1]);
  }
  *units = 1;
  return c;
}

bool is_apostrophe(char32_t c) {
  // Both forms take a single UTF-16 unit, which lets misspelled_ranges() test single units when it
  // trims them.
  return c == U'\'' || c == U'\u2019';
}

// Digits and underscores belong to a word here so that "foo_bar2" is taken whole and then passed
// over, instead of leaving "foo" and "bar" to be judged. Marks keep a letter and its combining
// accent together.
bool is_word_character(char32_t c) {
  return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_' || is_apostrophe(c);
}

bool is_fence_line(std::u16string_view line) {
  size_t i = 0;
  // At most three spaces may stand before a fence; with a fourth, `rest` begins with a space and
  // the line is ordinary text.
  while (i < 3 && i < line.size() && line[i] == u' ')
    ++i;
  const std::u16string_view rest = line.substr(i);
  return rest.starts_with(u"```") || rest.starts_with(u"~~~");
}

// A run without white space that is an address, a path or markup rather than words.
bool is_address_or_markup(std::u16string_view run) {
  for (std::u16string_view mark : {u"://", u"@", u"/", u"\\", u"]("})
    if (run.find(mark) != std::u16string_view::npos) return true;
  return run.starts_with(u"www.") || run.starts_with(u"<");
}

}  // namespace

SpellChecker::SpellChecker(std::unique_ptr<Hunspell> hunspell, std::string language)
    : hunspell_(std::move(hunspell)), language_(std::move(language)) {
  const std::string encoding = hunspell_->get_dict_encoding();
  // Decides whether encode() can skip the Qt encoder. Whether Qt knows any other encoding is
  // tested in shared(), after construction.
  utf8_ = encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8";
}

// Defined here because the header only declares Hunspell, and the unique_ptr needs the full type
// to delete it.
SpellChecker::~SpellChecker() = default;

// Tries the full name in all folders first, so an exact match in the last folder beats a mere
// language match in the first. The language pass then goes folder by folder, the bare language
// before its country variants.
std::optional<std::string> SpellChecker::dictionary_for(const std::string& locale_name,
                                                        const std::vector<std::string>& folders) {
  // "de_DE.UTF-8@euro" names the dictionary "de_DE", of the language "de".
  std::string name = locale_name.substr(0, locale_name.find_first_of(".@"));
  // These locales name no language. With the name cleared the language is empty too, and the
  // search goes straight to en_US.
  if (name == "C" || name == "POSIX") name.clear();
  const std::string language = name.substr(0, name.find('_'));
  std::vector<std::string> wanted;
  if (!name.empty()) wanted.push_back(name);
  for (const auto& want : wanted)
    for (const auto& folder : folders)
      if (has_dictionary(folder + "/" + want)) return folder + "/" + want;
  if (!language.empty()) {
    for (const auto& folder : folders) {
      if (has_dictionary(folder + "/" + language)) return folder + "/" + language;
      std::error_code ec;
      std::vector<std::string> found;
      // A folder that does not exist sets `ec` and yields an end iterator, so the loop body does
      // not run.
      for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with(language + "_") && file.ends_with(".dic")) {
          const std::string base = folder + "/" + file.substr(0, file.size() - 4);
          if (has_dictionary(base)) found.push_back(base);
        }
      }
      // Directory order is unspecified; sorting makes the choice stable. For "de_LU" with de_AT
      // and de_DE in the folder, de_AT is taken.
      std::sort(found.begin(), found.end());
      if (!found.empty()) return found.front();
    }
  }
  for (const auto& folder : folders)
    if (has_dictionary(folder + "/en_US")) return folder + "/en_US";
  return std::nullopt;
}

void SpellChecker::set_dictionary_source_for_testing(std::vector<std::string> folders,
                                                     std::string locale_name) {
  std::lock_guard lock(shared_mutex());
  source().folders = std::move(folders);
  source().locale_name = std::move(locale_name);
  // Callers that still hold the old checker keep it alive through their shared_ptr; just the slot
  // lets go of it.
  shared_slot().reset();
  shared_tried() = false;
}

std::shared_ptr<SpellChecker> SpellChecker::loaded() {
  std::lock_guard lock(shared_mutex());
  return shared_slot();
}

std::shared_ptr<SpellChecker> SpellChecker::shared() {
  std::lock_guard lock(shared_mutex());
  if (shared_tried()) return shared_slot();
  // Set before the attempt, so its outcome stands for later calls even when it is null.
  shared_tried() = true;
  const std::string locale = source().locale_name.value_or(environment_locale());
  const auto base = dictionary_for(locale, source().folders);
  if (!base) {
    pf::Logger("appkit", "Spelling")
        .info("No spelling dictionary is installed for " +
              (locale.empty() ? std::string("C") : locale));
    return nullptr;
  }
  auto hunspell = std::make_unique<Hunspell>((*base + ".aff").c_str(), (*base + ".dic").c_str());
  const std::string language = std::filesystem::path(*base).filename().string();
  // The constructor is private, which rules out make_shared.
  shared_slot().reset(new SpellChecker(std::move(hunspell), language));
  if (!shared_slot()->utf8_) {
    // Probed once here, so that encode() can build an encoder from the same name without testing
    // it.
    const QStringEncoder probe(shared_slot()->hunspell_->get_dict_encoding().c_str());
    if (!probe.isValid()) {
      pf::Logger("appkit", "Spelling")
          .error("The spelling dictionary " + *base + " uses an encoding that cannot be read: " +
                 shared_slot()->hunspell_->get_dict_encoding());
      // The tried flag stays set, so later calls return null without loading the files again.
      shared_slot().reset();
    }
  }
  return shared_slot();
}

std::string SpellChecker::encode(std::u16string_view word) const {
  if (utf8_) return text::utf8(word);
  // Built anew for each word, so that an error in one word cannot carry over to the next.
  QStringEncoder encoder(hunspell_->get_dict_encoding().c_str());
  const QByteArray bytes = encoder.encode(QStringView(reinterpret_cast<const QChar*>(word.data()),
                                                      static_cast<qsizetype>(word.size())));
  if (encoder.hasError()) return {};
  return bytes.toStdString();
}

bool SpellChecker::is_correct(std::u16string_view word) const {
  const std::string encoded = encode(word);
  // A word the dictionary's encoding cannot spell is not judged.
  if (encoded.empty()) return true;
  // Held for one word at a time, so threads that check long texts take turns instead of waiting
  // for a whole text.
  std::lock_guard lock(mutex_);
  return hunspell_->spell(encoded);
}

std::vector<Range> SpellChecker::misspelled_ranges(std::u16string_view s, Range range) const {
  std::vector<Range> out;
  const size_t n = s.size();
  const Range lines = text::line_range_for(s, range);
  // Whether the lines begin inside a fenced code block.
  bool fenced = false;
  // Whether a line is fenced depends on all the text above it: one fence line above means the
  // range starts inside a block, two mean it starts outside.
  for (size_t start = 0; start < static_cast<size_t>(lines.location);) {
    const size_t feed = s.find(u'\n', start);
    const size_t end = feed == std::u16string_view::npos ? n : feed + 1;
    if (is_fence_line(s.substr(start, end - start))) fenced = !fenced;
    start = end;
  }
  for (size_t start = static_cast<size_t>(lines.location);
       start < static_cast<size_t>(lines.end());) {
    const size_t feed = s.find(u'\n', start);
    const size_t end = std::min(feed == std::u16string_view::npos ? n : feed + 1,
                                static_cast<size_t>(lines.end()));
    const std::u16string_view line = s.substr(start, end - start);
    const size_t line_start = start;
    // Moved on before the `continue` statements below, which would otherwise repeat the same line
    // without end.
    start = end;
    if (is_fence_line(line)) {
      fenced = !fenced;
      continue;
    }
    if (fenced) continue;
    // Runs without white space, outside inline code.
    bool code = false;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'\n' ||
                                 line[i] == u'\r' || line[i] == u'\u00A0'))
        ++i;
      size_t run_end = i;
      while (run_end < line.size() && line[run_end] != u' ' && line[run_end] != u'\t' &&
             line[run_end] != u'\n' && line[run_end] != u'\r' && line[run_end] != u'\u00A0')
        ++run_end;
      const std::u16string_view run = line.substr(i, run_end - i);
      // A skipped run is still walked to its end, because backticks inside it switch the code
      // state for the runs after it.
      const bool skip_run = is_address_or_markup(run);
      size_t k = 0;
      while (k < run.size()) {
        if (run[k] == u'`') {
          while (k < run.size() && run[k] == u'`')
            ++k;
          // A row of backticks of any length switches the state once, and it holds across runs
          // until the line ends: in "`foo bar` baz" only "baz" is checked.
          code = !code;
          continue;
        }
        size_t units;
        if (code || skip_run || !is_word_character(code_point_at(run, k, &units))) {
          // The condition above can be decided before it sets `units`, so the step is read here
          // again.
          code_point_at(run, k, &units);
          k += units;
          continue;
        }
        size_t word_end = k;
        bool digits = false;
        while (word_end < run.size()) {
          const char32_t c = code_point_at(run, word_end, &units);
          if (!is_word_character(c)) break;
          digits = digits || QChar::isNumber(c) || c == U'_';
          word_end += units;
        }
        size_t word_start = k;
        // Continues after the untrimmed word, so the apostrophes cut off below are not scanned
        // twice.
        k = word_end;
        // Quote marks around a word go, those inside stay: for "'don't'" the bounds shrink from
        // 0..7 to 1..6, which is "don't".
        while (word_start < word_end && is_apostrophe(run[word_start]))
          ++word_start;
        while (word_end > word_start && is_apostrophe(run[word_end - 1]))
          --word_end;
        if (digits || word_end - word_start < 2) continue;
        const std::u16string_view word = run.substr(word_start, word_end - word_start);
        // Offsets are added back up to a place in the whole text: line at 10, run at 4 in it, word
        // at 1 in the run gives 15.
        if (!is_correct(word))
          out.push_back(Range{static_cast<int64_t>(line_start + i + word_start),
                              static_cast<int64_t>(word.size())});
      }
      i = run_end;
    }
  }
  return out;
}

}  // namespace platform::appkit
