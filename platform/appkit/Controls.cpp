/*
 * Wraps a line editor, a push button and a scroll area in views that keep their own flags and put
 * them on the widget. User input arrives in the widget subclasses or through toolkit signals, goes
 * on to the view's methods and ends in its action, its delegate or a notification. The widgets
 * point or call back into their views without owning them, so the destructors cut callbacks that
 * might still fire during teardown. Setters that change a view's natural size invalidate its
 * intrinsic size, from which layout then works. Methods that call shared_from_this need the view
 * to be owned by a shared_ptr, as the make functions arrange.
 */
#include "platform/appkit/Controls.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/appkit/EmojiText.h"
#include "platform/appkit/Fonts.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/LineEdit.h"
#include "platform/appkit/PaletteFollowing.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform::appkit {

// ---- TextField --------------------------------------------------------------------------------

namespace {
// Room that the text field keeps around its text.
constexpr double kTextInset = 2;  // the default room at each side, and above and below

// A null exception stands for something thrown that is not a std::exception; the message then ends
// after "failed".
void report_failure(const char* what, const std::exception* e) {
  pf::Logger("appkit", "TextField")
      .error(std::string(what) + " failed" + (e ? std::string(": ") + e->what() : std::string()));
}
}  // namespace

// The field's widget: a line editor that, while the field is not being edited and draws no
// border, paints its text itself (cut with an ellipsis where the mode says, in the colour the
// appearance and the row give it), and that ends an in-place edit on Return, Escape and when it
// loses the focus.
class TextFieldWidget : public LineEdit {
 public:
  explicit TextFieldWidget(TextField* owner) : owner_(owner) {}
  // Called by the field's destructor. The event handlers test owner_ before using it, so an event
  // that comes later gets the plain line editor's behaviour.
  void forget_owner() { owner_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!owner_ || owner_->is_editing() || owner_->is_bordered()) {
      QLineEdit::paintEvent(event);
      return;
    }
    QPainter p(this);
    if (owner_->draws_background()) p.fillRect(rect(), palette().color(QPalette::Base));
    // A colour set on the field wins and is resolved against the current palette and row style.
    // Without one, an emphasized row takes the highlighted text colour, so that the text stays
    // readable on the selection.
    const QColor colour =
        owner_->text_color()
            ? resolved_color(*owner_->text_color(), palette(), owner_->background_style())
            : (owner_->background_style() == BackgroundStyle::Emphasized
                   ? palette().color(QPalette::HighlightedText)
                   : palette().color(QPalette::Text));
    p.setPen(colour);
    p.setFont(font());
    // The fraction is cut off here as it is in displayed_text, so the text is shortened for the
    // same room it is drawn in.
    const int inset = static_cast<int>(owner_->text_inset());
    if (owner_->is_multiline()) {
      // Laid out at the width that intrinsic_content_size also measures with, so the lines painted
      // are the lines the field was sized for.
      auto document = owner_->text_document(owner_->wrapping_width());
      p.translate(inset, 0);
      QAbstractTextDocumentLayout::PaintContext context;
      context.palette = palette();
      // This colour is for text without one of its own; a run with a foreground colour in the
      // document keeps that.
      context.palette.setColor(QPalette::Text, colour);
      document->documentLayout()->draw(&p, context);
      return;
    }
    const QRect area = rect().adjusted(inset, 0, -inset, 0);
    draw_text_line(p, area, static_cast<int>(alignment() | Qt::AlignVCenter | Qt::TextSingleLine),
                   QString::fromStdString(owner_->displayed_text()));
  }

  // Return has two meanings. During an in-place edit it ends the edit and keeps the text, while
  // Escape puts the old text back. In an ordinary editable field it runs the action and the field
  // stays as it is. These keys do not reach QLineEdit, so its returnPressed signal is not emitted
  // for them.
  void keyPressEvent(QKeyEvent* event) override {
    if (owner_ && owner_->is_editing() && owner_->edits_in_place()) {
      if (event->key() == Qt::Key_Escape) {
        finish(true);
        return;
      }
      if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finish(false);
        return;
      }
    }
    if (owner_ && !owner_->edits_in_place() && owner_->is_editable() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      owner_->commit_edit();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    // Only text typed since the last commit is committed, so Return followed by Tab runs the
    // action once, not twice.
    if (owner_ && !owner_->edits_in_place() && owner_->changed_since_commit_) owner_->commit_edit();
    if (owner_ && owner_->is_editing() && owner_->edits_in_place()) owner_->end_editing(false);
  }

  // A field that is not selectable leaves the mouse to what is around it.
  void mousePressEvent(QMouseEvent* event) override {
    // Accepting the press keeps the mouse with this widget, so the moves and the release that
    // follow arrive here too. An ignored press goes on to the parent widget.
    if (unselectable() && owner_->takes_mouse()) return event->accept();
    if (unselectable()) return event->ignore();
    QLineEdit::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (unselectable() && owner_->takes_mouse()) {
      guarded([&] { owner_->mouse_moved(Point{event->position().x(), event->position().y()}); });
      return event->accept();
    }
    if (unselectable()) return event->ignore();
    QLineEdit::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (unselectable() && owner_->takes_mouse()) {
      guarded([&] { owner_->mouse_up(Point{event->position().x(), event->position().y()}); });
      return event->accept();
    }
    if (unselectable()) return event->ignore();
    QLineEdit::mouseReleaseEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (unselectable()) return event->ignore();
    QLineEdit::mouseDoubleClickEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (unselectable()) return event->ignore();
    QLineEdit::contextMenuEvent(event);
  }

 private:
  // Finds the widget that gets the focus before the edit ends, because the delegate told by
  // end_editing may let go of this field. After that call only the local pointer is used.
  void finish(bool revert) {
    // The focus goes back to what holds the field (the table), so the keyboard goes on there.
    QWidget* back = parentWidget();
    // Steps over ancestors that take no focus. When none takes it, back ends up null and the focus
    // is not set.
    while (back && back->focusPolicy() == Qt::NoFocus)
      back = back->parentWidget();
    owner_->end_editing(revert);
    if (back) back->setFocus(Qt::OtherFocusReason);
  }

  // While an edit is open the field counts as selectable whatever its flag says, so that the mouse
  // can place the cursor.
  bool unselectable() const { return owner_ && !owner_->is_selectable() && !owner_->is_editing(); }

  // Keeps an exception from the field's mouse handlers out of the toolkit's event dispatch, which
  // is not made to have exceptions thrown through it.
  template <class F>
  static void guarded(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      report_failure("A click", &e);
    } catch (...) {
      report_failure("A click", nullptr);
    }
  }

  // Not owned; null once the field's destructor has begun.
  TextField* owner_;
};

TextField::TextField() : View(new TextFieldWidget(this)), edit_(static_cast<QLineEdit*>(widget())) {
  // textEdited comes from the user's editing and not from setText, so the setters below neither
  // post the change notice nor mark the field as changed since its last commit.
  QObject::connect(edit_, &QLineEdit::textEdited, [this](const QString&) {
    invalidate_intrinsic_content_size();
    user_edited();
  });
}

TextField::~TextField() {
  static_cast<TextFieldWidget*>(edit_)->forget_owner();
}

std::shared_ptr<TextField> TextField::make(const Rect& frame) {
  auto t = std::make_shared<TextField>();
  t->set_frame(frame);
  return t;
}

// With no border and no editing, a label is painted by TextFieldWidget itself, which is what gives
// it the ellipsis and the row's text colour.
std::shared_ptr<TextField> TextField::label(const std::string& text) {
  auto t = make();
  t->set_editable(false);
  t->set_bordered(false);
  t->set_draws_background(false);
  t->set_string_value(text);
  return t;
}

pf::ClassInfo& TextField::klass() {
  // Registered once, at the first call; View::klass() is an argument, so the parent class is there
  // before this one.
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTextField", &View::klass());
  return c;
}

std::string TextField::string_value() const {
  return edit_->text().toStdString();
}

void TextField::set_string_value(const std::string& text) {
  // The attributed runs go first, since their ranges belong to the text being replaced. The cursor
  // then returns to the start so that a long text shows its beginning.
  attributed_.reset();
  edit_->setText(QString::fromStdString(text));
  edit_->setCursorPosition(0);
  invalidate_intrinsic_content_size();
  edit_->update();
  text_did_change();
}

std::string TextField::placeholder_string() const {
  return edit_->placeholderText().toStdString();
}

void TextField::set_placeholder_string(const std::string& text) {
  edit_->setPlaceholderText(QString::fromStdString(text));
}

// Editable implies selectable, but switching editing off leaves selectable_ as it was. An open
// edit is ended with its text kept. The size is invalidated because an editable single line has no
// natural width and a fixed one has.
void TextField::set_editable(bool editable) {
  editable_ = editable;
  if (editable) selectable_ = true;
  if (!editable && editing_) end_editing(false);
  apply_idle_state();
  invalidate_intrinsic_content_size();
}

// Works out read-only, focus policy and mouse handling from editing_, editable_, in_place_ and
// selectable_, so it has to run after a change to one of these. An open edit overrides the other
// three.
void TextField::apply_idle_state() {
  if (editing_) {
    edit_->setReadOnly(false);
    edit_->setFocusPolicy(Qt::StrongFocus);
    edit_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return;
  }
  // An editable field that is edited in place stays read-only while idle; begin_editing is what
  // opens it.
  const bool live = editable_ && !in_place_;
  edit_->setReadOnly(!live);
  edit_->setFocusPolicy(live ? Qt::StrongFocus : Qt::NoFocus);
  // A field edited in place lets clicks through to the row until editing starts; so does a
  // label that may not be selected.
  edit_->setAttribute(Qt::WA_TransparentForMouseEvents,
                      in_place_ || (!live && !selectable_ && !takes_mouse()));
  // Without tracking, the toolkit reports moves only while a button is held, and a field that
  // takes the mouse is to hear of the pointer passing over it as well.
  edit_->setMouseTracking(!live && !selectable_ && takes_mouse());
}

void TextField::set_bordered(bool bordered) {
  // No style sheet here: one would fix the palette the field has now, and the field would no
  // longer follow the appearance of the views it is put into.
  bordered_ = bordered;
  edit_->setFrame(bordered);
  invalidate_intrinsic_content_size();
  edit_->update();
}

void TextField::set_draws_background(bool draws) {
  draws_background_ = draws;
  edit_->update();
}

void TextField::set_alignment(TextAlignment alignment) {
  alignment_ = alignment;
  Qt::Alignment a = Qt::AlignVCenter;
  switch (alignment) {
    case TextAlignment::Right:
      a |= Qt::AlignRight;
      break;
    case TextAlignment::Center:
      a |= Qt::AlignHCenter;
      break;
    case TextAlignment::Justified:
      a |= Qt::AlignJustify;
      break;
    // An alignment without a case of its own is shown as left.
    default:
      a |= Qt::AlignLeft;
  }
  edit_->setAlignment(a);
}

void TextField::set_line_break_mode(LineBreakMode mode) {
  line_break_mode_ = mode;
  edit_->update();
}

// Shortens the text for the three truncating modes and returns it whole for the others.
// string_value still gives the full text.
std::string TextField::displayed_text() const {
  const QString text = edit_->text();
  Qt::TextElideMode mode = Qt::ElideNone;
  switch (line_break_mode_) {
    case LineBreakMode::TruncatingHead:
      mode = Qt::ElideLeft;
      break;
    case LineBreakMode::TruncatingTail:
      mode = Qt::ElideRight;
      break;
    case LineBreakMode::TruncatingMiddle:
      mode = Qt::ElideMiddle;
      break;
    default:
      return text.toStdString();
  }
  // A field 100 wide with an inset of 2 leaves 96 for the text. One narrower than its two insets
  // gets 0 instead of a negative width.
  const int room = std::max(0, edit_->width() - 2 * static_cast<int>(text_inset_));
  return QFontMetrics(edit_->font()).elidedText(text, mode, room).toStdString();
}

// Is -1 when the font was given a size in pixels, as the toolkit then has no point size for it.
double TextField::font_size() const {
  return edit_->font().pointSizeF();
}

void TextField::set_font_size(double points) {
  QFont f = edit_->font();
  f.setPointSizeF(points);
  edit_->setFont(f);
  invalidate_intrinsic_content_size();
}

void TextField::set_system_font(double points) {
  QFont f = QApplication::font();
  // Zero or a negative size keeps the application font's own size.
  if (points > 0) f.setPointSizeF(points);
  edit_->setFont(f);
  invalidate_intrinsic_content_size();
}

pf::Font TextField::font() const {
  return font_of(edit_->font());
}

void TextField::set_font(const pf::Font& font) {
  edit_->setFont(qfont(font));
  invalidate_intrinsic_content_size();
}

void TextField::set_text_inset(double inset) {
  // A negative inset counts as 0. The inset applies to the sides; the room above and below stays
  // kTextInset.
  text_inset_ = std::max(0.0, inset);
  invalidate_intrinsic_content_size();
  edit_->update();
}

void TextField::set_selectable(bool selectable) {
  selectable_ = selectable;
  // An editable field must be selectable, so taking this away also ends editing.
  // set_editable(false) does not touch selectable_, so the value stored above holds.
  if (!selectable) {
    if (editable_) set_editable(false);
    edit_->deselect();
  }
  apply_idle_state();
}

void TextField::set_text_color(std::optional<pf::Color> color) {
  text_color_ = std::move(color);
  apply_text_palette();
}

void TextField::apply_text_palette() {
  // Only the text role is set, so that everything else follows the appearance around the field;
  // a system colour is resolved where it is drawn.
  QPalette palette;
  // With no colour, or a system one, the palette stays empty, and setting it takes back a text
  // colour given earlier and lets the inherited one through.
  if (text_color_ && text_color_->system_name().empty())
    palette.setColor(QPalette::Text, qcolor(*text_color_));
  edit_->setPalette(palette);
  edit_->update();
}

void TextField::set_background_style(BackgroundStyle style) {
  if (background_style_ == style) return;
  background_style_ = style;
  edit_->update();
}

void TextField::set_edits_in_place(bool in_place) {
  in_place_ = in_place;
  apply_idle_state();
}

// Returns false and changes nothing when the field is not editable or is being edited already.
// editing_ is set before apply_idle_state, which makes the widget writable because of it. The
// saved text is what end_editing(true) restores.
bool TextField::begin_editing() {
  if (!editable_ || editing_) return false;
  editing_ = true;
  text_before_edit_ = string_value();
  apply_idle_state();
  edit_->setFocus(Qt::OtherFocusReason);
  edit_->selectAll();
  edit_->update();
  return true;
}

// editing_ is cleared first, because clearFocus below sends a focus-out event whose handler would
// otherwise call this method again. The delegate hears last, when the field is idle once more, and
// it is told of a reverted edit as well as of a kept one.
void TextField::end_editing(bool revert) {
  if (!editing_) return;
  editing_ = false;
  if (revert) set_string_value(text_before_edit_);
  edit_->deselect();
  edit_->setCursorPosition(0);
  apply_idle_state();
  if (edit_->hasFocus()) edit_->clearFocus();
  edit_->update();
  // The delegate may drop the last other hold on the field (a reload of its table).
  std::shared_ptr<pf::Object> keep = shared_from_this();
  if (auto d = delegate_.lock()) {
    try {
      d->control_text_did_end_editing(*this);
    } catch (const std::exception& e) {
      report_failure("Ending an edit", &e);
    } catch (...) {
      report_failure("Ending an edit", nullptr);
    }
  }
}

// The field holds its delegate weakly, so the result is null once the delegate is gone, and the
// pointer stays valid only while somebody else owns the delegate.
TextFieldDelegate* TextField::delegate() const {
  auto d = delegate_.lock();
  return d.get();
}

Size TextField::intrinsic_content_size() const {
  if (is_multiline()) {
    auto document = text_document(wrapping_width());
    // The frame takes 2 on each side, so 4 in each direction.
    const double frame = bordered_ ? 4 : 0;
    return Size{std::ceil(document->idealWidth()) + 2 * text_inset_ + frame,
                std::ceil(document->size().height()) + frame + kTextInset};
  }
  QFontMetricsF fm(edit_->font());
  double frame = bordered_ ? 4 : 0;
  // A bordered field whose font is 15.2 high comes to 16 + 4 + 2 = 22. Rounding up keeps a
  // fractional height from cutting the text.
  double height = std::ceil(fm.height()) + frame + kTextInset;
  // An editable line has no natural width, so its text does not resize it while the user types.
  if (editable_) return Size{kNoIntrinsicMetric, height};
  double width = std::ceil(fm.horizontalAdvance(edit_->text())) + 2 * text_inset_ + frame;
  return Size{width, height};
}

// Below the baseline lie the descent, the lower half of the frame and the lower half of the
// vertical room: a descent of 3.5 in a bordered field gives 3.5 + 2 + 1 = 6.5.
double TextField::baseline_offset_from_bottom() const {
  QFontMetricsF fm(edit_->font());
  return fm.descent() + (bordered_ ? 2 : 0) + kTextInset / 2;
}

// ---- Numbers, actions and notices ----

int64_t TextField::integer_value() const {
  // Reads blanks, an optional sign and the digits after it, and ignores the rest: " 12 kg" gives
  // 12, "-7" gives -7, and "abc" or a lone "-" gives 0.
  const std::string text = string_value();
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    if (value > (INT64_MAX - 9) / 10) break;  // keeps the digits that fit
    value = value * 10 + (text[i] - '0');
  }
  if (!any) return 0;
  return negative ? -value : value;
}

void TextField::set_integer_value(int64_t value) {
  set_string_value(std::to_string(value));
}

void TextField::user_edited() {
  // Set before anyone is told, so that an observer who commits the edit leaves the flag cleared.
  // The hold taken below keeps the field alive while observers run, and the notice carries the
  // field as its object.
  changed_since_commit_ = true;
  text_did_change();
  std::shared_ptr<pf::Object> keep = shared_from_this();
  try {
    pf::NotificationCenter::default_center().post(kTextDidChangeNotification, pf::Value(keep));
  } catch (const std::exception& e) {
    report_failure("A text change notice", &e);
  }
}

void TextField::commit_edit() {
  // Cleared before the action runs: if the action takes the focus away, for instance by opening a
  // window, the focus-out handler finds nothing left to commit and does not run it again.
  changed_since_commit_ = false;
  if (!action_) return;
  std::shared_ptr<pf::Object> keep = shared_from_this();
  try {
    action_();
  } catch (const std::exception& e) {
    report_failure("A field's action", &e);
  } catch (...) {
    report_failure("A field's action", nullptr);
  }
}

// ---- Text on several lines, attributed text ----

void TextField::set_attributed_string_value(const pf::AttributedString& text) {
  // The line editor gets the plain characters, so string_value keeps working, while the runs are
  // stored beside it for text_document. set_string_value would drop the runs.
  edit_->setText(QString::fromStdString(text.string()));
  edit_->setCursorPosition(0);
  attributed_ = text;
  invalidate_intrinsic_content_size();
  edit_->update();
  text_did_change();
}

void TextField::set_preferred_max_layout_width(double width) {
  // Zero, which a negative width also becomes, means that the text wraps at the field's own width.
  preferred_width_ = std::max(0.0, width);
  invalidate_intrinsic_content_size();
}

// Attributed text counts as multi-line even without a line break, because only the text document
// can draw its runs.
bool TextField::is_multiline() const {
  return attributed_.has_value() || edit_->text().contains(u'\n');
}

// The preferred width wins and is used as it is. Otherwise the insets and frame come off the
// field's width: 200 with an inset of 2 and a border gives 200 - 4 - 4 = 192. A result of 0, as
// for a field not laid out yet, means no wrapping.
double TextField::wrapping_width() const {
  if (preferred_width_ > 0) return preferred_width_;
  const double width = frame().size.width - 2 * text_inset_ - (bordered_ ? 4 : 0);
  return width > 0 ? width : 0;
}

// Single lines and texts with a preferred width return at once, since their size does not depend
// on the frame.
void TextField::frame_did_change() {
  // Wrapped text is as high as its lines at the new width.
  if (!is_multiline() || preferred_width_ > 0) return;
  // Only a new width can move the line breaks, so a changed position or height asks for no new
  // layout.
  if (frame().size.width == laid_out_width_) return;
  laid_out_width_ = frame().size.width;
  invalidate_intrinsic_content_size();
}

// Builds a new document at each call, for painting and for measuring alike. The emoji formats are
// merged first and the attributed runs after them, so a run wins where both set the same property.
std::unique_ptr<QTextDocument> TextField::text_document(double wrap_width) const {
  auto document = std::make_unique<QTextDocument>();
  // The toolkit's default margin would add to the measured size and shift the text away from the
  // inset.
  document->setDocumentMargin(0);
  document->setDefaultFont(edit_->font());
  document->setPlainText(edit_->text());
  // A width of -1 tells the toolkit not to wrap.
  document->setTextWidth(wrap_width > 0 ? wrap_width : -1);
  for (const auto& emoji : emoji_formats(edit_->text())) {
    QTextCursor cursor(document.get());
    cursor.setPosition(emoji.start);
    // KeepAnchor turns the two positions into a selection; without it the format would be merged
    // into no text.
    cursor.setPosition(emoji.start + emoji.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(emoji.format);
  }
  if (!attributed_) return document;
  for (const auto& run : attributed_->runs()) {
    QTextCursor cursor(document.get());
    // The run's range goes to the cursor unchanged, so it has to count in UTF-16 units, as the
    // toolkit does.
    cursor.setPosition(static_cast<int>(run.range.location));
    cursor.setPosition(static_cast<int>(run.range.end()), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    for (const auto& [key, value] : run.attributes) {
      // Keys without a branch here, and values of another type than the branch expects, are passed
      // over, and the text keeps the format it had.
      if (key == pf::kLinkAttribute && value.is_string()) {
        format.setAnchor(true);
        format.setAnchorHref(QString::fromStdString(value.as_string()));
      } else if (key == pf::kForegroundColorAttribute) {
        if (const auto c = pf::color_components(value)) {
          const QColor colour =
              QColor::fromRgbF(static_cast<float>(c->red), static_cast<float>(c->green),
                               static_cast<float>(c->blue), static_cast<float>(c->alpha));
          // Components that the toolkit does not accept make an invalid colour, and the run then
          // stays in the field's own colour.
          if (colour.isValid()) format.setForeground(colour);
        }
      } else if (key == pf::kUnderlineStyleAttribute && value.is_number()) {
        format.setFontUnderline(value.as_number() != 0);
      } else if (key == pf::kFontAttribute && value.is_dictionary()) {
        const auto& d = value.as_dictionary();
        const pf::Value* name = d.find("name");
        const pf::Value* size = d.find("size");
        // A missing or empty name means the application font, and a missing or non-positive size
        // keeps the size of the font chosen: a size of 9 alone gives the application font at 9
        // points.
        QFont f = name && name->is_string() && !name->as_string().empty()
                      ? qfont(pf::Font(name->as_string(), pf::Font::kDefaultPointSize))
                      : QApplication::font();
        if (size && size->is_number() && size->as_number() > 0) f.setPointSizeF(size->as_number());
        format.setFont(f, QTextCharFormat::FontPropertiesAll);
      }
    }
    cursor.mergeCharFormat(format);
  }
  return document;
}

// ---- Button -----------------------------------------------------------------------------------

// The button's widget: a push button that draws itself as a check box (or a radio button) while
// its type is the switch (or radio) type, and is as large as one. Its template image follows the
// text colour.
class ButtonWidget : public PaletteFollowing<QPushButton> {
 public:
  explicit ButtonWidget(Button* owner) : owner_(owner) {}

  // As a check box or radio button it needs the indicator, the gap and the text side by side, and
  // the taller of indicator and text: 16 + 6 + 50 makes 72 wide. The style then adds its own
  // margins.
  QSize sizeHint() const override {
    if (!indicator()) return QPushButton::sizeHint();
    QStyleOptionButton option;
    init_option(option);
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, text_without_mnemonic());
    const int indicator_width = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    const QSize contents(
        indicator_width + spacing + text.width(),
        std::max(text.height(), style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this)));
    return style()->sizeFromContents(
        owner_->button_type() == Button::Type::Radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox,
        &option, contents, this);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Only the drawing changes; the widget remains a push button, so clicks, the checked state and
    // the signals work the same for each type.
    if (!indicator()) return QPushButton::paintEvent(event);
    QPainter p(this);
    QStyleOptionButton option;
    init_option(option);
    style()->drawControl(
        owner_->button_type() == Button::Type::Radio ? QStyle::CE_RadioButton : QStyle::CE_CheckBox,
        &option, &p, this);
  }
  bool hitButton(const QPoint& pos) const override {
    // As a check box or radio button it can be clicked anywhere in its rectangle, the label
    // included.
    return indicator() ? rect().contains(pos) : QPushButton::hitButton(pos);
  }

 private:
  bool indicator() const {
    return owner_ && (owner_->button_type() == Button::Type::Switch ||
                      owner_->button_type() == Button::Type::Radio);
  }
  // Returns the text with its ampersand; it is TextShowMnemonic in sizeHint that keeps the mark
  // out of the measured width.
  QString text_without_mnemonic() const { return text(); }
  // initFrom fills in only what widgets have in common, such as palette, font and enabled state.
  // The checked and pressed states must be added by hand, or the style could not show them.
  void init_option(QStyleOptionButton& option) const {
    option.initFrom(this);
    option.text = text();
    option.icon = icon();
    option.iconSize = iconSize();
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (isDown()) option.state |= QStyle::State_Sunken;
  }
  Button* owner_;
};

Button::Button() : View(new ButtonWidget(this)), button_(static_cast<QPushButton*>(widget())) {
  // action_on_press_ decides which of the two signals runs the action, so one click does not run
  // it twice.
  QObject::connect(button_, &QPushButton::clicked, [this](bool) {
    if (action_ && !action_on_press_) action_();
  });
  QObject::connect(button_, &QPushButton::pressed, [this] {
    if (!action_ || !action_on_press_) return;
    // The action may drop the last other hold on the button, which setDown below still needs.
    std::shared_ptr<pf::Object> keep = shared_from_this();
    action_();
    // What the action opened (a menu) took the release: the button is up again.
    button_->setDown(false);
  });
  // The icon is made from the palette's colours, so it has to be made again when they change.
  static_cast<ButtonWidget*>(button_)->on_palette_change = [this] { refresh_image(); };
}

Button::~Button() {
  // The callback captures this view, and the widget is still there while the view is taken apart.
  static_cast<ButtonWidget*>(button_)->on_palette_change = nullptr;
}

void Button::set_image(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  refresh_image();
  invalidate_intrinsic_content_size();
}

// Makes the icon anew for the current palette and pixel ratio, at the image's own size cut to
// whole pixels: 16.5 becomes 16. Without an image the old icon is removed.
void Button::refresh_image() {
  if (!image_) {
    button_->setIcon(QIcon());
    return;
  }
  const Size s = image_->size();
  const QSize size(static_cast<int>(s.width), static_cast<int>(s.height));
  button_->setIconSize(size);
  // Both looks, whatever the button is now.
  button_->setIcon(image_->control_icon(size, button_->devicePixelRatioF(), button_->palette()));
}

// Takes the natural size and leaves the origin where it is.
void Button::size_to_fit() {
  const Size natural = intrinsic_content_size();
  set_frame(Rect(frame().origin.x, frame().origin.y, natural.width, natural.height));
}

std::shared_ptr<Button> Button::make(const Rect& frame) {
  auto b = std::make_shared<Button>();
  b->set_frame(frame);
  return b;
}

pf::ClassInfo& Button::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSButton", &View::klass());
  return c;
}

std::string Button::title() const {
  return button_->text().toStdString();
}

void Button::set_title(const std::string& title) {
  button_->setText(QString::fromStdString(title));
  invalidate_intrinsic_content_size();
}

void Button::set_bordered(bool bordered) {
  bordered_ = bordered;
  button_->setFlat(!bordered);
  invalidate_intrinsic_content_size();
}

void Button::set_system_font(double points) {
  QFont font = QApplication::font();
  if (points > 0) font.setPointSizeF(points);
  button_->setFont(font);
  invalidate_intrinsic_content_size();
}

double Button::font_size() const {
  return button_->font().pointSizeF();
}

void Button::set_button_type(Type type) {
  type_ = type;
  // Types other than the momentary one keep a state, which a click toggles. The size hint depends
  // on the type as well, hence the geometry update below.
  button_->setCheckable(type != Type::MomentaryLight);
  button_->updateGeometry();
  button_->update();
  invalidate_intrinsic_content_size();
}

bool Button::is_enabled() const {
  return button_->isEnabled();
}

void Button::set_enabled(bool enabled) {
  button_->setEnabled(enabled);
}

int Button::state() const {
  return button_->isChecked() ? kOnState : kOffState;
}

// Any value but kOffState counts as on and reads back as kOnState. A momentary button is not
// checkable and stays off. The action does not run, as setChecked emits no click.
void Button::set_state(int state) {
  button_->setChecked(state != kOffState);
}

void Button::perform_click() {
  // Sends pressed, released and clicked in turn, so the action runs whichever of the two signals
  // it waits for. A disabled button does nothing.
  button_->click();
}

Size Button::intrinsic_content_size() const {
  QSize hint = button_->sizeHint();
  return Size{static_cast<double>(hint.width()), static_cast<double>(hint.height())};
}

// ---- Image and font ----

pf::Font Button::font() const {
  return font_of(button_->font());
}

void Button::set_font(const pf::Font& font) {
  button_->setFont(qfont(font));
  invalidate_intrinsic_content_size();
}

// ---- ScrollView -------------------------------------------------------------------------------

namespace {

// The scroll area, with room above its visible area for a find bar.
class FindBarScrollArea : public QScrollArea {
 public:
  using QAbstractScrollArea::setViewportMargins;
  // The find bar is in no layout, so its view has to place it again after each resize. Empty while
  // the view is being built or destroyed.
  std::function<void()> resized;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    if (resized) resized();
  }
};

}  // namespace

ScrollView::ScrollView() : View(new FindBarScrollArea), area_(static_cast<QScrollArea*>(widget())) {
  area_->setWidgetResizable(false);
  static_cast<FindBarScrollArea*>(area_)->resized = [this] { place_find_bar(); };
  update_policies();
}

// A widget deletes its children, so the find bar and the document must leave the scroll area
// before it goes. Their host is reset only if it is still this view, since another one may have
// taken them over.
ScrollView::~ScrollView() {
  static_cast<FindBarScrollArea*>(area_)->resized = nullptr;
  // The find bar's widget belongs to its view.
  if (find_bar_) {
    find_bar_->widget()->setParent(nullptr);
    if (find_bar_->host_view() == this) find_bar_->set_host_view(nullptr);
  }
  // The document view's widget belongs to the document view, not to the scroll area.
  if (document_) {
    area_->takeWidget();
    if (document_->host_view() == this) document_->set_host_view(nullptr);
  }
}

std::shared_ptr<ScrollView> ScrollView::make(const Rect& frame) {
  auto s = std::make_shared<ScrollView>();
  s->set_frame(frame);
  return s;
}

pf::ClassInfo& ScrollView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSScrollView", &View::klass());
  return c;
}

void ScrollView::set_document_view(const std::shared_ptr<View>& view) {
  if (document_ == view) return;
  if (document_) {
    // Taken out explicitly because setWidget would delete the widget it replaces.
    area_->takeWidget();
    if (document_->host_view() == this) document_->set_host_view(nullptr);
  }
  document_ = view;
  if (view) {
    if (view->superview()) view->remove_from_superview();
    // A view that scrolls itself is stretched to the visible area and moves its own contents; any
    // other keeps its size and is scrolled by the area.
    area_->setWidgetResizable(dynamic_cast<SelfScrollingView*>(view.get()) != nullptr);
    view->set_host_view(this);
    area_->setWidget(view->widget());
    // A widget is hidden when it gets a new parent, so its visibility is set again from the view's
    // own flag.
    view->widget()->setVisible(!view->is_hidden());
  }
  update_policies();
}

void ScrollView::set_find_bar_view(const std::shared_ptr<View>& view) {
  if (find_bar_ == view) return;
  if (find_bar_) {
    find_bar_->widget()->hide();
    find_bar_->widget()->setParent(nullptr);
    if (find_bar_->host_view() == this) find_bar_->set_host_view(nullptr);
  }
  find_bar_ = view;
  if (view) {
    if (view->superview()) view->remove_from_superview();
    view->set_host_view(this);
    // Its parent is the area and not the viewport, so the bar stays in place while the document
    // scrolls.
    view->widget()->setParent(area_);
  }
  place_find_bar();
}

void ScrollView::set_find_bar_visible(bool visible) {
  find_bar_visible_ = visible;
  place_find_bar();
}

// Runs after a change of the bar or its visibility and after each resize. A hidden or absent bar
// gives its room back to the document.
void ScrollView::place_find_bar() {
  auto* area = static_cast<FindBarScrollArea*>(area_);
  if (!find_bar_ || !find_bar_visible_) {
    if (find_bar_) find_bar_->widget()->hide();
    area->setViewportMargins(0, 0, 0, 0);
    return;
  }
  QWidget* bar = find_bar_->widget();
  // The bar's natural height (a bar without a layout of its own has none: its minimum).
  const int height = std::max({bar->sizeHint().height(), bar->minimumHeight(), 0});
  const int frame = area->frameWidth();
  // The margin moves the visible area down by the bar's height, so the bar covers no part of the
  // document. In an area 300 wide with a frame of 1, the bar starts at 1, 1 and is 298 wide.
  area->setViewportMargins(0, height, 0, 0);
  find_bar_->set_frame(Rect(frame, frame, std::max(0, area->width() - 2 * frame), height));
  bar->show();
  bar->raise();
}

void ScrollView::set_has_vertical_scroller(bool has) {
  vertical_ = has;
  update_policies();
}

void ScrollView::set_has_horizontal_scroller(bool has) {
  horizontal_ = has;
  update_policies();
}

void ScrollView::set_autohides_scrollers(bool autohides) {
  autohides_ = autohides;
  update_policies();
}

void ScrollView::set_draws_background(bool draws) {
  draws_background_ = draws;
  // The fill and the frame go together: a view without a background also loses its border.
  area_->viewport()->setAutoFillBackground(draws);
  area_->setFrameShape(draws ? QFrame::StyledPanel : QFrame::NoFrame);
}

void ScrollView::set_vertical_scroller_appearance(std::optional<std::string> name) {
  scroller_appearance_ = std::move(name);
  // Without a name the empty palette lets the scroll bar follow the appearance around it again.
  area_->verticalScrollBar()->setPalette(
      scroller_appearance_ ? palette_for_appearance(*scroller_appearance_) : QPalette());
}

// Has to run after a change of the document view or of one of the three scroller flags. A wanted
// scroller is shown as needed with autohiding and permanently without it; an unwanted one stays
// off.
void ScrollView::update_policies() {
  auto policy = [this](bool has) {
    if (!has) return Qt::ScrollBarAlwaysOff;
    return autohides_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  };
  // A view that scrolls itself gets the flags and shows its own scrollers. The area's are switched
  // off, or there would be two sets.
  if (auto* self_scrolling = dynamic_cast<SelfScrollingView*>(document_.get())) {
    self_scrolling->set_scrollers(vertical_, horizontal_, autohides_);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return;
  }
  area_->setVerticalScrollBarPolicy(policy(vertical_));
  area_->setHorizontalScrollBarPolicy(policy(horizontal_));
}

}  // namespace platform::appkit
