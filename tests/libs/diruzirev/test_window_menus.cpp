// Window layouts (default windows, adding into the content view, removing) and menu layouts
// (items, submenus, the item words and the standard application menus).
#include <gtest/gtest.h>

#include "libs/diruzirev/MenuLayout.h"
#include "libs/diruzirev/osx/WindowLayout.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Bundle.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace test_window_menus_tests {
namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptOf;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using V = pf::Value;
using WindowScript = ScriptOf<WindowLayout>;
using MenuScript = ScriptOf<MenuLayout>;
using MenuHelperScript = ScriptOf<NSMenuHelpers>;
using radodora::testing::LogCapture;

// Pointers to derived types convert to the base pointer here, so windows, views, menus and items
// can be compared with the values that layouts answer.
V obj(const std::shared_ptr<pf::Object>& o) {
  return V(o);
}

// A window class of the application's own, with its maker as the platform would call it.
class Panel : public ak::Window {
 public:
  // The class is defined on the first call and kept in a function-local static, so later calls
  // answer the same ClassInfo instead of defining the name again.
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      pf::ClassInfo& k = pf::ClassRegistry::define("Test::Panel", &ak::Window::klass());
      // Arguments arrive in selector order: a[0] is the content rectangle and a[1] the style mask.
      // Both are used to set the window up, while a[2] and a[3] are only recorded.
      k.define_singleton_method("initWithContentRect:styleMask:backing:defer:",
                                [](pf::ClassInfo&, const pf::Args& a, const pf::Block&) {
                                  auto p = std::make_shared<Panel>();
                                  // The result of rect_from is dereferenced unchecked, so the
                                  // maker relies on a[0] holding a rectangle.
                                  p->init_with_content_rect(
                                      *ak::rect_from(a[0]),
                                      static_cast<unsigned>(a[1].as_integer()));
                                  // Keeping the whole argument list lets the test check the
                                  // backing and defer values, which leave no other trace on the
                                  // panel.
                                  p->made_with = a;
                                  return V(std::static_pointer_cast<pf::Object>(p));
                                });
      return k;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  pf::Args made_with;
};

TEST(WindowLayouts, TheDefaultWindowAndARegisteredClass) {
  auto layout = WindowScript::make();
  // The root is given only an id, with no window or class, so the layout has to make the default
  // window itself.
  layout->script = [](WindowScript& l) { l.root(sym("main")); };
  auto window = as<ak::Window>(layout->window());
  ASSERT_TRUE(window);
  EXPECT_EQ(layout->window(), layout->view());
  EXPECT_EQ(layout->get(sym("main")), obj(window));
  EXPECT_EQ(window->style_mask(), 15u);
  EXPECT_EQ(window->content_view()->frame().size, (ak::Size{0, 0}));
  EXPECT_FALSE(window->is_visible());

  auto panels = WindowScript::make();
  // The target class is registered for this layout's class before window() is called, because the
  // script that makes the root has to find it by then.
  BaseLayout::targets(panels->object_class(), &Panel::klass());
  panels->script = [](WindowScript& l) { l.root(sym("panel")); };
  auto panel = as<Panel>(panels->window());
  ASSERT_TRUE(panel) << "an instance of the registered class";
  ASSERT_EQ(panel->made_with.size(), 4u);
  EXPECT_EQ(ak::rect_from(panel->made_with[0]), ak::Rect());
  EXPECT_EQ((pf::Args{panel->made_with[1], panel->made_with[2], panel->made_with[3]}),
            (pf::Args{V(15), V(2), V(false)}))
      << "an empty content rectangle, the standard mask, buffered, not deferred";
}

TEST(WindowLayouts, AddingIntoTheContentViewAndRemoving) {
  LogCapture log;
  auto layout = WindowScript::make();
  // These live outside the script because it captures them by reference and fills them in while
  // window() builds the layout. The checks below read them afterwards.
  V a, b, c, nested, refused;
  layout->script = [&](WindowScript& l) {
    a = l.add(ak::View::klass(), sym("a"));
    // The block runs with b as the parent, so nested becomes a subview of b and does not show up
    // in the content view's order.
    b = l.add(ak::View::klass(), sym("b"),
              [&] { nested = l.add(ak::View::klass(), sym("nested")); });
    // All three placement options are given at once. With a and b already present, c has to land
    // directly below b, which turns [a, b] into [a, c, b].
    c = l.add(ak::View::klass(), sym("c"),
              pf::Dictionary{{"behind", b}, {"in_front_of", a}, {"z_index", 1}});
    // With z_index as the only option the view is still created and returned, but it is not put
    // into any superview.
    refused = l.add(ak::View::klass(), sym("refused"), pf::Dictionary{{"z_index", 1}});
  };
  auto window = as<ak::Window>(layout->window());
  std::vector<V> order;
  for (const auto& v : window->content_view()->subviews())
    order.push_back(obj(v));
  EXPECT_EQ(order, (std::vector<V>{a, c, b})) << "behind wins over in_front_of and z_index";
  // One warning for two uses of z_index: the add of c, which also names a sibling, stays silent,
  // and only the add of refused logs.
  EXPECT_EQ(log.count("Warning! :z_index option not supported in OS X when adding a child view"),
            1u);
  EXPECT_EQ(as<ak::View>(refused)->superview(), nullptr);
  EXPECT_EQ(as<ak::View>(nested)->superview(), as<ak::View>(b).get());
  layout->remove(sym("nested"));
  EXPECT_EQ(as<ak::View>(nested)->superview(), nullptr)
      << "from a superview that is not the content view";
  layout->remove(sym("a"));
  // The content view held a, c and b. Taking out a leaves two, and the earlier removal of nested
  // did not change this count because nested sat inside b.
  EXPECT_EQ(window->content_view()->subviews().size(), 2u);
}

// ---- Menus ----

std::vector<std::string> titles(const ak::Menu& menu) {
  std::vector<std::string> out;
  for (const auto& i : menu.item_array())
    out.push_back(i->is_separator_item() ? "-" : i->title());
  return out;
}

TEST(MenuLayouts, AddAndItemCases) {
  auto layout = MenuScript::make();
  V file, quit, named, named_menu, existing_result, edit;
  std::vector<std::string> events;
  auto existing = ak::MenuItem::make("Existing");
  auto edit_menu = ak::Menu::make("Edit");
  // The handler tells by the target's type whether the id was attached to an item or to a menu.
  // For an add without a block it has to be the item.
  layout->style("tagged", [&](MenuScript& l) {
    events.push_back(as<ak::MenuItem>(l.target()) ? "style item" : "style menu");
  });
  layout->style("sub", [&](MenuScript&) { events.push_back("style sub"); });
  layout->script = [&](MenuScript& l) {
    l.root(V("Main"), sym("main"), [&] {
      // With a block, add makes an item plus a submenu of the same title and returns the submenu,
      // not the item. Without a block it returns the item, as for Quit below.
      file = l.add(V("File"), {}, [&] {
        EXPECT_EQ(l.target(), file.is_nil() ? l.target() : file);
        EXPECT_TRUE(as<ak::MenuItem>(l.menu_item()));
        EXPECT_EQ(as<ak::MenuItem>(l.menu_item())->title(), "File");
      });
      EXPECT_TRUE(l.menu_item().is_nil()) << "back after the block";
      // Here the options take the place of the id, so the item gets no name. The lookup of "Quit"
      // further down finds nil, which shows that a title does not serve as an id.
      quit = l.add(V("Quit"), V(pf::Dictionary{{"action", V("terminate:")}, {"key", V("q")}}));
      named = l.add(V("Named"), sym("tagged"), pf::Dictionary{{"key", V("n")}});
      named_menu = l.add(V("Sub"), sym("sub"), [&] { events.push_back("block"); });
      // A ready-made item is added as it stands and returned. Its block is not run, so "never"
      // must not appear among the events.
      existing_result = l.add(obj(existing), {}, [&] { events.push_back("never"); });
      // A ready-made menu is hung under a new item that takes the menu's title. Its block does
      // run, with that menu as the target, and add returns the menu itself.
      edit = l.add(obj(edit_menu), {}, [&] { EXPECT_EQ(l.target(), obj(edit_menu)); });
    });
  };
  auto main = as<ak::Menu>(layout->menu());
  ASSERT_TRUE(main);
  EXPECT_EQ(main->title(), "Main");
  EXPECT_EQ(layout->get(sym("main")), obj(main));
  EXPECT_EQ(titles(*main),
            (std::vector<std::string>{"File", "Quit", "Named", "Sub", "Existing", "Edit"}));
  auto file_item = main->item_at_index(0);
  EXPECT_EQ(obj(file_item->submenu()), file);
  EXPECT_EQ(as<ak::Menu>(file)->title(), "File");
  EXPECT_EQ(file_item->action(), "");
  EXPECT_EQ(file_item->key_equivalent(), "");
  auto quit_item = as<ak::MenuItem>(quit);
  ASSERT_TRUE(quit_item);
  EXPECT_EQ(quit_item->action(), "terminate:");
  EXPECT_EQ(quit_item->key_equivalent(), "q");
  EXPECT_TRUE(layout->get(sym("Quit")).is_nil());
  EXPECT_EQ(layout->get(sym("tagged")), named) << "an item named without a block";
  EXPECT_FALSE(as<ak::MenuItem>(named)->has_submenu());
  EXPECT_EQ(layout->get(sym("sub")), named_menu) << "the submenu carries the id";
  // "block" comes before "style sub": the style of a submenu is applied after its block has filled
  // it, so a style can rely on the contents being there.
  EXPECT_EQ(events, (std::vector<std::string>{"style item", "block", "style sub"}));
  EXPECT_EQ(existing_result, obj(existing));
  EXPECT_EQ(edit, obj(edit_menu));
  EXPECT_EQ(main->item_at_index(5)->submenu(), edit_menu);

  // Key and mask precedence.
  auto item = [&](pf::Dictionary options) {
    return as<ak::MenuItem>(layout->item(V("T"), options));
  };
  // The long name wins by being present, not by having a value: a nil keyEquivalent beats "q" and
  // gives an empty key.
  EXPECT_EQ(item({{"keyEquivalent", V()}, {"key", V("q")}})->key_equivalent(), "");
  EXPECT_EQ(item({{"key", V("q")}})->key_equivalent(), "q");
  // The same rule holds for the mask. The nil under the long name hides the 0 under the short one,
  // and nil then gives the default of 1 << 20, as for the bare item below.
  EXPECT_EQ(
      item({{"keyEquivalentModifierMask", V()}, {"mask", V(0)}})->key_equivalent_modifier_mask(),
      1u << 20);
  // Zero is a real mask and is kept. Treating it like a missing value would bring back the default
  // and make a key without modifiers impossible.
  EXPECT_EQ(item({{"mask", V(0)}})->key_equivalent_modifier_mask(), 0u);
  auto bare = item({});
  EXPECT_EQ(bare->action(), "");
  EXPECT_EQ(bare->key_equivalent(), "");
  EXPECT_EQ(bare->key_equivalent_modifier_mask(), 1u << 20);
}

// A menu class of the application's own.
class ContextMenu : public ak::Menu {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = [] () -> pf::ClassInfo& {
      pf::ClassInfo& k = pf::ClassRegistry::define("Test::ContextMenu", &ak::Menu::klass());
      // A menu class is made through a plain "new" without arguments, unlike the window class
      // above, which needs its four-part initializer.
      k.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
        return V(std::static_pointer_cast<pf::Object>(std::make_shared<ContextMenu>()));
      });
      return k;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};

TEST(MenuLayouts, DefaultRootsAndRegisteredClasses) {
  auto plain = MenuScript::make();
  // The root has an id but no title, so the menu made for it is titled with the empty string.
  plain->script = [](MenuScript& l) { l.root(sym("bar")); };
  auto root = as<ak::Menu>(plain->menu());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->title(), "");
  EXPECT_EQ(plain->get(sym("bar")), obj(root));
  EXPECT_EQ(plain->menu(), plain->view());

  auto own = MenuScript::make();
  BaseLayout::targets(own->object_class(), &ContextMenu::klass());
  // The script never calls root. The first add therefore needs a default root, and that one has to
  // come from the registered class.
  own->script = [](MenuScript& l) { l.add(V("Only")); };
  auto made = as<ContextMenu>(own->menu());
  ASSERT_TRUE(made) << "an instance of the registered class";
  EXPECT_EQ(titles(*made), (std::vector<std::string>{"Only"}));
}

TEST(MenuLayouts, ItemWordsInNestedBlocks) {
  auto layout = MenuHelperScript::make();
  V outer_menu, inner_menu;
  const pf::AttributedString fancy("Fancy");
  layout->script = [&](MenuHelperScript& l) {
    l.root(sym("main"), {}, [&] {
      outer_menu = l.add(V("Outer"), {}, [&] {
        // The word acts on the item whose block is running and on its submenu as well, so both are
        // checked for "Renamed" below. It answers the value it was given.
        EXPECT_EQ(l.send("title", {V("Renamed")}), V("Renamed"));
        // A nested add makes Inner the current item for the length of its block. Words sent there
        // must not touch Outer.
        inner_menu = l.add(V("Inner"), {}, [&] {
          EXPECT_EQ(l.send("tag", {V(7)}), V(7));
          EXPECT_EQ(l.send("state", {V(1)}), V(1));
          EXPECT_EQ(l.send("keyEquivalentModifierMask", {V(0)}), V(0));
          const V attributed(std::make_shared<pf::AttributedStringObject>(fancy));
          EXPECT_EQ(l.send("attributed_title", {attributed}), attributed);
        });
        // Sent after the inner block has ended, so it must reach Outer again. If the current item
        // were not put back, Inner would end with tag 3 instead of 7.
        l.send("tag", {V(3)});
        // The snake_case spelling reaches the same setting as the camelCase word used for Inner.
        // The value is 131072, and it is read back below as 1 << 17.
        l.send("key_equivalent_modifier_mask", {V(int64_t{1} << 17)});
      });
    });
  };
  auto main = as<ak::Menu>(layout->menu());
  auto outer = main->item_at_index(0);
  EXPECT_EQ(outer->title(), "Renamed");
  EXPECT_EQ(as<ak::Menu>(outer_menu)->title(), "Renamed");
  EXPECT_EQ(outer->tag(), 3);
  EXPECT_EQ(outer->key_equivalent_modifier_mask(), 1u << 17);
  auto inner = as<ak::Menu>(outer_menu)->item_at_index(0);
  EXPECT_EQ(inner->tag(), 7);
  EXPECT_EQ(inner->state(), 1);
  EXPECT_EQ(inner->key_equivalent_modifier_mask(), 0u);
  ASSERT_TRUE(inner->attributed_title());
  // Setting an attributed title also replaces the plain one, so "Inner" is gone from both the item
  // and its submenu.
  EXPECT_EQ(inner->title(), "Fancy") << "shown by its characters";
  EXPECT_EQ(as<ak::Menu>(inner_menu)->title(), "Fancy");
  EXPECT_EQ(main->title(), "") << "the words leave the root alone";

  // A layout of another class reaches the words on the helper, which has no item: the menu's
  // title changes, no item does.
  auto plain = MenuScript::make();
  V sub;
  plain->script = [&](MenuScript& l) {
    sub = l.add(V("Plain"), {}, [&] {
      l.send("title", {V("Retitled")});
      l.send("tag", {V(9)});
    });
  };
  auto plain_root = as<ak::Menu>(plain->menu());
  EXPECT_EQ(as<ak::Menu>(sub)->title(), "Retitled");
  EXPECT_EQ(plain_root->item_at_index(0)->title(), "Plain");
  EXPECT_EQ(plain_root->item_at_index(0)->tag(), 0);
}

// Swaps the bundle's name for the length of a scope. The saved copy is taken by the member
// initializer, before the constructor body changes anything, and the other entries of the
// dictionary are carried over.
struct BundleName {
  pf::Dictionary saved = pf::Bundle::main().info_dictionary();
  explicit BundleName(std::optional<std::string> name) {
    pf::Dictionary info = saved;
    // Erasing first makes nullopt mean that the key is absent, which is a different case from a
    // name that is an empty string.
    info.erase("CFBundleName");
    if (name) info.set("CFBundleName", V(*name));
    pf::Bundle::main().set_info_dictionary_for_testing(info);
  }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so a
  // changed name does not leak into later tests.
  ~BundleName() { pf::Bundle::main().set_info_dictionary_for_testing(saved); }
};

// Builds the options value {"exclude": [symbols]} in the form the standard menus read.
V excluding(std::initializer_list<const char*> words) {
  pf::Array list;
  for (const char* w : words)
    list.push_back(sym(w));
  return V(pf::Dictionary{{"exclude", V(list)}});
}

TEST(StandardMenus, RowsAndExclusions) {
  // Has to stay alive for the whole test, since the titles are made from the bundle's name when a
  // menu is requested.
  BundleName name("Radodora Markdown");
  auto helpers = std::make_shared<NSMenuHelpers>();
  NSMenuHelpers& h = *helpers;
  auto menu = [&](const char* which, const V& options) {
    return titles(*as<ak::Menu>(h.standard_menu(which, options)));
  };
  using T = std::vector<std::string>;
  const std::string app = "Radodora Markdown";
  EXPECT_EQ(menu("app_menu", V()), (T{"About " + app, "-", "Preferences", "-", "Services", "-",
                                      "Hide " + app, "Hide Others", "Show All", "Quit " + app}));
  // The separator after About goes with it. If it stayed, the first row would be "-".
  EXPECT_EQ(menu("app_menu", excluding({"about"}))[0], "Preferences");
  // "hide" covers two rows, Hide and Hide Others, so ten rows become eight. "show" below covers
  // only Show All and leaves nine.
  EXPECT_EQ(menu("app_menu", excluding({"hide"})), (T{"About " + app, "-", "Preferences", "-",
                                                      "Services", "-", "Show All", "Quit " + app}));
  EXPECT_EQ(menu("app_menu", excluding({"show"})).size(), 9u);
  auto all = as<ak::Menu>(h.standard_menu(
      "app_menu", excluding({"about", "prefs", "services", "hide", "show", "quit"})));
  // Excluding all six words leaves no stray separators either, yet the menu is still made and
  // titled.
  EXPECT_TRUE(all->item_array().empty());
  EXPECT_EQ(all->title(), app);
  EXPECT_EQ(menu("file_menu", V()), (T{"New", "Open\u2026", "-", "Close", "Save\u2026",
                                       "Revert to Saved", "-", "Page Setup\u2026", "Print\u2026"}));
  EXPECT_EQ(menu("file_menu", excluding({"new", "open"}))[0], "Close");
  // A separator belongs to the group before it. Dropping the last group leaves "-" at the end,
  // while dropping New and Open above takes their separator along.
  EXPECT_EQ(menu("file_menu", excluding({"page_setup", "print"})).back(), "-");
  EXPECT_EQ(menu("window_menu", excluding({"bring_all_to_front"})), (T{"Minimize", "Zoom", "-"}));
  EXPECT_EQ(menu("window_menu", excluding({"minimize", "zoom"})), (T{"Bring All To Front"}));
  // Zoom alone is excluded, so Minimize still keeps the group's separator. It disappears only when
  // both are excluded, as in the check above.
  EXPECT_EQ(menu("window_menu", V(pf::Dictionary{{"exclude", sym("zoom")}})),
            (T{"Minimize", "-", "Bring All To Front"}))
      << "one keyword is a list of one";
  EXPECT_EQ(menu("window_menu", excluding({"quit"})).size(), 4u) << "not a row of this menu";
  // The help menu's only row is not removed by this word.
  EXPECT_EQ(menu("help_menu", excluding({"help"})), (T{app + " Help"}));
  // Two option values both carry a title, and the first one decides.
  auto titled =
      as<ak::Menu>(h.standard_menu("file_menu", V(pf::Dictionary{{"title", V("Document")}}),
                                   V(pf::Dictionary{{"title", V("No")}})));
  EXPECT_EQ(titled->title(), "Document");
}

TEST(StandardMenus, ItemsKeysAndBundleNames) {
  auto helpers = std::make_shared<NSMenuHelpers>();
  NSMenuHelpers& h = *helpers;
  {
    // The inner scope ends this name before the second BundleName below takes its own saved copy.
    BundleName name("Radodora Markdown");
    auto about = as<ak::MenuItem>(h.standard_item("about_item"));
    EXPECT_EQ(about->title(), "About Radodora Markdown");
    EXPECT_EQ(about->action(), "orderFrontStandardAboutPanel:");
    EXPECT_EQ(as<ak::MenuItem>(h.standard_item("help_item"))->title(), "Radodora Markdown Help");
    auto save_as = as<ak::MenuItem>(h.standard_item("save_as_item"));
    EXPECT_EQ(save_as->title(), "Save as\xE2\x80\xA6");
    EXPECT_EQ(save_as->key_sequence(), "Ctrl+Shift+S");
    auto hide_others = as<ak::MenuItem>(h.standard_item("hide_others_item"));
    EXPECT_EQ(hide_others->key_sequence(), "Ctrl+Alt+H");
    EXPECT_EQ(as<ak::MenuItem>(h.standard_item("page_setup_item"))->key_sequence(), "Ctrl+Shift+P");
    EXPECT_EQ(as<ak::MenuItem>(h.standard_item("preferences_item"))->title(), "Preferences");
    // A mask given as nil does not fall back to the item's own Ctrl+Alt mask. It gives the general
    // default of 1 << 20.
    EXPECT_EQ(
        as<ak::MenuItem>(h.standard_item("hide_others_item", V(pf::Dictionary{{"mask", V()}})))
            ->key_equivalent_modifier_mask(),
        1u << 20);
    EXPECT_EQ(
        as<ak::MenuItem>(
            h.standard_item("hide_others_item",
                            V(pf::Dictionary{{"keyEquivalentModifierMask", V(int64_t{1} << 18)}})))
            ->key_equivalent_modifier_mask(),
        1u << 18);
    // Options replace single settings: the nil key clears "q", but the standard action stays.
    auto quit = as<ak::MenuItem>(h.standard_item("quit_item", V(pf::Dictionary{{"key", V()}})));
    EXPECT_EQ(quit->key_equivalent(), "");
    EXPECT_EQ(quit->action(), "terminate:");
    EXPECT_EQ(
        as<ak::MenuItem>(h.standard_item("preferences_item", V(pf::Dictionary{{"action", V()}})))
            ->action(),
        "");
    // A plain value instead of a dictionary replaces the title only, so the item keeps its key
    // "n".
    auto renamed = as<ak::MenuItem>(h.standard_item("new_item", V("New Note")));
    EXPECT_EQ(renamed->title(), "New Note");
    EXPECT_EQ(renamed->key_equivalent(), "n");
    auto services = as<ak::MenuItem>(h.standard_item("services_item"));
    EXPECT_EQ(services->action(), "");
    EXPECT_FALSE(services->has_submenu());
    // Each call has to build a new object, so that changing or placing one item leaves the next
    // one untouched.
    EXPECT_NE(h.standard_item("quit_item"), h.standard_item("quit_item")) << "two objects";
    EXPECT_NE(h.standard_menu("help_menu"), h.standard_menu("help_menu"));
    EXPECT_TRUE(as<ak::MenuItem>(NSMenuHelpers::separator_item())->is_separator_item());
  }
  // Without a name the fixed part of each title remains, including its space: "About " ends with
  // one and " Help" starts with one.
  BundleName none(std::nullopt);
  EXPECT_EQ(as<ak::MenuItem>(h.standard_item("about_item"))->title(), "About ");
  EXPECT_EQ(as<ak::MenuItem>(h.standard_item("hide_item"))->title(), "Hide ");
  EXPECT_EQ(as<ak::MenuItem>(h.standard_item("quit_item"))->title(), "Quit ");
  EXPECT_EQ(as<ak::MenuItem>(h.standard_item("help_item"))->title(), " Help");
  EXPECT_EQ(as<ak::Menu>(h.standard_menu("app_menu"))->title(), "");
}

TEST(StandardMenus, ByNameInsideAMenuLayout) {
  BundleName name("Radodora Markdown");
  auto layout = MenuScript::make();
  layout->script = [](MenuScript& l) {
    l.root(V("Main"), {}, [&] {
      // The standard menus and items are reached by name through send, and their results go
      // straight into add. A menu is hung under a new item with its title, while an item is added
      // directly.
      l.add(l.send("app_menu", {V(pf::Dictionary{{"exclude", sym("services")}})}));
      l.add(l.send("file_menu"));
      l.add(l.send("quit_item", {V("Leave")}));
    });
  };
  auto main = as<ak::Menu>(layout->menu());
  EXPECT_EQ(titles(*main), (std::vector<std::string>{"Radodora Markdown", "File", "Leave"}));
  // Ten rows less Services and the separator after it leaves eight.
  EXPECT_EQ(main->item_at_index(0)->submenu()->number_of_items(), 8);
}

}  // namespace
}  // namespace test_window_menus_tests
