#pragma once
// The plain controls: text fields (labels, editable fields and fields edited in place), buttons
// and scroll views.

#include <functional>
#include <memory>
#include <string>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/View.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Font.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class QTextDocument;

namespace platform::appkit {

class Image;

enum class TextAlignment : int { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

// How text longer than its field is cut (the platform's codes).
enum class LineBreakMode : int {
  WordWrapping = 0,
  CharWrapping = 1,
  Clipping = 2,
  TruncatingHead = 3,
  TruncatingTail = 4,
  TruncatingMiddle = 5,
};

class Image;
class TextField;

// Told when the user ends editing a field (Return, Escape, or leaving it), every time, also
// without a change.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual void control_text_did_end_editing(TextField& field) = 0;
};

// A line of text, always plain text. Not editable, it is a label whose natural size is its
// text's; editable, it has a natural height only (the width comes from its constraints).
//
// A field that edits in place (the name in a table cell) shows its text like a label and lets
// clicks through to what is around it until `begin_editing` makes it an editor; Return or leaving
// it ends the edit, Escape ends it with the text it had before. Each end is reported to the
// delegate once.
class TextField : public View {
 public:
  TextField();
  ~TextField() override;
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
  // A bezel is drawn as the field's border.
  bool is_bezeled() const { return bordered_; }
  void set_bezeled(bool bezeled) { set_bordered(bezeled); }
  bool draws_background() const { return draws_background_; }
  void set_draws_background(bool draws);
  TextAlignment alignment() const { return alignment_; }
  void set_alignment(TextAlignment alignment);
  LineBreakMode line_break_mode() const { return line_break_mode_; }
  void set_line_break_mode(LineBreakMode mode);
  double font_size() const;
  void set_font_size(double points);
  // The system font at the size; a size of 0 or less is the system font's standard size.
  void set_system_font(double points);
  // The font of the text: the system font at its standard size until another is set.
  pf::Font font() const;
  void set_font(const pf::Font& font);
  // Whether the user can select the text. Making a field editable makes it selectable, and
  // making it not selectable makes it not editable. A field neither editable nor selectable lets
  // every click through to what is around it.
  bool is_selectable() const { return selectable_; }
  void set_selectable(bool selectable);
  // The room kept at the left and right of the text while the field is not edited: 2 points,
  // none for a label made exactly as wide as its text.
  double text_inset() const { return text_inset_; }
  void set_text_inset(double inset);
  // The colour of the text; none: the default text colour. A system colour follows the
  // appearance and turns light on a selected row.
  const std::optional<pf::Color>& text_color() const { return text_color_; }
  void set_text_color(std::optional<pf::Color> color);
  // Set by the cell that holds the field: the emphasized style while its row is selected.
  BackgroundStyle background_style() const { return background_style_; }
  void set_background_style(BackgroundStyle style);
  // The text as the field shows it while it is not being edited (cut as the mode says).
  std::string displayed_text() const;

  // ---- Editing in place ----
  bool edits_in_place() const { return in_place_; }
  void set_edits_in_place(bool in_place);
  // Starts editing an editable field (focus, all text selected); false when it is not editable
  // or already edited.
  bool begin_editing();
  bool is_editing() const { return editing_; }
  // Ends the edit as Return would (`revert`: as Escape would); nothing when not editing.
  void end_editing(bool revert = false);
  // Held weakly.
  TextFieldDelegate* delegate() const;
  void set_delegate(const std::shared_ptr<TextFieldDelegate>& delegate) { delegate_ = delegate; }

  Size intrinsic_content_size() const override;
  double baseline_offset_from_bottom() const override;
  QLineEdit* line_edit() const { return edit_; }

  // ---- Numbers, actions and notices ----
  // The number the text begins with (after blanks, with an optional sign); 0 when none.
  int64_t integer_value() const;
  void set_integer_value(int64_t value);
  // Called when the user commits an edit: Return, or leaving the field after changing it.
  void set_action(std::function<void()> action) { action_ = std::move(action); }
  // Every change of the text that the user makes posts "NSControlTextDidChangeNotification"
  // with the field as object on the default notification centre.
  static constexpr const char* kTextDidChangeNotification = "NSControlTextDidChangeNotification";

  // ---- Text on several lines, attributed text ----
  // Text with line feeds, and attributed text, are drawn on several lines, wrapped at the
  // field's width less its insets (or at the preferred width when one is set). The natural size
  // is the laid-out text's: the widest line and all the lines' height.
  // The attributes: the link, the foreground colour, the underline and the font (see
  // AttributedString.h); runs without a font take the field's.
  const std::optional<pf::AttributedString>& attributed_string_value() const { return attributed_; }
  void set_attributed_string_value(const pf::AttributedString& text);
  double preferred_max_layout_width() const { return preferred_width_; }
  void set_preferred_max_layout_width(double width);
  // Whether the text is laid out on lines of its own (line feeds or attributes).
  bool is_multiline() const;
  // The text laid out as the field draws it, at a wrapping width (0 or less: no wrapping), with
  // the field's font and the attributes; positions are UTF-16 offsets of the text.
  std::unique_ptr<QTextDocument> text_document(double wrap_width) const;
  // The width the field wraps its text at now (0: none).
  double wrapping_width() const;
  void frame_did_change() override;

 protected:
  // The text changed (set by the program or by the user).
  virtual void text_did_change() {}
  // Whether a field that is neither editable nor selectable takes the mouse itself
  // (`mouse_moved`, `mouse_up`, points in the field's coordinates).
  virtual bool takes_mouse() const { return false; }
  virtual void mouse_moved(const Point& /*at*/) {}
  virtual void mouse_up(const Point& /*at*/) {}

 private:
  friend class TextFieldWidget;
  void user_edited();
  void commit_edit();
  std::function<void()> action_;
  std::optional<pf::AttributedString> attributed_;
  double preferred_width_ = 0;
  double laid_out_width_ = 0;
  bool changed_since_commit_ = false;

 private:
  void apply_idle_state();
  void apply_text_palette();

  QLineEdit* edit_;
  std::optional<pf::Color> text_color_;
  bool editable_ = true;
  bool selectable_ = true;
  double text_inset_ = 2;
  bool bordered_ = true;
  bool draws_background_ = true;
  bool in_place_ = false;
  bool editing_ = false;
  std::string text_before_edit_;
  TextAlignment alignment_ = TextAlignment::Natural;
  LineBreakMode line_break_mode_ = LineBreakMode::Clipping;
  BackgroundStyle background_style_ = BackgroundStyle::Normal;
  std::weak_ptr<TextFieldDelegate> delegate_;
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
  ~Button() override;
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
  // Without a border the button draws its title only.
  bool is_bordered() const { return bordered_; }
  void set_bordered(bool bordered);
  // The platform's bezel style code, kept for its readers (the toolkit draws its own button).
  int bezel_style() const { return bezel_style_; }
  void set_bezel_style(int style) { bezel_style_ = style; }
  // The system font at the size (0 or less: the standard size).
  void set_system_font(double points);
  double font_size() const;
  // Where the title stands, kept for its readers (the toolkit centres a button's title).
  TextAlignment alignment() const { return alignment_; }
  void set_alignment(TextAlignment alignment) { alignment_ = alignment; }

  Size intrinsic_content_size() const override;
  QPushButton* push_button() const { return button_; }

  // ---- Images and pressing ----
  // Where the image stands beside the title (the platform's codes; the toolkit draws it left of
  // the title whatever is set, so the value is kept for its readers).
  enum class ImagePosition : int {
    NoImage = 0,
    ImageOnly = 1,
    ImageLeft = 2,
    ImageRight = 3,
    ImageBelow = 4,
    ImageAbove = 5,
    ImageOverlaps = 6
  };
  // The image shown on the button (a template image in the text colour); null: none.
  const std::shared_ptr<Image>& image() const { return image_; }
  void set_image(std::shared_ptr<Image> image);
  ImagePosition image_position() const { return image_position_; }
  void set_image_position(ImagePosition position) { image_position_ = position; }
  // Whether the action is sent when the mouse button goes down (true) rather than on release.
  bool sends_action_on_mouse_down() const { return action_on_press_; }
  void set_sends_action_on_mouse_down(bool on_press) { action_on_press_ = on_press; }
  // Its natural size becomes its frame's size.
  void size_to_fit();

  // ---- Font ----
  pf::Font font() const;
  void set_font(const pf::Font& font);

 private:
  void refresh_image();

  QPushButton* button_;
  Type type_ = Type::MomentaryLight;
  bool bordered_ = true;
  int bezel_style_ = 1;
  TextAlignment alignment_ = TextAlignment::Center;
  std::function<void()> action_;
  std::shared_ptr<Image> image_;
  ImagePosition image_position_ = ImagePosition::NoImage;
  bool action_on_press_ = false;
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
  // Whether the area around the document view is filled with the background colour.
  bool draws_background() const { return draws_background_; }
  void set_draws_background(bool draws);
  // The named appearance of the vertical scroller (none: the scroll view's).
  void set_vertical_scroller_appearance(std::optional<std::string> name);
  const std::optional<std::string>& vertical_scroller_appearance() const {
    return scroller_appearance_;
  }
  QScrollArea* scroll_area() const { return area_; }

  // The find bar: a view across the top of the scroll view, above the document, while visible.
  const std::shared_ptr<View>& find_bar_view() const { return find_bar_; }
  void set_find_bar_view(const std::shared_ptr<View>& view);
  bool is_find_bar_visible() const { return find_bar_visible_; }
  void set_find_bar_visible(bool visible);

 private:
  void update_policies();
  void place_find_bar();
  QScrollArea* area_;
  std::shared_ptr<View> document_;
  std::shared_ptr<View> find_bar_;
  bool find_bar_visible_ = false;
  bool vertical_ = false;
  bool horizontal_ = false;
  bool autohides_ = false;
  bool draws_background_ = true;
  std::optional<std::string> scroller_appearance_;
};

}  // namespace platform::appkit
