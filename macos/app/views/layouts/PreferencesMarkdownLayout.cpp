/*
 * Builds the Markdown pane, a label with two checkboxes and a note, and defines linked_sentence(),
 * which the Advanced pane uses as well for its privacy text. The note's address is read from the
 * main bundle, passed through kelbor_extra_text() and turned into a link when it forms a URL. The
 * elements hang from one another from top to bottom, and the root takes its size from the elements
 * that lowest_control() and widest_control() name.
 */
#include "macos/app/views/layouts/PreferencesMarkdownLayout.h"

#include "common/vezodazi_zazivu/categories/Hyperlink.h"
#include "libs/diruzirev/Constraint.h"
#include "macos/app/views/HyperlinkTextField.h"
#include "macos/app/views/NSLabel.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Fonts.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Url.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using DiruziRev::sym;

namespace {

using PreferencesPaneStyle::system_font;

}  // namespace

// Joins the three pieces without adding spaces, so `before` and `after` have to bring their own.
// The middle piece alone can carry the link, and the wording is the same with or without one.
pf::AttributedString linked_sentence(const std::string& before, const std::string& link_text,
                                     const std::string& after, const std::string& address,
                                     double size) {
  pf::AttributedString text(before);
  // An address that forms no URL cannot become a link: the words stay plain.
  const auto url = address.empty() ? std::nullopt : pf::Url::from_string(address);
  text.append(url ? Categories::hyperlink_from_string(link_text, *url)
                  : pf::AttributedString(link_text));
  text.append(pf::AttributedString(after));
  text.begin_editing();
  // The font is set after the last append, so that the range covers all three pieces and the link
  // gets the same size as the words around it. With an empty address, "See ", "docs" and "." give
  // the range {0, 9}.
  text.add_attribute(pf::kFontAttribute, pf::font_attribute_value("", size), {0, text.length()});
  text.end_editing();
  return text;
}

pf::ClassInfo& PreferencesMarkdownLayout::klass() {
  using L = PreferencesMarkdownLayout;
  static pf::ClassInfo& c = []() -> pf::ClassInfo& {
    pf::ClassInfo& cls =
        DiruziRev::layout_class<L>("PreferencesMarkdownLayout", DiruziRev::Layout::klass());
    // The root is registered like the elements, under the name that layout() passes to root().
    DiruziRev::define_style(cls, "root", &L::root_style);
    DiruziRev::define_style(cls, "markdown_features_label", &L::markdown_features_label_style);
    DiruziRev::define_style(cls, "mathjax_checkbox", &L::mathjax_checkbox_style);
    DiruziRev::define_style(cls, "kelbor_checkbox", &L::kelbor_checkbox_style);
    DiruziRev::define_style(cls, "kelbor_extra", &L::kelbor_extra_style);
    return cls;
  }();
  return c;
}

std::string PreferencesMarkdownLayout::markdown_syntax_url() {
  // A bundle without this key gives an empty address, which linked_sentence() turns into plain
  // words, so the note still reads in full.
  return pf::Bundle::main().info_string("RadodoraMarkdownSyntaxURL").value_or("");
}

pf::AttributedString PreferencesMarkdownLayout::kelbor_extra_text(const std::string& address) {
  return linked_sentence("Recognize Kelbor Flavored Markdown extentions ",
                         "Kelbor Flavored Markdown extentions",
                         ".  Only color chips currently supported.", address, 10);
}

void PreferencesMarkdownLayout::layout() {
  root(sym("root"), {}, [this] {
    add(NSLabel::klass(), sym("markdown_features_label"));
    add(ak::Button::klass(), sym("mathjax_checkbox"));
    add(ak::Button::klass(), sym("kelbor_checkbox"));
    add(HyperlinkTextField::klass(), sym("kelbor_extra"));
  });
}

void PreferencesMarkdownLayout::root_style() {
  send("autoresizingMask",
       {pf::Value(static_cast<int64_t>(ak::kViewWidthSizable | ak::kViewHeightSizable))});
  constraints([this] {
    // Both functions have to name elements that layout() adds. When a row is added at the bottom
    // or a wider element appears, their answers need to change with it.
    bottom().equals(sym(lowest_control()), sym("bottom")).plus(MARGIN);
    right().equals(sym(widest_control()), sym("right")).plus(MARGIN);
  });
}

void PreferencesMarkdownLayout::markdown_features_label_style() {
  PreferencesPaneStyle::row_label(*this, "Markdown features:");
  constraints([this] {
    top().equals(sym("superview")).plus(25);
    PreferencesPaneStyle::in_label_column(*this);
  });
}

void PreferencesMarkdownLayout::mathjax_checkbox_style() {
  PreferencesPaneStyle::checkbox(*this, "Enable MathJax");
  constraints([this] {
    // The first checkbox is level with the label, while the second hangs from the first. Both take
    // their left edge from the label, so a change in the label column moves them together.
    bottom().equals(sym("markdown_features_label"), sym("bottom"));
    left().equals(sym("markdown_features_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesMarkdownLayout::kelbor_checkbox_style() {
  PreferencesPaneStyle::checkbox(*this, "Enable Kelbor Flavored Markdown");
  constraints([this] {
    top().equals(sym("mathjax_checkbox"), sym("bottom")).plus(VERTICAL_SPACE_BETWEEN_RELATED_ITEMS);
    left().equals(sym("markdown_features_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesMarkdownLayout::kelbor_extra_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  send("attributedStringValue",
       {pf::Value(std::static_pointer_cast<pf::Object>(std::make_shared<pf::AttributedStringObject>(
           kelbor_extra_text(markdown_syntax_url()))))});
  constraints([this] {
    top().equals(sym("kelbor_checkbox"), sym("bottom")).plus(5);
    left().equals(sym("kelbor_checkbox"), sym("left"));
    // Left and right are both measured from the checkbox's left edge, so the note is MAX_WIDTH
    // wide whatever its text, and the checkbox's own width has no effect on it.
    right().equals(sym("kelbor_checkbox"), sym("left")).plus(MAX_WIDTH);
  });
}
