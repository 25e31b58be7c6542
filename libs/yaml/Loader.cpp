// Loading and dumping YAML through libyaml's event API; the values and the typing of plain
// scalars are our own.
#include <yaml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "libs/yaml/ScalarScanner.h"
#include "libs/yaml/Yaml.h"
#include "platform/foundation/Log.h"

namespace YAML {

namespace {

const pf::Logger& logger() {
  static const pf::Logger l("yaml", "YAML");
  return l;
}

// Dictionary keys are text; a key that loads as another kind is kept under its text form.
std::string key_text(const pf::Value& key) {
  // Different kinds can share one text: 1, 0x1 and "1" all give "1", so in one mapping they are a
  // single key. A plain yes is typed as a boolean first and is kept as "true". Floats and
  // collections take the text of inspect.
  switch (key.kind()) {
    case pf::Value::Kind::String:
      return key.as_string();
    case pf::Value::Kind::Symbol:
      return key.as_symbol().name;
    case pf::Value::Kind::Nil:
      return "~";
    case pf::Value::Kind::Boolean:
      return key.as_bool() ? "true" : "false";
    case pf::Value::Kind::Integer:
      return std::to_string(key.as_integer());
    case pf::Value::Kind::Date:
      return key.as_date().iso8601();
    default:
      return key.inspect();
  }
}

struct Frame {
  bool is_map = false;
  pf::Array array;
  pf::Dictionary map;
  // Set between a mapping's key and its value. It is an optional rather than a plain string
  // because an empty text is a possible key.
  std::optional<std::string> pending_key;
  std::string anchor;
  uint64_t values_at_start = 0;
};

// Turns the flat run of parser events into nested values. Start events push a Frame; end events
// pop it and hand the finished collection to place, which adds it to the parent now on top of the
// stack or, with no parent, to documents_.
class Builder {
 public:
  explicit Builder(const LoadLimits& limits) : limits_(limits) {}

  // False when the load must stop (a limit was reached or an alias is unknown).
  bool handle(const yaml_event_t& e) {
    switch (e.type) {
      case YAML_MAPPING_START_EVENT:
      case YAML_SEQUENCE_START_EVENT: {
        // Tested before the push, so max_depth collections may be open together: with 512, the
        // 513th is refused.
        if (stack_.size() >= limits_.max_depth) {
          return refuse("the text nests collections more than " +
                        std::to_string(limits_.max_depth) + " deep");
        }
        if (!count(1)) return false;
        Frame f;
        f.is_map = e.type == YAML_MAPPING_START_EVENT;
        const yaml_char_t* anchor =
            f.is_map ? e.data.mapping_start.anchor : e.data.sequence_start.anchor;
        if (anchor) f.anchor = reinterpret_cast<const char*>(anchor);
        // count has already added this collection, hence the 1 taken off. For a text holding only
        // &a [x, y] this stores 0, the count ends at 3, and the anchor weighs 3.
        f.values_at_start = values_ - 1;
        stack_.push_back(std::move(f));
        return true;
      }
      case YAML_MAPPING_END_EVENT:
      case YAML_SEQUENCE_END_EVENT: {
        if (stack_.empty()) return false;
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        pf::Value v = f.is_map ? pf::Value(std::move(f.map)) : pf::Value(std::move(f.array));
        // The anchor is recorded only once its collection is complete, so in &a [*a] the alias
        // finds nothing and stops the load. This must come before place, which takes v by move. A
        // later anchor of the same name replaces the earlier one.
        if (!f.anchor.empty()) anchors_[f.anchor] = {v, values_ - f.values_at_start};
        place(std::move(v));
        return true;
      }
      case YAML_SCALAR_EVENT: {
        if (!count(1)) return false;
        // The length is passed because a scalar may hold a NUL character. The view points into the
        // event, which load deletes as soon as handle returns.
        std::string_view text(reinterpret_cast<const char*>(e.data.scalar.value),
                              e.data.scalar.length);
        pf::Value v = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE
                          ? ScalarScanner::tokenize_from(text)
                          : pf::Value(text);
        if (e.data.scalar.anchor)
          anchors_[reinterpret_cast<const char*>(e.data.scalar.anchor)] = {v, 1};
        place(std::move(v));
        return true;
      }
      case YAML_ALIAS_EVENT: {
        auto it = anchors_.find(reinterpret_cast<const char*>(e.data.alias.anchor));
        if (it == anchors_.end()) return false;
        // Every alias counts as a copy of what it names, so a text of nested aliases (an "alias
        // bomb") reaches the limit after a few events instead of growing without bound.
        if (!count(it->second.weight)) return false;
        // The anchor keeps its own value for further aliases. The weight just counted also enters
        // the weight of a collection around the alias: after &a [x, x] with weight 3, &b [*a, *a]
        // weighs 1 + 3 + 3 = 7.
        place(it->second.value);
        return true;
      }
      default:
        return true;
    }
  }

  pf::Value result() {
    if (documents_.empty()) return pf::Value(pf::Array{});
    if (documents_.size() == 1) return std::move(documents_.front());
    return pf::Value(std::move(documents_));
  }

 private:
  struct Anchor {
    pf::Value value;
    uint64_t weight;
  };

  bool count(uint64_t n) {
    // Compares n with the room left instead of adding first, so a huge weight cannot wrap the sum.
    // With a limit of 10 and 8 values counted, n = 2 gives 10 and passes, while n = 3 sets 11 and
    // is refused.
    values_ = n > limits_.max_values - std::min(values_, limits_.max_values)
                  ? limits_.max_values + 1
                  : values_ + n;
    if (values_ > limits_.max_values)
      return refuse("the text expands to more than " + std::to_string(limits_.max_values) +
                    " values");
    return true;
  }

  bool refuse(const std::string& why) {
    logger().error("YAML.load: " + why + "; the load gives nil");
    return false;
  }

  void place(pf::Value v) {
    if (stack_.empty()) {
      documents_.push_back(std::move(v));
      return;
    }
    Frame& f = stack_.back();
    if (!f.is_map) {
      f.array.push_back(std::move(v));
    } else if (!f.pending_key) {
      f.pending_key = key_text(v);
    } else {
      // Moving from the key leaves the optional set, so the reset below is what makes the next
      // value a key again.
      f.map.set(std::move(*f.pending_key), std::move(v));
      f.pending_key.reset();
    }
  }

  const LoadLimits& limits_;
  std::vector<Frame> stack_;
  pf::Array documents_;
  std::map<std::string, Anchor> anchors_;
  uint64_t values_ = 0;
};

}  // namespace

pf::Value load(std::string_view text) {
  return load(text, LoadLimits{});
}

pf::Value load(std::string_view text, const LoadLimits& limits) {
  // libyaml keeps a pointer to the input and does not copy it, so this string must live until the
  // parser is deleted.
  std::string input(text);
  if (input.empty() || input.back() != '\n') input.push_back('\n');

  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return pf::Value();
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(input.data()),
                               input.size());
  yaml_parser_set_encoding(&parser, YAML_UTF8_ENCODING);
  Builder builder(limits);
  bool ok = true;
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      ok = false;
      break;
    }
    // Read before yaml_event_delete, which clears the event.
    const bool done = event.type == YAML_STREAM_END_EVENT;
    const bool handled = builder.handle(event);
    yaml_event_delete(&event);
    if (!handled) {
      ok = false;
      break;
    }
    if (done) break;
  }
  yaml_parser_delete(&parser);
  // After a failure the values built so far are dropped, so a caller gets the value of the whole
  // text or nil.
  return ok ? builder.result() : pf::Value();
}

// ---- Dumping ------------------------------------------------------------------------------------

namespace {

int write_to_string(void* data, unsigned char* buffer, size_t size) {
  static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
  return 1;
}

std::string number_text(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  // The shortest form that reads back as the same number.
  for (int precision = 1; precision <= 17; ++precision) {
    // Precision grows until the text reads back equal: 0.25 gives "0.2" with one digit, which is
    // another number, then "0.25" with two.
    char shorter[64];
    std::snprintf(shorter, sizeof shorter, "%.*g", precision, d);
    if (std::strtod(shorter, nullptr) == d) return shorter;
  }
  return buf;
}

class Emitter {
 public:
  Emitter() { ok_ = yaml_emitter_initialize(&emitter_) != 0; }
  ~Emitter() {
    if (ok_) yaml_emitter_delete(&emitter_);
  }

  // libyaml accepts events only in the order stream start, document start, one node, document end,
  // stream end. A step that fails ends the run with nothing, even if part of the text is already
  // in out_.
  std::optional<std::string> run(const pf::Value& value) {
    if (!ok_) return std::nullopt;
    yaml_emitter_set_output(&emitter_, write_to_string, &out_);
    yaml_event_t e;
    yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING);
    if (!emit(e)) return std::nullopt;
    yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1);
    if (!emit(e) || !node(value)) return std::nullopt;
    yaml_document_end_event_initialize(&e, 1);
    if (!emit(e)) return std::nullopt;
    yaml_stream_end_event_initialize(&e);
    if (!emit(e) || !yaml_emitter_flush(&emitter_)) return std::nullopt;
    return out_;
  }

 private:
  // The emitter takes over the event and frees it even when it fails, so the callers delete none.
  bool emit(yaml_event_t& e) { return yaml_emitter_emit(&emitter_, &e) != 0; }

  bool scalar(const std::string& text, yaml_scalar_style_t style) {
    yaml_event_t e;
    // The two 1s mark the tag as implied for plain and for quoted styles, so it is not written
    // out. libyaml rejects text that is not valid UTF-8, which makes the whole dump fail.
    if (!yaml_scalar_event_initialize(
            &e, nullptr, reinterpret_cast<yaml_char_t*>(const_cast<char*>(YAML_STR_TAG)),
            reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.data())),
            static_cast<int>(text.size()), 1, 1, style))
      return false;
    return emit(e);
  }

  bool node(const pf::Value& v) {
    yaml_event_t e;
    switch (v.kind()) {
      case pf::Value::Kind::Dictionary: {
        yaml_mapping_start_event_initialize(
            &e, nullptr, reinterpret_cast<yaml_char_t*>(const_cast<char*>(YAML_MAP_TAG)), 1,
            YAML_ANY_MAPPING_STYLE);
        if (!emit(e)) return false;
        // Keys go through node as strings, so a key such as "yes" is quoted; unquoted it would
        // load as "true".
        for (const auto& [key, value] : v.as_dictionary())
          if (!node(pf::Value(key)) || !node(value)) return false;
        yaml_mapping_end_event_initialize(&e);
        return emit(e);
      }
      case pf::Value::Kind::Array: {
        yaml_sequence_start_event_initialize(
            &e, nullptr, reinterpret_cast<yaml_char_t*>(const_cast<char*>(YAML_SEQ_TAG)), 1,
            YAML_ANY_SEQUENCE_STYLE);
        if (!emit(e)) return false;
        for (const auto& element : v.as_array())
          if (!node(element)) return false;
        yaml_sequence_end_event_initialize(&e);
        return emit(e);
      }
      case pf::Value::Kind::Symbol:
        return scalar(":" + v.as_symbol().name, YAML_ANY_SCALAR_STYLE);
      case pf::Value::Kind::String: {
        // A text that would load as something else is quoted, so that it loads back as text.
        const bool typed = ScalarScanner::typed_value(v.as_string()).has_value();
        // A text that a rule claims but cannot convert, such as "1.", counts as untyped. With the
        // open style libyaml still adds quotes where the syntax needs them, as for "a: b".
        return scalar(v.as_string(),
                      typed ? YAML_SINGLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE);
      }
      case pf::Value::Kind::Nil:
        // The plain style is forced because a quoted "~" loads as text.
        return scalar("~", YAML_PLAIN_SCALAR_STYLE);
      case pf::Value::Kind::Boolean:
        return scalar(v.as_bool() ? "1" : "0", YAML_ANY_SCALAR_STYLE);
      case pf::Value::Kind::Integer:
        return scalar(std::to_string(v.as_integer()), YAML_ANY_SCALAR_STYLE);
      case pf::Value::Kind::Float:
        return scalar(number_text(v.as_float()), YAML_ANY_SCALAR_STYLE);
      case pf::Value::Kind::Date:
        return scalar(v.as_date().iso8601(), YAML_ANY_SCALAR_STYLE);
      case pf::Value::Kind::Data:
        return scalar(v.as_data().base64(), YAML_ANY_SCALAR_STYLE);
      case pf::Value::Kind::Object:
        return scalar(v.inspect(), YAML_ANY_SCALAR_STYLE);
    }
    return false;
  }

  yaml_emitter_t emitter_;
  bool ok_ = false;
  std::string out_;
};

}  // namespace

std::string dump(const pf::Value& value) {
  Emitter emitter;
  return emitter.run(value).value_or("");
}

}  // namespace YAML
