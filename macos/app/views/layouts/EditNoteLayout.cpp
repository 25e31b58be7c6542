/*
 * Builds the editor pane and switches its notice band on and off. klass() ties each style method
 * to an element name, layout() creates the elements under the same names, and the styles then set
 * their properties and constraints. The notice's height constraint is the state shared between the
 * two halves: the notice's style creates it at zero, and show_notice() changes its constant later.
 * As the scroll view hangs from the notice's bottom edge, that one number also moves the editor.
 */
#include "macos/app/views/layouts/EditNoteLayout.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/diruzirev/Constraint.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/LayoutConstraint.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using DiruziRev::sym;

namespace {

// Shorthand for reading an element as its view type; callers that cannot be sure of the element
// test the result for null.
template <class T>
std::shared_ptr<T> as(const pf::Value& element) {
  return element.object_as<T>();
}

}  // namespace

pf::ClassInfo& EditNoteLayout::klass() {
  // The initializer runs once, so the styles are registered a single time, before the class is
  // first handed out. The names must match those passed to sym() in layout(), or an element stays
  // without its style.
  static pf::ClassInfo& c = [&]() -> pf::ClassInfo& {
    pf::ClassInfo& cls =
        DiruziRev::layout_class<EditNoteLayout>("EditNoteLayout", DiruziRev::Layout::klass());
    DiruziRev::define_style(cls, "root", &EditNoteLayout::root_style);
    DiruziRev::define_style(cls, "read_only_notice", &EditNoteLayout::read_only_notice_style);
    DiruziRev::define_style(cls, "read_only_notice_text",
                            &EditNoteLayout::read_only_notice_text_style);
    DiruziRev::define_style(cls, "edit_scroll_view", &EditNoteLayout::edit_scroll_view_style);
    DiruziRev::define_style(cls, "note_edit_field", &EditNoteLayout::note_edit_field_style);
    return cls;
  }();
  return c;
}

void EditNoteLayout::layout() {
  root(sym("root"), {}, [this] {
    add<ak::View>(sym("read_only_notice"),
                  [this] { add<ak::TextField>(sym("read_only_notice_text")); });
    add<ak::ScrollView>(sym("edit_scroll_view"), [this] {
      auto field = add(MarkdownEditorTextView::klass(), sym("note_edit_field"));
      // Inside this block target() is the scroll view. The editor has to be made its document view
      // explicitly, so that it is the content being scrolled.
      as<ak::ScrollView>(target())->set_document_view(as<ak::View>(field));
    });
  });
}

void EditNoteLayout::root_style() {
  auto view = as<ak::View>(target());
  // The root is sized by its autoresizing mask and follows its container in both directions, so no
  // constraints are given for it.
  view->set_translates_autoresizing_mask_into_constraints(true);
  view->set_autoresizing_mask(ak::kViewWidthSizable | ak::kViewHeightSizable);
  view->set_background_color(pf::Color::rgba(1, 1, 1, 1));
}

void EditNoteLayout::read_only_notice_style() {
  auto notice = as<ak::View>(target());
  notice->set_background_color(pf::Color::rgba(1.0, 0.95, 0.75, 1));
  // Hidden from the start; show_notice() reveals it.
  notice->set_hidden(true);
  constraints([this] {
    top().equals(sym("superview"));
    left().equals(sym("superview"));
    right().equals(sym("superview"));
  });
  // No second item takes part, so the height is simply the constant, 0 at first. The constraint is
  // kept in a member because show_notice() has to reach it again.
  notice_height_ = ak::LayoutConstraint::make(notice, ak::LayoutAttribute::Height,
                                              ak::LayoutRelation::Equal, nullptr,
                                              ak::LayoutAttribute::NotAnAttribute, 1, 0);
  notice->add_constraint(notice_height_);
}

void EditNoteLayout::read_only_notice_text_style() {
  auto text = as<ak::TextField>(target());
  text->set_editable(false);
  text->set_bordered(false);
  text->set_text_color(pf::Color::rgba(0.25, 0.2, 0.05, 1));
  constraints([this] {
    // Half of the editor's inset, 30 / 2 = 15 points, is left free on either side.
    left().equals(sym("superview")).plus(TEXT_INSET_LEFT_RIGHT / 2);
    right().equals(sym("superview")).minus(TEXT_INSET_LEFT_RIGHT / 2);
    center_y().equals(sym("superview"));
  });
}

void EditNoteLayout::edit_scroll_view_style() {
  auto scroll = as<ak::ScrollView>(target());
  scroll->set_has_vertical_scroller(true);
  scroll->set_has_horizontal_scroller(false);
  scroll->set_autohides_scrollers(true);
  constraints([this] {
    // Pinned to the notice and not to the root: with a notice height of 0 the editor starts at the
    // very top, with 28 it starts 28 points lower.
    top().equals(sym("read_only_notice"), sym("bottom"));
    left().equals(sym("superview"));
    right().equals(sym("superview"));
    bottom().equals(sym("superview"));
  });
}

void EditNoteLayout::note_edit_field_style() {
  auto field = as<MarkdownEditorTextView>(target());
  // The document view is sized by its mask inside the scroll view, while its siblings in this
  // layout use constraints.
  field->set_translates_autoresizing_mask_into_constraints(true);
  field->set_autoresizing_mask(ak::kViewWidthSizable | ak::kViewHeightSizable);
  field->set_editable(true);
  field->set_allows_undo(true);
  field->set_rich_text(true);
  field->set_imports_graphics(false);
  field->set_allows_image_editing(false);
  field->set_uses_inspector_bar(false);
  field->set_uses_font_panel(false);
  field->set_uses_find_bar(true);
  // The side margins come from the line-fragment padding and the upper and lower ones from the
  // container inset, whose width is therefore 0; setting both sideways would add the two up.
  field->set_line_fragment_padding(TEXT_INSET_LEFT_RIGHT);
  field->set_text_container_inset(ak::Size{0, TEXT_INSET_TOP_BOTTOM});
  field->set_enabled_text_checking_types(ak::kTextCheckingAllCustomTypes |
                                         ak::kTextCheckingTypeDate);
  field->set_font(Preferences::editor_font());
}

std::shared_ptr<MarkdownEditorTextView> EditNoteLayout::note_edit_field() {
  return as<MarkdownEditorTextView>(get(sym("note_edit_field")));
}

void EditNoteLayout::show_notice(const std::optional<std::string>& text) {
  // Stored before the views are looked up, so notice() answers the latest text even when the views
  // are not there and the method stops early.
  notice_ = text;
  auto notice = as<ak::View>(get(sym("read_only_notice")));
  auto notice_text = as<ak::TextField>(get(sym("read_only_notice_text")));
  if (!notice || !notice_text) return;
  notice_text->set_string_value(text.value_or(""));
  // What counts is whether a text was given, not whether it has characters: an empty string still
  // shows a blank band 28 points high, while nullopt hides it and takes the height back to 0.
  notice->set_hidden(!text);
  if (notice_height_) notice_height_->set_constant(text ? NOTICE_HEIGHT : 0);
}
