// The toolbar and its controls: items by identifier from the delegate, insertion and removal that
// keep an item's control and state, the flexible space and the separator that follows a sidebar;
// the segmented control's per-segment enabling and held menus; pull-down menus that hide their
// first item; buttons that act on press; indented menu items; window titles with a subtitle; the
// sharing services (e-mail arguments, the clipboard, the delegates' order); touch-bar presses.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/SegmentedControl.h"
#include "platform/appkit/SharingServicePicker.h"
#include "platform/appkit/Toolbar.h"
#include "platform/appkit/TouchBar.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "tests/support/Clipboard.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;
namespace t = radodora::testing;

// Hands out one item per identifier, always the same object; counts the requests.
class ItemShop : public ToolbarDelegate {
 public:
  std::vector<std::string> defaults{"a", kToolbarFlexibleSpaceItemIdentifier, "b"};
  std::map<std::string, std::shared_ptr<ToolbarItem>> items;
  int requests = 0;

  std::shared_ptr<ToolbarItem> item(const std::string& id) {
    auto& slot = items[id];
    if (!slot) {
      slot = ToolbarItem::make(id);
      auto button = Button::make();
      button->set_title(id);
      slot->set_view(button);
      slot->set_label(id);
    }
    return slot;
  }
  std::shared_ptr<ToolbarItem> toolbar_item_for_identifier(Toolbar&, const std::string& id,
                                                           bool) override {
    ++requests;
    if (id == "unknown") return nullptr;
    return item(id);
  }
  std::vector<std::string> toolbar_default_item_identifiers(Toolbar&) override { return defaults; }
  std::vector<std::string> toolbar_allowed_item_identifiers(Toolbar&) override {
    auto ids = defaults;
    ids.push_back("c");
    return ids;
  }
};

// The labels shown under the items, in order.
std::vector<std::string> shown_labels(const Toolbar& toolbar) {
  std::vector<std::string> out;
  for (const QLabel* label : toolbar.tool_bar()->findChildren<QLabel*>("toolbar_item_label"))
    if (label->isVisibleTo(toolbar.tool_bar())) out.push_back(label->text().toStdString());
  return out;
}

TEST(Toolbars, TheCompactStyleMakesTheStripLowerWithSmallControlsAndNoLabels) {
  auto shop = std::make_shared<ItemShop>();
  auto toolbar = Toolbar::make("t");
  toolbar->set_delegate(shop);
  toolbar->set_display_mode(ToolbarDisplayMode::IconAndLabel);
  auto window = Window::make(Rect(0, 0, 500, 300));
  window->set_toolbar(toolbar);
  window->make_key_and_order_front();
  QApplication::processEvents();
  QWidget* a = shop->item("a")->view()->widget();
  const double labelled = window->strips_height();
  const int regular_control = a->height();
  const double regular_font = a->font().pointSizeF();
  EXPECT_EQ(shown_labels(*toolbar), (std::vector<std::string>{"a", "b"}));

  window->set_toolbar_style(kWindowToolbarStyleUnifiedCompact);
  QApplication::processEvents();
  EXPECT_TRUE(toolbar->is_compact());
  EXPECT_TRUE(shown_labels(*toolbar).empty()) << "no labels in any display mode";
  const double compact = window->strips_height();
  EXPECT_LT(compact, labelled);
  EXPECT_LE(a->height(), Toolbar::kCompactControlHeight);
  EXPECT_LT(a->height(), regular_control);
  EXPECT_LT(a->font().pointSizeF(), regular_font);
  EXPECT_EQ(window->content_view()->frame().size.height, window->content_size().height - compact);

  // Without labels the regular strip is still higher than the compact one.
  window->set_toolbar_style(kWindowToolbarStyleUnified);
  toolbar->set_display_mode(ToolbarDisplayMode::IconOnly);
  window->set_toolbar_style(kWindowToolbarStyleUnified);
  QApplication::processEvents();
  EXPECT_FALSE(toolbar->is_compact());
  EXPECT_TRUE(shown_labels(*toolbar).empty());
  EXPECT_GT(window->strips_height(), compact);
  EXPECT_LT(window->strips_height(), labelled);
  EXPECT_EQ(a->height(), regular_control);
  EXPECT_EQ(a->font().pointSizeF(), regular_font);

  // A control taken out of a compact toolbar is given back as it was.
  window->set_toolbar_style(kWindowToolbarStyleUnifiedCompact);
  ASSERT_EQ(a->maximumHeight(), Toolbar::kCompactControlHeight);
  toolbar->remove_item_at_index(0);
  EXPECT_EQ(a->maximumHeight(), QWIDGETSIZE_MAX);
  toolbar->insert_item_with_item_identifier("a", 0);
  EXPECT_EQ(a->maximumHeight(), Toolbar::kCompactControlHeight);
}

TEST(Toolbars, ItemsComeFromTheDelegateAndKeepTheirControlWhenTheyReturn) {
  auto shop = std::make_shared<ItemShop>();
  auto toolbar = Toolbar::make("t");
  toolbar->set_delegate(shop);
  toolbar->load_default_items();
  toolbar->load_default_items();  // once only
  EXPECT_EQ(toolbar->item_identifiers(),
            (std::vector<std::string>{"a", kToolbarFlexibleSpaceItemIdentifier, "b"}));
  // The toolbar's own spaces are never asked of the delegate.
  EXPECT_EQ(shop->requests, 2);
  EXPECT_EQ(toolbar->tool_bar()->actions().size(), 3);
  EXPECT_FALSE(toolbar->tool_bar()->isMovable());

  // Removed with its state, inserted again: the same item, control and state.
  auto b = shop->item("b");
  b->set_enabled(false);
  static_cast<Button*>(b->view().get())->set_title("changed");
  toolbar->remove_item_at_index(2);
  EXPECT_EQ(toolbar->item_identifiers(),
            (std::vector<std::string>{"a", kToolbarFlexibleSpaceItemIdentifier}));
  EXPECT_EQ(b->view()->widget()->parent(), nullptr);
  toolbar->insert_item_with_item_identifier("b", 1);
  EXPECT_EQ(toolbar->items()[1], b);
  EXPECT_FALSE(b->view()->widget()->isEnabled());
  EXPECT_EQ(static_cast<Button*>(b->view().get())->title(), "changed");
  // The widgets stand in the same order as the items.
  const auto actions = toolbar->tool_bar()->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_TRUE(toolbar->tool_bar()->widgetForAction(actions[1])->isAncestorOf(b->view()->widget()));

  // An identifier without an item, and indexes outside the list, change nothing.
  toolbar->insert_item_with_item_identifier("unknown", 0);
  toolbar->remove_item_at_index(7);
  toolbar->remove_item_at_index(-1);
  EXPECT_EQ(toolbar->items().size(), 3u);
  // An index past the end appends.
  toolbar->insert_item_with_item_identifier("c", 40);
  EXPECT_EQ(toolbar->item_identifiers().back(), "c");
  // The control outlives the toolbar that showed it.
  auto c_view = shop->item("c")->view();
  toolbar.reset();
  EXPECT_EQ(c_view->widget()->parent(), nullptr);
}

// A bar shown before it is in a window is not a window of its own (an empty one flashed up at
// launch); the window it is put in shows it.
TEST(Toolbars, ABarShownBeforeItsWindowIsNoWindowOfItsOwn) {
  auto shop = std::make_shared<ItemShop>();
  auto toolbar = Toolbar::make("t");
  toolbar->set_delegate(shop);
  toolbar->set_visible(true);
  EXPECT_TRUE(toolbar->is_visible());
  EXPECT_FALSE(toolbar->tool_bar()->isVisible());
  auto window = Window::make(Rect(0, 0, 600, 300));
  window->set_toolbar(toolbar);
  window->order_front();
  ASSERT_TRUE(t::run_until([&] { return window->is_visible(); }));
  EXPECT_TRUE(toolbar->tool_bar()->isVisible());
  EXPECT_EQ(toolbar->tool_bar()->window(), window->widget());
  window->close();
}

TEST(Toolbars, TheSeparatorKeepsTheItemsBeforeItAboveTheSidebar) {
  auto window = Window::make(Rect(0, 0, 800, 400));
  auto sidebar = View::make(Rect(0, 0, 240, 400));
  window->content_view()->add_subview(sidebar);
  auto shop = std::make_shared<ItemShop>();
  shop->defaults = {"a", kToolbarSidebarTrackingSeparatorItemIdentifier, "b"};
  auto toolbar = Toolbar::make("t");
  toolbar->set_delegate(shop);
  window->set_toolbar(toolbar);
  toolbar->set_tracked_sidebar(sidebar);
  window->order_front();
  ASSERT_TRUE(t::run_until([&] { return window->is_visible(); }));
  QApplication::processEvents();
  auto b_left = [&] {
    QWidget* b = shop->item("b")->view()->widget();
    return b->mapTo(window->widget(), QPoint(0, 0)).x();
  };
  // "b" starts near the sidebar's right edge, wherever the divider is.
  for (double width : {240.0, 330.0, 180.0}) {
    sidebar->set_frame(Rect(0, 0, width, 400));
    ASSERT_TRUE(t::run_until([&] { return std::abs(b_left() - width) <= 8; }))
        << "sidebar " << width << ", b at " << b_left();
  }
  // Without the sidebar the separator takes no room.
  sidebar->set_hidden(true);
  ASSERT_TRUE(t::run_until([&] { return toolbar->tracking_separator_width() == 0; }));
  // In full screen the toolbar hides like any strip.
  EXPECT_EQ(window->toolbar(), toolbar);
  window->close();
}

// A click on a toolbar button runs it and leaves the keyboard focus in the view that had it: the
// typed text and the menu bar's commands still go there (a button that took the focus left the
// library's commands disabled after the library's own toggle button).
TEST(Toolbars, AClickOnAControlLeavesTheFocusWhereItWas) {
  auto window = Window::make(Rect(0, 0, 600, 300));
  auto pane = View::make(Rect(0, 0, 600, 200));
  window->content_view()->add_subview(pane);
  auto* field = new QLineEdit(pane->widget());
  field->setGeometry(0, 0, 200, 24);
  auto shop = std::make_shared<ItemShop>();
  auto toolbar = Toolbar::make("t");
  toolbar->set_delegate(shop);
  window->set_toolbar(toolbar);
  auto* button = static_cast<Button*>(shop->item("a")->view().get());
  int clicks = 0;
  button->set_action([&] { ++clicks; });
  window->make_key_and_order_front();
  QApplication::setActiveWindow(window->widget());
  ASSERT_TRUE(t::run_until([&] { return QApplication::activeWindow() == window->widget(); }));
  field->setFocus();
  ASSERT_TRUE(t::run_until([&] { return QApplication::focusWidget() == field; }));
  QWidget* control = button->widget();
  QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
  QApplication::processEvents();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(QApplication::focusWidget(), field);
  // The keyboard still reaches the button.
  EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);
  window->close();
}

TEST(SegmentedControls, SegmentsAreEnabledAloneAndHeldSegmentsOpenTheirMenus) {
  auto control = SegmentedControl::make();
  control->set_segment_count(2);
  control->set_tracking_mode(SegmentedControl::Tracking::Momentary);
  control->set_width(24, 0);
  control->set_width(24, 1);
  std::vector<int64_t> clicked;
  control->set_action([&] { clicked.push_back(control->selected_segment()); });
  control->set_enabled(false, 0);
  control->perform_click_on_segment(0);
  control->perform_click_on_segment(1);
  EXPECT_EQ(clicked, (std::vector<int64_t>{1}));
  // Momentary: nothing stays selected.
  EXPECT_EQ(control->selected_segment(), -1);
  EXPECT_FALSE(control->segment_button(0)->isEnabled());
  EXPECT_EQ(control->segment_button(1)->width(), 24);
  // A click of the real button reaches the action.
  QTest::mouseClick(control->segment_button(1), Qt::LeftButton);
  EXPECT_EQ(clicked, (std::vector<int64_t>{1, 1}));

  // Holding a segment opens its menu; the chosen item's action is sent, not the control's.
  auto menu = Menu::make();
  auto entry = menu->add_item_with_title("Entry");
  menu->set_autoenables_items(false);
  control->set_menu(menu, 1);
  Menu::set_runner_for_testing([&](Menu& m) { return m.item_at_index(0); });
  EXPECT_EQ(control->perform_hold_on_segment(1), entry);
  EXPECT_EQ(control->perform_hold_on_segment(0), nullptr);  // no menu, and disabled
  Menu::set_runner_for_testing(nullptr);
  EXPECT_EQ(clicked.size(), 2u);
}

TEST(PopUpButtons, APullDownsFirstItemIsItsOwnAndIsNotListed) {
  auto button = PopUpButton::make(Rect(0, 0, 30, 20), true);
  auto menu = Menu::make();
  menu->add_item_with_title("", "x:");
  menu->add_item_with_title("One", "x:");
  button->set_menu(menu);
  std::vector<std::string> offered;
  Menu::set_runner_for_testing([&](Menu& m) {
    for (const auto& item : m.item_array())
      if (!item->is_hidden()) offered.push_back(item->title());
    return nullptr;
  });
  button->perform_click();
  EXPECT_EQ(offered, (std::vector<std::string>{"One"}));
  // A pop-up (not pulling down) lists every item.
  auto popup = PopUpButton::make(Rect(0, 0, 30, 20), false);
  auto other = Menu::make();
  other->add_item_with_title("Zero", "x:");
  other->add_item_with_title("One", "x:");
  popup->set_menu(other);
  offered.clear();
  popup->perform_click();
  EXPECT_EQ(offered, (std::vector<std::string>{"Zero", "One"}));
  Menu::set_runner_for_testing(nullptr);
}

TEST(MenuItems, IndentationIsKeptInRangeAndShownBeforeTheTitle) {
  auto item = MenuItem::make("Heading & more");
  EXPECT_EQ(item->indentation_level(), 0);
  item->set_indentation_level(2);
  EXPECT_EQ(item->indentation_level(), 2);
  item->set_indentation_level(40);
  EXPECT_EQ(item->indentation_level(), 15);
  item->set_indentation_level(-3);
  EXPECT_EQ(item->indentation_level(), 0);

  // In a real menu the deeper title starts further right, "&" shown as written.
  auto menu = Menu::make();
  menu->set_autoenables_items(false);
  auto flat = menu->add_item_with_title("Heading & more");
  auto deep = menu->add_item_with_title("Heading & more");
  deep->set_indentation_level(2);
  auto view = View::make(Rect(0, 0, 100, 100));
  std::vector<std::string> texts;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(menu->open_widget());
    for (QAction* a : menu->open_widget()->actions())
      texts.push_back(a->text().toStdString());
    menu->open_widget()->close();
  });
  menu->pop_up(Point{0, 0}, view.get());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Heading && more");
  EXPECT_GT(texts[1].size(), texts[0].size());
  EXPECT_EQ(texts[1].substr(texts[1].size() - texts[0].size()), texts[0]);
}

TEST(Buttons, ActOnReleaseOrOnPressAndShowTheirImage) {
  auto button = Button::make(Rect(0, 0, 80, 24));
  int actions = 0;
  button->set_action([&] { ++actions; });
  QTest::mousePress(button->push_button(), Qt::LeftButton);
  EXPECT_EQ(actions, 0);
  QTest::mouseRelease(button->push_button(), Qt::LeftButton);
  EXPECT_EQ(actions, 1);

  button->set_sends_action_on_mouse_down(true);
  QTest::mousePress(button->push_button(), Qt::LeftButton);
  EXPECT_EQ(actions, 2);
  // Up again after the action, and the release sends nothing more.
  EXPECT_FALSE(button->push_button()->isDown());
  QTest::mouseRelease(button->push_button(), Qt::LeftButton);
  EXPECT_EQ(actions, 2);

  EXPECT_TRUE(button->push_button()->icon().isNull());
  auto image =
      Image::from_icon(QApplication::style()->standardIcon(QStyle::SP_DirIcon), Size{16, 16});
  button->set_image(image);
  EXPECT_EQ(button->image(), image);
  EXPECT_FALSE(button->push_button()->icon().isNull());
  button->size_to_fit();
  EXPECT_EQ(button->frame().size.width, button->intrinsic_content_size().width);
}

TEST(Windows, TheTitleShowsTheSubtitleAndKeepsTheEditedMark) {
  auto window = Window::make();
  window->set_title("Note.md");
  EXPECT_EQ(window->widget()->windowTitle().toStdString(), "Note.md[*]");
  window->set_subtitle("3 Feb 2001");
  EXPECT_EQ(window->title(), "Note.md");
  EXPECT_EQ(window->subtitle(), "3 Feb 2001");
  EXPECT_EQ(window->widget()->windowTitle().toStdString(), "Note.md \xE2\x80\x94 3 Feb 2001[*]");
  window->set_document_edited(true);
  EXPECT_TRUE(window->widget()->isWindowModified());
  window->set_title("Other");
  EXPECT_TRUE(window->is_document_edited());
  EXPECT_EQ(window->widget()->windowTitle().toStdString(), "Other \xE2\x80\x94 3 Feb 2001[*]");
  window->set_subtitle("");
  EXPECT_EQ(window->widget()->windowTitle().toStdString(), "Other[*]");
  // A represented file titles the window with the file's name.
  window->set_title_with_represented_filename("/tmp/some folder/Report.md");
  EXPECT_EQ(window->title(), "Report.md");
  EXPECT_EQ(window->represented_filename(), "/tmp/some folder/Report.md");
}

// ---- Sharing
// -------------------------------------------------------------------------------------

// Records the delegate calls in order; may stop the share.
struct ShareWatch : SharingServicePickerDelegate, SharingServiceDelegate {
  std::vector<std::string> calls;
  Window* window = nullptr;
  bool allow = true;
  SharingServiceDelegate* sharing_service_picker_delegate_for_service(SharingServicePicker&,
                                                                      SharingService& s) override {
    calls.push_back("delegate for " + s.title());
    return this;
  }
  Window* sharing_service_source_window(SharingService&, const std::vector<SharingItem>&) override {
    calls.push_back("source window");
    return window;
  }
  bool sharing_service_will_share_items(SharingService&,
                                        const std::vector<SharingItem>& items) override {
    calls.push_back("will share " + std::to_string(items.size()));
    return allow;
  }
  void sharing_service_did_fail(SharingService&, const std::string& reason) override {
    calls.push_back("failed: " + reason);
  }
};

TEST(Sharing, EmailArgumentsAttachAFileOrCarryTheTextAsTheyAre) {
  const std::string odd = "/tmp/a b/\"quoted\" $(touch pwned) 'x'.html";
  EXPECT_EQ(SharingService::email_arguments({SharingItem::file(odd)}),
            (std::vector<std::string>{"--attach", odd}));
  const std::string text = "-not an option; $(rm -rf ~) `x`";
  EXPECT_EQ(
      SharingService::email_arguments({SharingItem::attributed_text(pf::AttributedString(text))}),
      (std::vector<std::string>{"--body", text}));
  EXPECT_TRUE(SharingService::sharing_services_for_items({}).empty());
  const auto services = SharingService::sharing_services_for_items({SharingItem::file(odd)});
  ASSERT_EQ(services.size(), 2u);
  EXPECT_EQ(services[0]->title(), "E-mail");
  EXPECT_EQ(services[1]->title(), "Copy");
}

TEST(Sharing, CopyPutsAFilesUrlOrTheTextAsRichAndPlainTextOnTheClipboard) {
  ASSERT_TRUE(radodora::testing::clipboard_is_the_tests_own());
  SharingService copy(SharingService::Kind::Copy);
  ASSERT_TRUE(copy.perform_with_items({SharingItem::file("/tmp/a b/Note.html")}));
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(data->urls()[0].toLocalFile().toStdString(), "/tmp/a b/Note.html");
  EXPECT_EQ(data->text().toStdString(), "file:///tmp/a%20b/Note.html");

  pf::AttributedString text("Red <b> & link");
  text.add_attribute(pf::kForegroundColorAttribute, pf::color_value(1, 0, 0), {0, 3});
  text.add_attribute(pf::kLinkAttribute, pf::Value("https://example.org/?a=1&b=2"), {10, 4});
  ASSERT_TRUE(copy.perform_with_items({SharingItem::attributed_text(text)}));
  data = QApplication::clipboard()->mimeData();
  EXPECT_EQ(data->text().toStdString(), "Red <b> & link");
  const std::string html = data->html().toStdString();
  EXPECT_NE(html.find("<span style=\"color: rgb(255, 0, 0)\">Red</span>"), std::string::npos)
      << html;
  EXPECT_NE(html.find("&lt;b&gt; &amp; "), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"https://example.org/?a=1&amp;b=2\">link</a>"), std::string::npos)
      << html;
}

TEST(Sharing, ThePickerAsksForTheServicesDelegateWhichMayStopTheShare) {
  ASSERT_TRUE(radodora::testing::clipboard_is_the_tests_own());
  auto window = Window::make();
  ShareWatch watch;
  watch.window = window.get();
  auto view = View::make(Rect(0, 0, 40, 20));
  SharingServicePicker picker({SharingItem::attributed_text(pf::AttributedString("text"))});
  picker.set_delegate(&watch);
  // The user picks Copy from the menu under the view.
  std::vector<std::string> titles;
  Menu::set_runner_for_testing([&](Menu& m) {
    for (const auto& item : m.item_array())
      titles.push_back(item->title() + (item->is_enabled() ? "" : " (off)"));
    return m.item_at_index(1);
  });
  auto chosen = picker.show_relative_to_rect(view->bounds(), view.get(), RectEdge::MinY);
  Menu::set_runner_for_testing(nullptr);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(titles, (std::vector<std::string>{"E-mail", "Copy"}));
  EXPECT_EQ(watch.calls,
            (std::vector<std::string>{"delegate for Copy", "source window", "will share 1"}));
  EXPECT_EQ(chosen->source_window(), window.get());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "text");

  // A delegate that stops the share: nothing reaches the clipboard.
  ASSERT_TRUE(radodora::testing::set_clipboard_text("before"));
  watch.allow = false;
  watch.calls.clear();
  SharingService copy(SharingService::Kind::Copy);
  SharingServicePicker second({SharingItem::attributed_text(pf::AttributedString("after"))});
  second.set_delegate(&watch);
  EXPECT_FALSE(second.choose(copy));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");

  // Nothing to share: no menu at all.
  SharingServicePicker empty({});
  bool asked = false;
  Menu::set_runner_for_testing([&](Menu&) {
    asked = true;
    return nullptr;
  });
  EXPECT_EQ(empty.show_relative_to_rect(view->bounds(), view.get(), RectEdge::MinY), nullptr);
  Menu::set_runner_for_testing(nullptr);
  EXPECT_FALSE(asked);
}

TEST(Sharing, AMailProgramThatCannotStartIsReportedToTheDelegate) {
  const std::string saved = SharingService::email_program();
  SharingService::email_program() = "/nonexistent/xdg-email";
  ShareWatch watch;
  SharingService mail(SharingService::Kind::Email);
  mail.set_delegate(&watch);
  EXPECT_FALSE(mail.perform_with_items({SharingItem::file("/tmp/x.html")}));
  SharingService::email_program() = saved;
  ASSERT_EQ(watch.calls.size(), 3u);
  EXPECT_EQ(watch.calls[2].rfind("failed: ", 0), 0u);
}

// A mail program that starts but takes nothing (xdg-email where no mail program is set up) is
// reported to the delegate once it has ended, with the file that was to be sent.
TEST(Sharing, AMailProgramThatTakesNothingIsReportedWhenItEnds) {
  const std::string saved = SharingService::email_program();
  SharingService::email_program() = "false";
  ShareWatch watch;
  auto mail = std::make_unique<SharingService>(SharingService::Kind::Email);
  mail->set_delegate(&watch);
  EXPECT_TRUE(mail->perform_with_items({SharingItem::file("/tmp/Note page.html")}));
  mail.reset();  // the service may be gone by then: the delegate is told all the same
  ASSERT_TRUE(t::run_until([&] { return watch.calls.size() == 3; }, 30));
  SharingService::email_program() = saved;
  EXPECT_EQ(watch.calls[2].rfind("failed: No mail program took the message", 0), 0u)
      << watch.calls[2];
  EXPECT_NE(watch.calls[2].find("/tmp/Note page.html"), std::string::npos);
}

// ---- Touch bars
// ------------------------------------------------------------------------------------

struct Taker : ViewController {
  std::string name;
  std::vector<std::string>* log = nullptr;
  bool responds_to_action(const std::string& a) const override { return a == "act:"; }
  void perform_action(const std::string& a, UserInterfaceItem& sender) override {
    log->push_back(name + " " + a + " " + sender.title());
  }
};

TEST(TouchBars, APressGoesToTheTargetElseAlongTheChainAndAGoneTargetTakesNothing) {
  std::vector<std::string> log;
  auto app = std::make_shared<Taker>();
  app->name = "app";
  app->log = &log;
  ResponderChain::set_application_responder(app.get());
  TouchBarItem item;
  item.title = "Press";
  item.action = "act:";
  EXPECT_TRUE(item.press());  // no target: the chain, which ends at the application
  auto target = std::make_shared<Taker>();
  target->name = "target";
  target->log = &log;
  item.set_target(target);
  EXPECT_TRUE(item.press());
  target.reset();
  EXPECT_FALSE(item.press());
  item.hidden = true;
  EXPECT_FALSE(item.press());
  TouchBarItem popover;
  popover.kind = TouchBarItem::Kind::Popover;
  popover.action = "act:";
  EXPECT_FALSE(popover.press());
  EXPECT_EQ(log, (std::vector<std::string>{"app act: Press", "target act: Press"}));
  ResponderChain::set_application_responder(nullptr);
}

}  // namespace
