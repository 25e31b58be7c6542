/*
 * Compares texts by equality, containment, prefix, suffix, wildcard or regular expression,
 * optionally ignoring case and diacritics. Most comparisons fold both sides to a common form and
 * then compare bytes; without options they use the given bytes directly. SQL reaches them through
 * apply, and the sort order through compare_nocase.
 */
#include "platform/store/TextMatch.h"

#include <QRegularExpression>
#include <QString>

namespace platform::store::text {

namespace {

QString to_q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Decomposing splits "É" into "E" and a combining mark; the mark is dropped, the rest recomposed
// and then case folded, so both options together give "e".
QString fold_q(const QString& in, int options) {
  QString s = in;
  if (options & kDiacriticInsensitive) {
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed)
      if (c.category() != QChar::Mark_NonSpacing) kept.append(c);
    s = kept.normalized(QString::NormalizationForm_C);
  }
  if (options & kCaseInsensitive) s = s.toCaseFolded();
  return s;
}

bool plain(int options) {
  return (options & (kCaseInsensitive | kDiacriticInsensitive)) == 0;
}

}  // namespace

std::string fold(std::string_view text, int options) {
  if (plain(options)) return std::string(text);
  return fold_q(to_q(text), options).toStdString();
}

// Without options this is byte equality: a precomposed "é" and an "e" with a combining accent
// differ.
bool equals(std::string_view a, std::string_view b, int options) {
  if (plain(options)) return a == b;
  return fold(a, options) == fold(b, options);
}

bool contains(std::string_view haystack, std::string_view needle, int options) {
  if (plain(options)) return haystack.find(needle) != std::string_view::npos;
  return fold(haystack, options).find(fold(needle, options)) != std::string::npos;
}

bool begins_with(std::string_view text, std::string_view prefix, int options) {
  // The substring is cut at the text's end, so a text shorter than the prefix simply compares
  // unequal.
  if (plain(options)) return text.substr(0, prefix.size()) == prefix;
  const std::string t = fold(text, options), p = fold(prefix, options);
  return t.compare(0, p.size(), p) == 0;
}

bool ends_with(std::string_view text, std::string_view suffix, int options) {
  // Folds once and calls itself with no options, which leads to the byte comparison below. The
  // size check there keeps the subtraction from wrapping below zero.
  if (!plain(options)) return ends_with(fold(text, options), fold(suffix, options), 0);
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool like(std::string_view text, std::string_view pattern, int options) {
  // Iterative wildcard match over code points, so "?" takes one character, not one byte.
  const QString t = fold_q(to_q(text), options), p = fold_q(to_q(pattern), options);
  const std::u32string ts = t.toStdU32String(), ps = p.toStdU32String();
  // `star` is the place of the latest "*" in the pattern and `mark` the text position where its
  // run ends so far.
  size_t ti = 0, pi = 0, star = std::u32string::npos, mark = 0;
  while (ti < ts.size()) {
    // A "*" in the pattern is always a wildcard, even where the text holds a "*" too.
    if (pi < ps.size() && (ps[pi] == U'?' || (ps[pi] != U'*' && ps[pi] == ts[ti]))) {
      ++ti;
      ++pi;
    } else if (pi < ps.size() && ps[pi] == U'*') {
      star = pi++;
      mark = ti;
    } else if (star != std::u32string::npos) {
      // On a mismatch the latest "*" takes one more character and matching resumes after it. For
      // "abcbd" and "a*bd" its run grows from nothing to "b" and then "bc", after which "bd"
      // matches. Earlier stars never need another try.
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  // Stars left over match an empty run, so "ab" matches "ab*".
  while (pi < ps.size() && ps[pi] == U'*')
    ++pi;
  return pi == ps.size();
}

bool matches(std::string_view text, std::string_view pattern, int options) {
  QRegularExpression::PatternOptions po = QRegularExpression::UseUnicodePropertiesOption;
  // Case is left to the expression engine, since folding the pattern would turn "\S" into "\s".
  // Marks are removed from the subject only; the pattern is compiled as written.
  if (options & kCaseInsensitive) po |= QRegularExpression::CaseInsensitiveOption;
  const QRegularExpression re(QRegularExpression::anchoredPattern(to_q(pattern)), po);
  if (!re.isValid()) return false;
  const QString subject =
      (options & kDiacriticInsensitive) ? fold_q(to_q(text), kDiacriticInsensitive) : to_q(text);
  return re.match(subject).hasMatch();
}

// Returns -1, 0 or 1, and 0 only for identical bytes: "a" against "A" ties when folded, then gives
// 1 by byte value.
int compare_nocase(std::string_view a, std::string_view b) {
  const std::string fa = fold(a, kCaseInsensitive), fb = fold(b, kCaseInsensitive);
  int c = fa.compare(fb);
  if (c == 0) c = std::string(a).compare(std::string(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool apply(Op op, std::string_view lhs, std::string_view rhs, int options) {
  switch (op) {
    case Op::Equals:
      return equals(lhs, rhs, options);
    case Op::Contains:
      return contains(lhs, rhs, options);
    case Op::BeginsWith:
      return begins_with(lhs, rhs, options);
    case Op::EndsWith:
      return ends_with(lhs, rhs, options);
    case Op::Like:
      return like(lhs, rhs, options);
    case Op::Matches:
      return matches(lhs, rhs, options);
  }
  return false;
}

}  // namespace platform::store::text
