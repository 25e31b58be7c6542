#include "libs/roridurov/cocoa/repl/Kernel.h"

#include <mutex>
#include <stdexcept>
#include <string>

#include "libs/roridurov/cocoa/Description.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Layer.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

extern "C" void radodora_register_roridurov_ui();

namespace RoridUrov::Repl {

namespace {

struct Shortcut {
  std::string_view name;
  std::string_view alias;  // empty: none
};

// In the order of definition.
const Shortcut kShortcuts[] = {
    {"adjust", "a"},  {"collapse", "coll"}, {"tree", ""},     {"root", ""},    {"frame", "f"},
    {"left", "l"},    {"right", "r"},       {"up", "u"},      {"down", "d"},   {"origin", "o"},
    {"thinner", "n"}, {"wider", "w"},       {"shorter", "s"}, {"taller", "t"}, {"size", "z"},
    {"center", "c"},  {"shadow", "h"},      {"restore", ""},  {"blink", ""},
};

std::string_view full_name(std::string_view name) {
  for (const auto& s : kShortcuts)
    if (s.name == name || (!s.alias.empty() && s.alias == name)) return s.name;
  return {};
}

void expect(const pf::Args& args, size_t least, size_t most) {
  if (args.size() < least || args.size() > most) {
    std::string expected = std::to_string(least);
    if (most != least) expected += most == SIZE_MAX ? "+" : ".." + std::to_string(most);
    throw std::invalid_argument("wrong number of arguments (given " + std::to_string(args.size()) +
                                ", expected " + expected + ")");
  }
}

pf::Value arg(const pf::Args& args, size_t i, pf::Value fallback = {}) {
  return i < args.size() ? args[i] : fallback;
}

std::optional<std::string> selector_name(const pf::Value& v) {
  if (!v.truthy()) return std::nullopt;
  if (v.is_symbol()) return v.as_symbol().name;
  if (v.is_string()) return v.as_string();
  throw std::invalid_argument("tree: the selector " + inspect_text(v) + " is no name");
}

}  // namespace

bool is_shortcut(std::string_view name) {
  return !full_name(name).empty();
}

const std::vector<std::string_view>& shortcut_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& s : kShortcuts) {
      out.push_back(s.name);
      if (!s.alias.empty()) out.push_back(s.alias);
    }
    return out;
  }();
  return names;
}

namespace {
void define_shortcuts();
}  // namespace

pf::Value shortcut(std::string_view name, const pf::Args& a, const pf::Block& block) {
  const std::string_view op = full_name(name);
  const pf::Value one(int64_t(1));
  if (op == "adjust") return expect(a, 0, 1), adjust(arg(a, 0));
  if (op == "collapse") return expect(a, 1, 1), collapse(a[0]);
  if (op == "tree") {
    expect(a, 0, 2);
    TreeBlock tree_block;
    if (block) tree_block = [block](const pf::Value& item) { return block({item}); };
    return tree(arg(a, 0), selector_name(arg(a, 1)), tree_block);
  }
  if (op == "root") return expect(a, 0, 0), root();
  if (op == "frame") return expect(a, 0, 1), frame(arg(a, 0));
  if (op == "left") return expect(a, 0, 1), left(arg(a, 0, one));
  if (op == "right") return expect(a, 0, 1), right(arg(a, 0, one));
  if (op == "up") return expect(a, 0, 1), up(arg(a, 0, one));
  if (op == "down") return expect(a, 0, 1), down(arg(a, 0, one));
  if (op == "origin") return expect(a, 0, 2), origin(arg(a, 0), arg(a, 1));
  if (op == "thinner") return expect(a, 0, 1), thinner(arg(a, 0, one));
  if (op == "wider") return expect(a, 0, 1), wider(arg(a, 0, one));
  if (op == "shorter") return expect(a, 0, 1), shorter(arg(a, 0, one));
  if (op == "taller") return expect(a, 0, 1), taller(arg(a, 0, one));
  if (op == "size") return expect(a, 0, 2), size(arg(a, 0), arg(a, 1));
  if (op == "center") return center(a);
  if (op == "restore") return expect(a, 0, 0), restore();
  if (op == "blink") return expect(a, 0, 1), blink(arg(a, 0));
  // "shadow" is a name of the console, but the inspector has no such operation.
  throw pf::NoMethodError(op.empty() ? name : op, "RoridUrov::Repl");
}

void register_shortcuts() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The view layer's readers must be in place first: they are what the shortcuts step past
    // when arguments are given.
    radodora_register_roridurov_ui();
    define_shortcuts();
  });
}

namespace {
void define_shortcuts() {
  pf::ClassInfo& root = pf::ClassRegistry::object_class();
  for (const std::string_view name : shortcut_names()) {
    // A class that has the name already (in its own table or a superclass's below the root)
    // answers with its own; these are the last resort.
    if (root.instance_method(name)) continue;
    const std::string n(name);
    root.define_method(n, [n](pf::Object&, const pf::Args& args, const pf::Block& block) {
      return shortcut(n, args, block);
    });
  }
  // The view layer's own readers of these names take no arguments: they keep calls without any,
  // while the same name with arguments ("frame" with a rectangle sent to a view) is the shortcut,
  // acting on the item to adjust. Names that a class takes with arguments of its own (the layout
  // classes' words) are not listed and stay theirs whatever is given.
  namespace ak = platform::appkit;
  const std::pair<pf::ClassInfo*, const char*> readers[] = {
      {&ak::View::klass(), "frame"},   {&ak::Layer::klass(), "frame"},
      {&ak::Window::klass(), "frame"}, {&ak::Screen::klass(), "frame"},
      {&ak::Image::klass(), "size"},
  };
  for (const auto& [cls, name] : readers) {
    auto reader = cls->instance_method(name);
    if (!reader) continue;
    const std::string n(name);
    cls->define_method(
        n, [n, reader = *reader](pf::Object& self, const pf::Args& args, const pf::Block& block) {
          if (args.empty()) return reader(self, args, block);
          return shortcut(n, args, block);
        });
  }
}

}  // namespace

}  // namespace RoridUrov::Repl
