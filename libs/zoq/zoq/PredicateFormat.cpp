// Predicate format texts. What is read: comparisons `key OP value` (either side may be the key;
// SELF is the object itself), with the operators ==, =, !=, <>, <, <=, =<, >, >=, =>, CONTAINS,
// BEGINSWITH, ENDSWITH, LIKE, MATCHES, IN and BETWEEN, each optionally followed by [c], [d] or
// [cd]; AND/&&, OR/||, NOT/!, parentheses, TRUEPREDICATE and FALSEPREDICATE. Values: quoted
// texts, numbers, nil/NULL, TRUE/YES/FALSE/NO, lists in braces, and %@ (the next argument).
// %K takes the next argument as a key. Keys become key paths of the predicate and are checked
// against the model when a request runs; values stay values, so nothing here reaches SQL text.
#include <cctype>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "libs/zoq/zoq/Query.h"

namespace ZOQ {

namespace {

using Op = ps::Predicate::Op;
using P = ps::Predicate;

// A type of its own, so that the variant can tell the key title from the text value "title".
struct KeyPath {
  std::string path;
};
// One side of a comparison: a key path or a constant value.
using Operand = std::variant<KeyPath, pf::Value>;

// A recursive-descent parser for one text, used once. `parse_or` calls `parse_and`, which calls
// `parse_not`, then `parse_primary` and `parse_comparison`; the deeper a level, the tighter its
// operators bind. All levels advance the same `pos_` and take arguments through the same
// `next_arg_`. A mismatch ends the whole parse through `fail`, so no partial predicate gets out.
class Parser {
 public:
  Parser(std::string_view text, const pf::Array& args) : text_(text), args_(args) {}

  P parse() {
    P result = parse_or();
    skip_space();
    // Both the text and the arguments must be used up: "a == 1 b" fails here, and so does one
    // argument more than the placeholders take.
    if (pos_ != text_.size()) fail();
    if (next_arg_ != args_.size()) fail();
    return result;
  }

 private:
  // Being [[noreturn]], it may end functions that must answer a value.
  [[noreturn]] void fail() const {
    throw std::invalid_argument("Unable to parse the format string \"" + std::string(text_) + "\"");
  }

  void skip_space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
      ++pos_;
  }

  // The dot keeps a key path such as "author.name" in one word. The cast matters because the
  // <cctype> functions are undefined for negative char values.
  static bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@';
  }

  // The next word (letters, digits, _, ., @) without consuming it.
  std::string peek_word() {
    skip_space();
    size_t end = pos_;
    while (end < text_.size() && word_char(text_[end]))
      ++end;
    return std::string(text_.substr(pos_, end - pos_));
  }

  static std::string upper(std::string s) {
    for (char& c : s)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  // Compares the whole word without regard to case, so "or" matches OR but "order" does not.
  // `keyword` must be given in capitals.
  bool eat_word(const char* keyword) {
    const std::string w = peek_word();
    if (w.empty() || upper(w) != keyword) return false;
    pos_ += w.size();
    return true;
  }

  // Matches a bare prefix with no word boundary, so callers must try longer symbols first. Leading
  // space stays consumed even when nothing matches.
  bool eat(std::string_view symbol) {
    skip_space();
    if (text_.substr(pos_, symbol.size()) != symbol) return false;
    pos_ += symbol.size();
    return true;
  }

  // AND is read one level down and so binds tighter: "a == 1 OR b == 2 AND c == 3" means a, or
  // both b and c. Repeated ORs nest to the left.
  P parse_or() {
    P left = parse_and();
    while (eat_word("OR") || eat("||"))
      left = P::any_of({left, parse_and()});
    return left;
  }

  P parse_and() {
    P left = parse_not();
    while (eat_word("AND") || eat("&&"))
      left = P::all_of({left, parse_not()});
    return left;
  }

  // NOT covers just the comparison or parenthesis after it: "NOT a == 1 AND b == 2" negates only
  // the first. Recursion allows "NOT NOT".
  P parse_not() {
    skip_space();
    if (eat_word("NOT")) return P::negation(parse_not());
    if (text_.substr(pos_, 1) == "!" && text_.substr(pos_, 2) != "!=") {
      ++pos_;
      return P::negation(parse_not());
    }
    return parse_primary();
  }

  P parse_primary() {
    // Parentheses group predicates, not values: "(1) == a" fails because a comparison is expected
    // inside.
    if (eat("(")) {
      P inner = parse_or();
      if (!eat(")")) fail();
      return inner;
    }
    if (eat_word("TRUEPREDICATE")) return P::constant(true);
    if (eat_word("FALSEPREDICATE")) return P::constant(false);
    return parse_comparison();
  }

  // %@ and %K draw from one sequence in text order: "%K == %@" takes the key first, then the
  // value. Running out of arguments fails.
  const pf::Value& take_arg() {
    if (next_arg_ >= args_.size()) fail();
    return args_[next_arg_++];
  }

  // Expects `pos_` on the opening quote and ends on the same kind, so "it's" needs no escape
  // within double quotes. After a backslash, n and t become line break and tab; another character
  // stands for itself. A missing closing quote fails.
  pf::Value parse_string() {
    const char quote = text_[pos_++];
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != quote) {
      char c = text_[pos_++];
      if (c == '\\') {
        if (pos_ >= text_.size()) fail();
        c = text_[pos_++];
        if (c == 'n') c = '\n';
        if (c == 't') c = '\t';
      }
      out.push_back(c);
    }
    if (pos_ >= text_.size()) fail();
    ++pos_;
    return pf::Value(std::move(out));
  }

  // A dot or exponent letter makes the value a double: 12 is an integer, 1.5 and 1e3 are doubles.
  // The caller has checked that a digit follows a sign.
  pf::Value parse_number() {
    size_t end = pos_;
    if (text_[end] == '-' || text_[end] == '+') ++end;
    bool fraction = false;
    while (end < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[end])) ||
                                  text_[end] == '.' || text_[end] == 'e' || text_[end] == 'E')) {
      if (!std::isdigit(static_cast<unsigned char>(text_[end]))) fraction = true;
      ++end;
    }
    const std::string number(text_.substr(pos_, end - pos_));
    pos_ = end;
    char* stop = nullptr;
    if (fraction) {
      const double d = std::strtod(number.c_str(), &stop);
      // Characters left unconverted mean a malformed number, such as "1.2.3".
      if (*stop) fail();
      return pf::Value(d);
    }
    const long long n = std::strtoll(number.c_str(), &stop, 10);
    if (*stop || number == "-" || number == "+") fail();
    return pf::Value(static_cast<int64_t>(n));
  }

  // The opening brace is already consumed. "{}" is an empty list, a trailing comma fails, and
  // items must be values, so an unquoted key is refused.
  pf::Value parse_list() {
    pf::Array out;
    if (eat("}")) return pf::Value(std::move(out));
    for (;;) {
      Operand item = parse_operand();
      if (!std::holds_alternative<pf::Value>(item)) fail();
      out.push_back(std::get<pf::Value>(item));
      if (eat("}")) return pf::Value(std::move(out));
      if (!eat(",")) fail();
    }
  }

  Operand parse_operand() {
    skip_space();
    if (pos_ >= text_.size()) fail();
    const char c = text_[pos_];
    if (c == '%') {
      if (text_.substr(pos_, 2) == "%@") {
        pos_ += 2;
        return take_arg();
      }
      if (text_.substr(pos_, 2) == "%K") {
        pos_ += 2;
        const pf::Value& key = take_arg();
        const auto text = key.text();
        // An argument without a text cannot name a key.
        if (!text) fail();
        return KeyPath{*text};
      }
      fail();
    }
    if (c == '"' || c == '\'') return parse_string();
    if (c == '{') {
      ++pos_;
      return parse_list();
    }
    // Must come before the word branch, because digits are word characters too.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
         std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))))
      return parse_number();
    const std::string word = peek_word();
    if (word.empty()) fail();
    pos_ += word.size();
    const std::string up = upper(word);
    if (up == "NIL" || up == "NULL") return pf::Value();
    if (up == "TRUE" || up == "YES") return pf::Value(true);
    if (up == "FALSE" || up == "NO") return pf::Value(false);
    if (up == "SELF") return KeyPath{"self"};
    // These words cannot stand as bare keys, in capitals or not; a key named "in" has to come
    // through %K.
    static const char* const kReserved[] = {"AND",     "OR",      "NOT",        "ANY",      "ALL",
                                            "SOME",    "NONE",    "IN",         "CONTAINS", "LIKE",
                                            "MATCHES", "BETWEEN", "BEGINSWITH", "ENDSWITH"};
    for (const char* r : kReserved)
      if (up == r) fail();
    if (!(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) fail();
    return KeyPath{word};
  }

  struct Operator {
    Op op;
  };

  Operator parse_operator() {
    skip_space();
    // The order matters because `eat` matches prefixes: with "<" before "<=", the text "a <= 1"
    // would leave "= 1" to be read as the operand.
    static const std::pair<const char*, Op> kSymbols[] = {
        {"==", Op::Equal},        {"!=", Op::NotEqual},  {"<>", Op::NotEqual},
        {"<=", Op::LessEqual},    {"=<", Op::LessEqual}, {">=", Op::GreaterEqual},
        {"=>", Op::GreaterEqual}, {"<", Op::Less},       {">", Op::Greater},
        {"=", Op::Equal}};
    for (const auto& [text, op] : kSymbols)
      if (eat(text)) return {op};
    static const std::pair<const char*, Op> kWords[] = {
        {"CONTAINS", Op::Contains}, {"BEGINSWITH", Op::BeginsWith}, {"ENDSWITH", Op::EndsWith},
        {"LIKE", Op::Like},         {"MATCHES", Op::Matches},       {"IN", Op::In},
        {"BETWEEN", Op::Between}};
    for (const auto& [text, op] : kWords)
      if (eat_word(text)) return {op};
    fail();
  }

  int parse_flags() {
    // The bracket must touch the operator, as in CONTAINS[cd]; after a space it would be read as
    // the operand and fail. Empty brackets mean no flags.
    if (text_.substr(pos_, 1) != "[") return 0;
    const size_t close = text_.find(']', pos_);
    if (close == std::string_view::npos) fail();
    int flags = 0;
    for (char c : text_.substr(pos_ + 1, close - pos_ - 1)) {
      if (c == 'c')
        flags |= P::kCaseInsensitive;
      else if (c == 'd')
        flags |= P::kDiacriticInsensitive;
      else
        fail();
    }
    pos_ = close + 1;
    return flags;
  }

  // The parts are read strictly from left to right, which also gives %@ and %K their arguments in
  // the right order.
  P parse_comparison() {
    Operand left = parse_operand();
    Operator op = parse_operator();
    const int flags = parse_flags();
    Operand right = parse_operand();
    const auto* lkey = std::get_if<KeyPath>(&left);
    const auto* rkey = std::get_if<KeyPath>(&right);
    if (lkey && !rkey) return P::comparison(lkey->path, op.op, std::get<pf::Value>(right), flags);
    if (!lkey && rkey) {
      // A value on the left: turn the comparison round.
      const pf::Value& value = std::get<pf::Value>(left);
      // Mirrors the operator so that the key comes first: "5 < rating" becomes rating > 5, while
      // equality and inequality stay as they are.
      switch (op.op) {
        case Op::Equal:
        case Op::NotEqual:
          return P::comparison(rkey->path, op.op, value, flags);
        case Op::Less:
          return P::comparison(rkey->path, Op::Greater, value, flags);
        case Op::LessEqual:
          return P::comparison(rkey->path, Op::GreaterEqual, value, flags);
        case Op::Greater:
          return P::comparison(rkey->path, Op::Less, value, flags);
        case Op::GreaterEqual:
          return P::comparison(rkey->path, Op::LessEqual, value, flags);
        case Op::Contains:  // {a, b} CONTAINS key: the key is one of them
          if (!value.is_array()) fail();
          return P::comparison(rkey->path, Op::In, value, flags);
        case Op::In:  // value IN key: the key (a text or a to-many relationship) contains it
          return P::comparison(rkey->path, Op::Contains, value, flags);
        // BEGINSWITH, ENDSWITH, LIKE, MATCHES and BETWEEN have no mirrored operator and need the
        // key on the left.
        default:
          fail();
      }
    }
    fail();  // two keys, or two values
  }

  std::string_view text_;
  // A reference like the view above it: the caller's text and array must outlive the parser.
  const pf::Array& args_;
  // Never passes the end of the text, which keeps the `substr(pos_, ...)` calls from throwing.
  size_t pos_ = 0;
  size_t next_arg_ = 0;
};

}  // namespace

ps::Predicate predicate_with_format(std::string_view text, const pf::Array& arguments) {
  return Parser(text, arguments).parse();
}

}  // namespace ZOQ
