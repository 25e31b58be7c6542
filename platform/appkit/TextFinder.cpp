#include "platform/appkit/TextFinder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "platform/appkit/Actions.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/LineEdit.h"
#include "platform/appkit/PlainText.h"
#include "platform/appkit/Responder.h"
#include "platform/appkit/TextView.h"

namespace platform::appkit {

namespace {

// A line field that reports Return, Shift-Return and Escape, and hands the undo and redo keys to
// the text while the text's change is the newer one (`undo_is_for_text`).
class FindField : public LineEdit {
 public:
  std::function<void(bool shift)> on_return;
  std::function<void()> on_escape;
  std::function<bool()> undo_is_for_text;
  std::function<void(bool redo)> on_text_undo;
  // The bar's own: the field has the keyboard focus.
  std::function<void()> on_focus;

 protected:
  void focusInEvent(QFocusEvent* e) override {
    LineEdit::focusInEvent(e);
    if (on_focus) on_focus();
  }
  bool event(QEvent* e) override {
    // Claimed before the field's own undo, and before a menu's shortcut on the same key.
    if (e->type() == QEvent::ShortcutOverride && is_text_undo_key(static_cast<QKeyEvent*>(e))) {
      e->accept();
      return true;
    }
    return QLineEdit::event(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (is_text_undo_key(e) && on_text_undo) {
      on_text_undo(e->matches(QKeySequence::Redo));
      return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && on_return) {
      on_return((e->modifiers() & Qt::ShiftModifier) != 0);
      return;
    }
    if (e->key() == Qt::Key_Escape && on_escape) {
      on_escape();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }

 private:
  bool is_text_undo_key(QKeyEvent* e) const {
    return (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) && undo_is_for_text &&
           undo_is_for_text();
  }
};

// The bar's own widget: the window's chrome, drawn in the window's appearance. Inherited from the
// page it stands in, its colours would mix: the editor's white page gave its base and window
// colours to the bar, under the dark appearance's light text, and the find field was unreadable.
// It takes every colour of its window's palette, and takes them again when that one changes.
//
// A click in the bar (its buttons, its label, its margins) puts the keyboard focus into the field
// that last had it, as the platform's find bar leaves it: the buttons take the focus from the Tab
// key only, and without a widget of its own to take it the click gave the focus to the scroll
// view around the bar, where no key reached anything and the bar's Undo was out of reach.
class FindBarWidget : public QWidget {
 public:
  FindBarWidget() {
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
  }

  // The field that had the focus last (the find field at first).
  QPointer<QLineEdit> field;

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    if (field && field->isVisibleTo(this)) field->setFocus(e->reason());
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) follow_window();
    return QWidget::event(e);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == window_ && e->type() == QEvent::PaletteChange) take_window_palette();
    return false;
  }

 private:
  void follow_window() {
    QWidget* top = window() == this ? nullptr : window();
    if (top != window_) {
      if (window_) window_->removeEventFilter(this);
      window_ = top;
      if (window_) window_->installEventFilter(this);
    }
    take_window_palette();
  }
  void take_window_palette() {
    if (!window_) return;
    const QPalette& from = window_->palette();
    QPalette all;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
      for (int r = 0; r < QPalette::NColorRoles; ++r) {
        const auto group = static_cast<QPalette::ColorGroup>(g);
        const auto role = static_cast<QPalette::ColorRole>(r);
        all.setBrush(group, role, from.brush(group, role));
      }
    setPalette(all);
  }
  QPointer<QWidget> window_;
};

}  // namespace

// ---- The bar -----------------------------------------------------------------------------------

// The find bar's widgets: its fields and buttons call back into the finder while it lives. As the
// first responder (the focus in the bar) it takes Undo and Redo for the text while the text's
// change is the newer one; otherwise the focused field takes them.
class FindBarView : public View, public Responder {
 public:
  FindBarView() : View(new FindBarWidget) {
    QWidget* w = widget();
    auto* rows = new QVBoxLayout(w);
    rows->setContentsMargins(8, 5, 8, 5);
    rows->setSpacing(4);

    auto* find_row = new QHBoxLayout;
    find_field = new FindField;
    find_field->setPlaceholderText("Find");
    find_field->setClearButtonEnabled(true);
    status = new QLabel;
    status->setMinimumWidth(80);
    previous = new QPushButton("Previous");
    next = new QPushButton("Next");
    done = new QPushButton("Done");
    for (QPushButton* b : {previous, next, done})
      b->setFocusPolicy(Qt::TabFocus);
    find_row->addWidget(find_field, 1);
    find_row->addWidget(status);
    find_row->addWidget(previous);
    find_row->addWidget(next);
    find_row->addWidget(done);
    rows->addLayout(find_row);

    replace_row = new QWidget;
    auto* replace_layout = new QHBoxLayout(replace_row);
    replace_layout->setContentsMargins(0, 0, 0, 0);
    replace_field = new FindField;
    replace_field->setPlaceholderText("Replace");
    replace = new QPushButton("Replace");
    replace_all = new QPushButton("All");
    for (QPushButton* b : {replace, replace_all})
      b->setFocusPolicy(Qt::TabFocus);
    replace_layout->addWidget(replace_field, 1);
    replace_layout->addWidget(replace);
    replace_layout->addWidget(replace_all);
    rows->addWidget(replace_row);
    replace_row->hide();

    auto* bar = static_cast<FindBarWidget*>(w);
    bar->field = find_field;
    for (FindField* field : {find_field, replace_field})
      field->on_focus = [bar, field] { bar->field = field; };
  }

  // Connects the widgets to the finder; null disconnects them.
  void attach(TextFinder* finder) {
    finder_ = finder;
    // Only the bar's own connections: the fields' own keep theirs (their emoji formats).
    QObject::disconnect(find_field, nullptr, widget(), nullptr);
    QObject::disconnect(replace_field, nullptr, widget(), nullptr);
    for (QPushButton* b : {previous, next, done, replace, replace_all})
      QObject::disconnect(b, nullptr, nullptr, nullptr);
    for (FindField* field : {find_field, replace_field}) {
      field->on_return = nullptr;
      field->on_escape = nullptr;
      field->undo_is_for_text = nullptr;
      field->on_text_undo = nullptr;
    }
    if (!finder) return;
    QObject::connect(find_field, &QLineEdit::textEdited, widget(), [this](const QString& text) {
      if (!finder_) return;
      finder_->field_edited();
      finder_->find_string_edited(u16(text));
    });
    QObject::connect(replace_field, &QLineEdit::textEdited, widget(), [this](const QString& text) {
      if (!finder_) return;
      finder_->field_edited();
      finder_->replace_ = u16(text);
    });
    for (FindField* field : {find_field, replace_field}) {
      field->undo_is_for_text = [this] { return finder_ && finder_->is_undo_for_text(); };
      field->on_text_undo = [this](bool redo) {
        if (finder_) finder_->undo_in_text(redo);
      };
    }
    auto act = [this](QPushButton* button, int64_t action) {
      QObject::connect(button, &QPushButton::clicked, widget(), [this, action] {
        if (finder_) finder_->perform_action(action);
      });
    };
    act(previous, TextFinder::PreviousMatch);
    act(next, TextFinder::NextMatch);
    act(done, TextFinder::HideFindInterface);
    act(replace, TextFinder::Replace);
    act(replace_all, TextFinder::ReplaceAll);
    find_field->on_return = [this](bool shift) {
      if (finder_)
        finder_->perform_action(shift ? TextFinder::PreviousMatch : TextFinder::NextMatch);
    };
    replace_field->on_return = [this](bool) {
      if (finder_) finder_->perform_action(TextFinder::ReplaceAndFind);
    };
    auto escape = [this] {
      if (finder_) finder_->perform_action(TextFinder::HideFindInterface);
    };
    find_field->on_escape = escape;
    replace_field->on_escape = escape;
  }

  // The bar is no view of the text's own, so the chain from the bar passes the text's enclosing
  // views but not the text: the bar hands the find commands to the text it searches, which answers
  // them as it does with the focus in the text (and puts the bar into its scroll view first).
  bool responds_to_action(const std::string& action) const override {
    if (action == actions::kPerformTextFinderAction) {
      const TextView* text = finder_ ? finder_->client() : nullptr;
      return text && text->responds_to_action(action);
    }
    return (action == actions::kUndo || action == actions::kRedo) && finder_ &&
           finder_->is_undo_for_text();
  }
  bool validate_user_interface_item(UserInterfaceItem& item) override {
    TextView* text = finder_ ? finder_->client() : nullptr;
    return text && text->validate_user_interface_item(item);
  }
  void perform_action(const std::string& action, UserInterfaceItem& sender) override {
    if (!finder_) return;
    if (action == actions::kPerformTextFinderAction) {
      if (TextView* text = finder_->client()) text->perform_action(action, sender);
      return;
    }
    finder_->undo_in_text(action == actions::kRedo);
  }

  void show_state(const TextFinder& finder, bool replacing) {
    if (find_field->text() != qstring(finder.find_string()))
      find_field->setText(qstring(finder.find_string()));
    if (replace_field->text() != qstring(finder.replace_string()))
      replace_field->setText(qstring(finder.replace_string()));
    status->setText(QString::fromStdString(finder.status()));
    const bool can_find = !finder.find_string().empty();
    previous->setEnabled(can_find);
    next->setEnabled(can_find);
    replace->setEnabled(can_find);
    replace_all->setEnabled(can_find);
    replace_row->setVisible(replacing);
    if (!replacing) static_cast<FindBarWidget*>(widget())->field = find_field;
  }

  FindField* find_field;
  FindField* replace_field;
  QLabel* status;
  QPushButton* previous;
  QPushButton* next;
  QPushButton* done;
  QWidget* replace_row;
  QPushButton* replace;
  QPushButton* replace_all;

 private:
  TextFinder* finder_ = nullptr;
};

// ---- The finder --------------------------------------------------------------------------------

TextFinder::TextFinder() = default;

TextFinder::~TextFinder() {
  if (!bar_) return;
  bar_->attach(nullptr);
  if (auto container = container_.lock())
    if (container->find_bar_view() == bar_) container->set_find_bar_view(nullptr);
}

void TextFinder::set_find_bar_container(const std::shared_ptr<ScrollView>& container) {
  auto old = container_.lock();
  if (old == container) return;
  if (old && bar_ && old->find_bar_view() == bar_) {
    old->set_find_bar_visible(false);
    old->set_find_bar_view(nullptr);
  }
  container_ = container;
}

std::shared_ptr<View> TextFinder::find_bar_view() {
  if (!bar_) {
    bar_ = std::make_shared<FindBarView>();
    bar_->attach(this);
  }
  return bar_;
}

bool TextFinder::is_find_bar_visible() const {
  auto container = container_.lock();
  return bar_ && container && container->find_bar_view() == bar_ &&
         container->is_find_bar_visible();
}

bool TextFinder::is_editable() const {
  return client_ && client_->is_editable();
}

void TextFinder::set_find_string(std::u16string text) {
  find_ = std::move(text);
  update_status();
}

void TextFinder::set_replace_string(std::u16string text) {
  replace_ = std::move(text);
  if (bar_) bar_->show_state(*this, replacing_);
}

bool TextFinder::validate_action(int64_t action) const {
  if (!client_) return false;
  switch (action) {
    case ShowFindInterface:
      return true;
    case ShowReplaceInterface:
      return is_editable();
    case NextMatch:
    case PreviousMatch:
      return !find_.empty();
    case Replace:
    case ReplaceAndFind:
    case ReplaceAll:
      return is_editable() && !find_.empty();
    case ReplaceAllInSelection:
      return is_editable() && !find_.empty() && client_->selected_range().length > 0;
    case SetSearchString:
      return client_->selected_range().length > 0;
    case HideFindInterface:
      return is_find_bar_visible();
    case HideReplaceInterface:
      return is_replace_visible();
    default:
      // Selecting every match needs several selections; any other code is no action.
      return false;
  }
}

void TextFinder::perform_action(int64_t action) {
  if (!validate_action(action)) return;
  switch (action) {
    case ShowFindInterface:
      show_bar(false);
      break;
    case ShowReplaceInterface:
      show_bar(true);
      break;
    case NextMatch:
      find(true);
      break;
    case PreviousMatch:
      find(false);
      break;
    case Replace:
      replace_current();
      break;
    case ReplaceAndFind:
      replace_current();
      find(true);
      break;
    case ReplaceAll:
      replace_all(std::nullopt);
      break;
    case ReplaceAllInSelection:
      replace_all(client_->selected_range());
      break;
    case SetSearchString: {
      const TextRange s = client_->selected_range();
      set_find_string(std::u16string(client_->string16().substr(static_cast<size_t>(s.location),
                                                                static_cast<size_t>(s.length))));
      break;
    }
    case HideFindInterface:
      hide_bar();
      break;
    case HideReplaceInterface:
      replacing_ = false;
      if (bar_) bar_->show_state(*this, false);
      if (auto container = container_.lock()) container->set_find_bar_visible(true);
      break;
    default:
      break;
  }
}

void TextFinder::show_bar(bool replacing) {
  auto container = container_.lock();
  if (!container) return;
  auto bar = find_bar_view();
  replacing_ = replacing;
  update_status();
  if (container->find_bar_view() != bar) container->set_find_bar_view(bar);
  container->set_find_bar_visible(true);
  bar_->find_field->setFocus(Qt::ShortcutFocusReason);
  bar_->find_field->selectAll();
}

void TextFinder::hide_bar() {
  if (auto container = container_.lock()) container->set_find_bar_visible(false);
  replacing_ = false;
  if (client_) client_->text_edit()->setFocus(Qt::OtherFocusReason);
}

std::vector<TextFinder::TextRange> TextFinder::matches() const {
  std::vector<TextRange> out;
  if (!client_ || find_.empty()) return out;
  // Read in place: the count follows every change of the text while the bar shows.
  const QStringView text(client_->string16());
  const QStringView needle(find_);
  for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive))
    out.push_back(TextRange{at, needle.size()});
  return out;
}

void TextFinder::client_text_changed() {
  if (is_find_bar_visible()) update_status();
}

void TextFinder::find(bool forward, bool from_selection_start) {
  if (!client_ || find_.empty()) return;
  const QString text = qstring(client_->string16());
  const QString needle = qstring(find_);
  const TextRange s = client_->selected_range();
  qsizetype at;
  if (forward) {
    const qsizetype from = from_selection_start ? s.location : s.end();
    at = text.indexOf(needle, from, Qt::CaseInsensitive);
    if (at < 0) at = text.indexOf(needle, 0, Qt::CaseInsensitive);
  } else {
    at = s.location > 0 ? text.lastIndexOf(needle, s.location - 1, Qt::CaseInsensitive) : -1;
    if (at < 0) at = text.lastIndexOf(needle, -1, Qt::CaseInsensitive);
  }
  if (at < 0) {
    status_ = "Not found";
    if (bar_) bar_->show_state(*this, replacing_);
    return;
  }
  const TextRange match{at, needle.size()};
  client_->set_selected_range(match);
  client_->scroll_range_to_visible(match);
  update_status();
}

bool TextFinder::selection_is_match() const {
  const TextRange s = client_->selected_range();
  if (s.length != static_cast<int64_t>(find_.size())) return false;
  const std::u16string_view selected =
      std::u16string_view(client_->string16())
          .substr(static_cast<size_t>(s.location), static_cast<size_t>(s.length));
  return qstring(selected).compare(qstring(find_), Qt::CaseInsensitive) == 0;
}

void TextFinder::replace_current() {
  if (!selection_is_match()) {
    find(true);
    return;
  }
  const TextRange s = client_->selected_range();
  client_->break_undo_coalescing();
  if (!client_->insert_text(std::u16string_view(replace_), s)) return;
  client_->set_selected_range(TextRange{s.location, static_cast<int64_t>(replace_.size())});
  update_status();
}

void TextFinder::replace_all(std::optional<TextRange> within) {
  std::vector<TextRange> found = matches();
  if (within)
    std::erase_if(found, [&](const TextRange& m) {
      return m.location < within->location || m.end() > within->end();
    });
  if (found.empty()) {
    status_ = "Not found";
    if (bar_) bar_->show_state(*this, replacing_);
    return;
  }
  // One replacement from the first match to the end of the last: one change, one undo step.
  const std::u16string& text = client_->string16();
  const TextRange span{found.front().location, found.back().end() - found.front().location};
  std::u16string replaced;
  int64_t at = span.location;
  for (const TextRange& m : found) {
    replaced.append(text, static_cast<size_t>(at), static_cast<size_t>(m.location - at));
    replaced += replace_;
    at = m.end();
  }
  client_->break_undo_coalescing();
  if (!client_->insert_text(std::u16string_view(replaced), span)) return;
  if (within)
    client_->set_selected_range(TextRange{
        within->location, within->length + static_cast<int64_t>(replaced.size()) - span.length});
  status_ = std::to_string(found.size()) + " replaced";
  if (bar_) bar_->show_state(*this, replacing_);
}

void TextFinder::field_edited() {
  if (client_) field_edited_at_ = client_->change_count();
}

bool TextFinder::is_undo_for_text() const {
  return client_ && (!field_edited_at_ || *field_edited_at_ != client_->change_count());
}

void TextFinder::undo_in_text(bool redo) {
  if (!client_) return;
  if (redo)
    client_->redo();
  else
    client_->undo();
  update_status();
}

void TextFinder::find_string_edited(std::u16string text) {
  find_ = std::move(text);
  if (incremental_ && !find_.empty()) {
    find(true, true);
    return;
  }
  update_status();
}

void TextFinder::update_status() {
  if (find_.empty()) {
    status_.clear();
  } else {
    const size_t count = matches().size();
    status_ = count == 0   ? "Not found"
              : count == 1 ? "1 match"
                           : std::to_string(count) + " matches";
  }
  if (bar_) bar_->show_state(*this, replacing_);
}

}  // namespace platform::appkit
