#pragma once
// The plain controls: text fields (labels and editable fields), buttons and scroll views.

#include <functional>
#include <memory>
#include <string>

#include "platform/appkit/View.h"

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace platform::appkit {

enum class TextAlignment : int { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

// A line of text. Not editable, it is a label whose natural size is its text's; editable, it has
// a natural height only (the width comes from its constraints).
class TextField : public View {
 public:
  TextField();
  static std::shared_ptr<TextField> make(const Rect& frame = {});
  // A non-editable, borderless label with the text.
  static std::shared_ptr<TextField> label(const std::string& text);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  std::string string_value() const;
  void set_string_value(const std::string& text);
  std::string placeholder_string() const;
  void set_placeholder_string(const std::string& text);
  bool is_editable() const { return editable_; }
  void set_editable(bool editable);
  bool is_bordered() const { return bordered_; }
  void set_bordered(bool bordered);
  TextAlignment alignment() const { return alignment_; }
  void set_alignment(TextAlignment alignment);
  double font_size() const;
  void set_font_size(double points);
  // The colour of the text; none: the default text colour.
  const std::optional<pf::Color>& text_color() const { return text_color_; }
  void set_text_color(std::optional<pf::Color> color);

  Size intrinsic_content_size() const override;
  double baseline_offset_from_bottom() const override;
  QLineEdit* line_edit() const { return edit_; }

 private:
  QLineEdit* edit_;
  std::optional<pf::Color> text_color_;
  bool editable_ = true;
  bool bordered_ = true;
  TextAlignment alignment_ = TextAlignment::Natural;
};

// A push button (or, by its button type, a toggle).
class Button : public View {
 public:
  enum class Type : int {
    MomentaryLight = 0,
    PushOnPushOff = 1,
    Toggle = 2,
    Switch = 3,
    Radio = 4
  };
  Button();
  static std::shared_ptr<Button> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  std::string title() const;
  void set_title(const std::string& title);
  Type button_type() const { return type_; }
  void set_button_type(Type type);
  bool is_enabled() const;
  void set_enabled(bool enabled);
  // 1 on, 0 off.
  int state() const;
  void set_state(int state);
  // Called when the user clicks the button.
  void set_action(std::function<void()> action) { action_ = std::move(action); }
  void perform_click();

  Size intrinsic_content_size() const override;
  QPushButton* push_button() const { return button_; }

 private:
  QPushButton* button_;
  Type type_ = Type::MomentaryLight;
  std::function<void()> action_;
};

// A document view that scrolls its own content (a text view): a scroll view lets it fill the
// visible area and hands it the scroller settings instead of scrolling it.
class SelfScrollingView {
 public:
  virtual ~SelfScrollingView() = default;
  virtual void set_scrollers(bool vertical, bool horizontal, bool autohides) = 0;
};

// A scrolling area around one document view.
class ScrollView : public View {
 public:
  ScrollView();
  ~ScrollView() override;
  static std::shared_ptr<ScrollView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::shared_ptr<View>& document_view() const { return document_; }
  void set_document_view(const std::shared_ptr<View>& view);
  bool has_vertical_scroller() const { return vertical_; }
  void set_has_vertical_scroller(bool has);
  bool has_horizontal_scroller() const { return horizontal_; }
  void set_has_horizontal_scroller(bool has);
  bool autohides_scrollers() const { return autohides_; }
  void set_autohides_scrollers(bool autohides);
  QScrollArea* scroll_area() const { return area_; }

 private:
  void update_policies();
  QScrollArea* area_;
  std::shared_ptr<View> document_;
  bool vertical_ = false;
  bool horizontal_ = false;
  bool autohides_ = false;
};

}  // namespace platform::appkit
