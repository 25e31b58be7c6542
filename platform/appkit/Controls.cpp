#include "platform/appkit/Controls.h"

#include <QColor>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace platform::appkit {

// ---- TextField --------------------------------------------------------------------------------

namespace {
// Room that the text field keeps around its text.
constexpr double kTextInset = 2;
}  // namespace

TextField::TextField() : View(new QLineEdit), edit_(static_cast<QLineEdit*>(widget())) {
  QObject::connect(edit_, &QLineEdit::textEdited,
                   [this](const QString&) { invalidate_intrinsic_content_size(); });
}

std::shared_ptr<TextField> TextField::make(const Rect& frame) {
  auto t = std::make_shared<TextField>();
  t->set_frame(frame);
  return t;
}

std::shared_ptr<TextField> TextField::label(const std::string& text) {
  auto t = make();
  t->set_editable(false);
  t->set_bordered(false);
  t->set_string_value(text);
  return t;
}

pf::ClassInfo& TextField::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTextField", &View::klass());
  return c;
}

std::string TextField::string_value() const {
  return edit_->text().toStdString();
}

void TextField::set_string_value(const std::string& text) {
  edit_->setText(QString::fromStdString(text));
  edit_->setCursorPosition(0);
  invalidate_intrinsic_content_size();
}

std::string TextField::placeholder_string() const {
  return edit_->placeholderText().toStdString();
}

void TextField::set_placeholder_string(const std::string& text) {
  edit_->setPlaceholderText(QString::fromStdString(text));
}

void TextField::set_editable(bool editable) {
  editable_ = editable;
  edit_->setReadOnly(!editable);
  edit_->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
  invalidate_intrinsic_content_size();
}

void TextField::set_bordered(bool bordered) {
  bordered_ = bordered;
  edit_->setFrame(bordered);
  edit_->setAttribute(Qt::WA_TranslucentBackground, !bordered);
  if (!bordered)
    edit_->setStyleSheet("QLineEdit { background: transparent; border: none; }");
  else
    edit_->setStyleSheet(QString());
  invalidate_intrinsic_content_size();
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
    default:
      a |= Qt::AlignLeft;
  }
  edit_->setAlignment(a);
}

double TextField::font_size() const {
  return edit_->font().pointSizeF();
}

void TextField::set_font_size(double points) {
  QFont f = edit_->font();
  f.setPointSizeF(points);
  edit_->setFont(f);
  invalidate_intrinsic_content_size();
}

void TextField::set_text_color(std::optional<pf::Color> color) {
  text_color_ = std::move(color);
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Text,
                   text_color_ ? qcolor(*text_color_) : QPalette().color(QPalette::Text));
  edit_->setPalette(palette);
}

Size TextField::intrinsic_content_size() const {
  QFontMetricsF fm(edit_->font());
  double frame = bordered_ ? 4 : 0;
  double height = std::ceil(fm.height()) + frame + kTextInset;
  if (editable_) return Size{kNoIntrinsicMetric, height};
  double width = std::ceil(fm.horizontalAdvance(edit_->text())) + 2 * kTextInset + frame;
  return Size{width, height};
}

double TextField::baseline_offset_from_bottom() const {
  QFontMetricsF fm(edit_->font());
  return fm.descent() + (bordered_ ? 2 : 0) + kTextInset / 2;
}

// ---- Button -----------------------------------------------------------------------------------

Button::Button() : View(new QPushButton), button_(static_cast<QPushButton*>(widget())) {
  QObject::connect(button_, &QPushButton::clicked, [this](bool) {
    if (action_) action_();
  });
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

void Button::set_button_type(Type type) {
  type_ = type;
  button_->setCheckable(type != Type::MomentaryLight);
}

bool Button::is_enabled() const {
  return button_->isEnabled();
}

void Button::set_enabled(bool enabled) {
  button_->setEnabled(enabled);
}

int Button::state() const {
  return button_->isChecked() ? 1 : 0;
}

void Button::set_state(int state) {
  button_->setChecked(state != 0);
}

void Button::perform_click() {
  button_->click();
}

Size Button::intrinsic_content_size() const {
  QSize hint = button_->sizeHint();
  return Size{static_cast<double>(hint.width()), static_cast<double>(hint.height())};
}

// ---- ScrollView -------------------------------------------------------------------------------

ScrollView::ScrollView() : View(new QScrollArea), area_(static_cast<QScrollArea*>(widget())) {
  area_->setWidgetResizable(false);
  update_policies();
}

ScrollView::~ScrollView() {
  // The document view's widget belongs to the document view, not to the scroll area.
  if (document_) area_->takeWidget();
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
  if (document_) area_->takeWidget();
  document_ = view;
  if (view) {
    if (view->superview()) view->remove_from_superview();
    area_->setWidgetResizable(dynamic_cast<SelfScrollingView*>(view.get()) != nullptr);
    area_->setWidget(view->widget());
    view->widget()->setVisible(!view->is_hidden());
  }
  update_policies();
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

void ScrollView::update_policies() {
  auto policy = [this](bool has) {
    if (!has) return Qt::ScrollBarAlwaysOff;
    return autohides_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  };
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
