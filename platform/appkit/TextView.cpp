/*
 * Keeps a Qt plain text widget and a TextStorage in step, and carries undo, display attributes,
 * spelling marks, keys, drops and named actions for them. An edit that is typed, pasted or
 * replayed by undo goes into the Qt document first; the document's change signal then leads to
 * contents_changed, which updates the storage, the undo record and the marks. A load of a whole
 * text skips that path and sets both sides itself. Attributes go the other way, from the storage
 * into the layouts of the text blocks. Two counters steer the signals: while quiet_ is up
 * contents_changed ignores what it hears, and while changing_ is up cursor_moved does. Both sides
 * count UTF-16 units, so positions pass between them unconverted.
 */
#include "platform/appkit/TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "platform/appkit/Actions.h"
#include "platform/appkit/Bindings.h"
#include "platform/appkit/ClipboardState.h"
#include "platform/appkit/EmojiText.h"
#include "platform/appkit/Fonts.h"
#include "platform/appkit/PlainText.h"
#include "platform/appkit/SpellingMarks.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform::appkit {

namespace {

// The document's font: the face the view's font names, falling back on a fixed-pitch font.
QFont document_font(const pf::Font& font) {
  QFont f = qfont(font);
  f.setStyleHint(QFont::TypeWriter);
  return f;
}

// Sets just the properties the attributes name, so that what is left out falls through to the
// document's font and the palette. The font goes in before the traits: it writes weight and slant
// itself, and would otherwise wipe out a bold or italic asked for on top of it.
QTextCharFormat char_format(const TextAttributes& a, const pf::Font& view_font) {
  QTextCharFormat format;
  if (a.foreground) format.setForeground(qcolor(*a.foreground));
  if (a.background) format.setBackground(qcolor(*a.background));
  // A style of 0 means no underline; any other value draws the same single line.
  if (a.underline && *a.underline != 0) format.setFontUnderline(true);
  if (a.link) format.setAnchorHref(QString::fromStdString(*a.link));
  if (a.font) {
    const QFont f = qfont(*a.font);
    format.setFontFamilies(f.families());
    // A font without a positive size takes the view's: with the view at 12 points, a font of size
    // 0 is shown at 12.
    format.setFontPointSize(a.font->point_size() > 0 ? a.font->point_size()
                                                     : view_font.point_size());
    format.setFontStyleName(f.styleName());
    format.setFontWeight(f.weight());
    format.setFontItalic(f.italic());
  }
  // Only the two bits that add a trait have a look of their own; the bits that take one away are
  // masked out here.
  const unsigned traits = a.font_traits & (kBoldFontMask | kItalicFontMask);
  if (traits & kBoldFontMask) format.setFontWeight(QFont::Bold);
  if (traits & kItalicFontMask) format.setFontItalic(true);
  // A face named by its style is matched by that name alone: bold or italic over it asks for the
  // family's face of that weight and slant instead.
  if (traits && (!view_font.face_name().empty() || (a.font && !a.font->face_name().empty())))
    format.setFontStyleName(QString());
  return format;
}

// Lets show_attributes leave a block alone when nothing in it would look different. The order
// counts too: the layout merges overlapping formats in order, so the same ranges in another order
// can look different.
bool same_formats(const QList<QTextLayout::FormatRange>& a,
                  const QList<QTextLayout::FormatRange>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].start != b[i].start || a[i].length != b[i].length || a[i].format != b[i].format)
      return false;
  return true;
}

}  // namespace

// ---- The widget --------------------------------------------------------------------------------

// The Qt side of the view. The document's own undo is off: the view's undo manager keeps the
// history, so the platform's undo keys and menu items are routed to it. The caret is drawn here
// (in the view's caret colour), and clicks and wheel turns in the margins beside the text column
// reach the text.
class TextEditWidget : public QPlainTextEdit {
 public:
  explicit TextEditWidget(TextView* owner) : owner_(owner) {
    setFrameShape(QFrame::NoFrame);
    // A width of 0 hides the widget's own caret; paintEvent draws one two pixels wide in its
    // place.
    setCursorWidth(0);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    document()->setUndoRedoEnabled(false);
    // The flash time is a whole cycle of on and off, so each phase gets half: 1000 ms gives 500.
    // The floor of 100 ms keeps the interval sensible when blinking is switched off and the flash
    // time is 0; restart_blink does not start the timer then.
    blink_.setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
    QObject::connect(&blink_, &QTimer::timeout, this, [this] {
      caret_on_ = !caret_on_;
      update_caret();
    });
    QObject::connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
      restart_blink();
      if (owner_) owner_->cursor_moved();
    });
  }

  // Shows the caret at once and begins a fresh phase, so it stays solid while it moves or text is
  // typed. Without focus, or with blinking switched off, the timer stands still and caret_on_
  // stays true; paintEvent checks the focus for itself.
  void restart_blink() {
    caret_on_ = true;
    if (hasFocus() && QApplication::cursorFlashTime() > 0)
      blink_.start();
    else
      blink_.stop();
    update_caret();
  }

  // Repaints the old place and the new one together, as otherwise the caret would stay painted
  // where it was. The rectangle is widened by two pixels on each side because the widget reports
  // its caret with width 0, while paintEvent fills two pixels.
  void update_caret() {
    const QRect now = cursorRect().adjusted(-2, 0, 2, 0);
    viewport()->update(last_caret_.united(now));
    last_caret_ = now;
  }

  // Lays the text out again for the present width of the text area.
  void relayout() {
    // The widget wraps its lines again only when a resize event reports a changed width. The
    // invalid old size of -1 differs from any real width, so the present size passes as a change.
    // The base handler is called directly, so the override's will_draw does not run.
    QResizeEvent resized(size(), QSize(-1, -1));
    QPlainTextEdit::resizeEvent(&resized);
  }

  using QAbstractScrollArea::viewportMargins;
  using QPlainTextEdit::contentOffset;
  using QPlainTextEdit::firstVisibleBlock;
  using QPlainTextEdit::setViewportMargins;

  // An invalid colour stands for none: paintEvent then uses the palette's text colour.
  QColor caret_color;
  TextView* owner_;  // cleared when the view goes: the widget outlives it for a moment

 private:
  // Marks the changes made while it lives as typed.
  struct Typing {
    // The guard nests: typing_ counts the live ones, and only the outermost tells the undo manager
    // that an input event began. contents_changed reads the counter to mark a change as typed, so
    // the guard has to live until the edit has been made.
    explicit Typing(TextView& view) : view(view) {
      if (view.typing_++ == 0 && view.undo_manager_) view.undo_manager_->input_event_began();
    }
    ~Typing() { --view.typing_; }
    TextView& view;
  };

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!owner_) return QPlainTextEdit::keyPressEvent(e);
    // Whatever a key changes is typing, for the grouping of undo steps.
    Typing typing(*owner_);
    // The view's key hook comes before the widget's own handling.
    if (owner_->handle_key_press(*e)) {
      e->accept();
      return;
    }
    // Undo, redo and paste are taken before the widget sees them: its own history is switched off,
    // and a paste has to go through paste_text to become an undo step of its own.
    if (e->matches(QKeySequence::Undo)) {
      owner_->undo();
      return;
    }
    if (e->matches(QKeySequence::Redo)) {
      owner_->redo();
      return;
    }
    if (e->matches(QKeySequence::Paste)) {
      owner_->paste_as_plain_text();
      return;
    }
    // Shift-Return would insert a line separator: the text holds line feeds only.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
      owner_->insert_text(std::u16string_view(u"\n"));
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    if (!owner_) return QPlainTextEdit::inputMethodEvent(e);
    // Text committed by an input method groups into undo steps just as key presses do.
    Typing typing(*owner_);
    QPlainTextEdit::inputMethodEvent(e);
  }

  bool canInsertFromMimeData(const QMimeData* source) const override {
    // This also decides whether the widget accepts a drag at all. Addresses are let in so that
    // such a drag reaches dropEvent and the view's drop handler; insertFromMimeData still inserts
    // only what can be read as text.
    return source->hasText() || source->hasUrls() || source->hasFormat("text/x-moz-url");
  }

  void dropEvent(QDropEvent* e) override {
    // A drag from the view itself moves its text, as the widget does it.
    if (!owner_ || e->source() == this || e->source() == viewport())
      return QPlainTextEdit::dropEvent(e);
    // The drop feedback (the widget's caret at the drop point) goes before the drop is handled.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    // The event gives the point in the text area's coordinates, while the view's handler gets it
    // in the widget's. With a side margin of 12, a drop at x 30 in the text area is passed on as x
    // 42.
    const QPointF at = e->position() + QPointF(viewport()->geometry().topLeft());
    if (e->mimeData() && owner_->handle_drop(*e->mimeData(), Point{at.x(), at.y()})) {
      e->acceptProposedAction();
      setFocus(Qt::MouseFocusReason);
      return;
    }
    // The view did not take the drop, so the widget handles it as plain text, which ends in
    // insertFromMimeData.
    QPlainTextEdit::dropEvent(e);
  }

  void insertFromMimeData(const QMimeData* source) override {
    // Going through the view instead of the base class turns the line ends into line feeds, asks
    // should_change_text and gives the insertion its own undo step.
    if (owner_ && source->hasText()) owner_->paste_text(u16(source->text()));
  }

  // Copies hold the characters as they are (the document's plain text would turn no-break spaces
  // into spaces).
  QMimeData* createMimeDataFromSelection() const override {
    // The caller owns the returned object. Once the view is gone it carries no text.
    auto* data = new QMimeData;
    if (owner_) data->setText(QString::fromStdString(owner_->substring(owner_->selected_range())));
    return data;
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    if (!owner_) return;
    // The caller owns the standard menu, hence the unique_ptr. Its undo and redo entries work on
    // the document's own history, which is off, so they are found by object name, cut from their
    // old targets and connected to the view. The enabled state also has to come from the view's
    // undo manager, or both would stay grey.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
    for (QAction* action : menu->actions()) {
      if (action->objectName() == QLatin1String("edit-undo")) {
        QObject::disconnect(action, nullptr, nullptr, nullptr);
        action->setEnabled(owner_->is_editable() && owner_->undo_manager()->can_undo());
        QObject::connect(action, &QAction::triggered, this, [this] { owner_->undo(); });
      } else if (action->objectName() == QLatin1String("edit-redo")) {
        QObject::disconnect(action, nullptr, nullptr, nullptr);
        action->setEnabled(owner_->is_editable() && owner_->undo_manager()->can_redo());
        QObject::connect(action, &QAction::triggered, this, [this] { owner_->redo(); });
      }
    }
    menu->exec(e->globalPos());
  }

  void paintEvent(QPaintEvent* e) override {
    QPlainTextEdit::paintEvent(e);
    // The caret goes over the text the base class has just painted. It is left out in the dark
    // phase, without focus, in a read-only view and while text is selected.
    if (!caret_on_ || !hasFocus() || isReadOnly() || textCursor().hasSelection()) return;
    QPainter painter(viewport());
    QRect r = cursorRect();
    r.setWidth(2);
    painter.fillRect(r, caret_color.isValid() ? caret_color : palette().color(QPalette::Text));
  }

  void focusInEvent(QFocusEvent* e) override {
    QPlainTextEdit::focusInEvent(e);
    restart_blink();
  }

  void focusOutEvent(QFocusEvent* e) override {
    QPlainTextEdit::focusOutEvent(e);
    blink_.stop();
    // Cleared before the repaint is asked for, so that the repaint wipes the caret away.
    caret_on_ = false;
    update_caret();
  }

  void resizeEvent(QResizeEvent* e) override {
    QPlainTextEdit::resizeEvent(e);
    // Comes after the base class has handled the new size, so whatever hangs on will_draw finds
    // the text wrapped to the new width.
    if (owner_) owner_->will_draw();
  }

  bool event(QEvent* e) override {
    // Keys the view claims are taken before any shortcut of the window fires on them.
    if (e->type() == QEvent::ShortcutOverride && owner_ &&
        owner_->claims_key_press(*static_cast<QKeyEvent*>(e))) {
      // Accepting the override makes Qt send the key as an ordinary press, which then arrives in
      // keyPressEvent, instead of firing the shortcut.
      e->accept();
      return true;
    }
    // The margins beside the text column belong to the frame, not to the text area: a click or
    // a wheel turn there acts on the nearest point of the text.
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QRect area = viewport()->geometry();
        // Moves the point into the text area's coordinates and clamps it to the area. With the
        // area at x 20 and 300 wide, a click at x 5 becomes -15 and then 0, and one at x 340
        // becomes 320 and then 299. The inner max keeps the upper bound from falling below 0 when
        // the area has no size, which std::clamp does not allow.
        QPointF p = m->position() - QPointF(area.topLeft());
        p.setX(std::clamp<double>(p.x(), 0, std::max(0, area.width() - 1)));
        p.setY(std::clamp<double>(p.y(), 0, std::max(0, area.height() - 1)));
        QMouseEvent forwarded(m->type(), p, viewport()->mapToGlobal(p), m->button(), m->buttons(),
                              m->modifiers());
        QApplication::sendEvent(viewport(), &forwarded);
        return true;
      }
      case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        // Scrolling goes by the deltas, so any local point inside the area will do; the global
        // position is passed on unchanged.
        QWheelEvent forwarded(QPointF(0, 0), w->globalPosition(), w->pixelDelta(), w->angleDelta(),
                              w->buttons(), w->modifiers(), w->phase(), w->inverted());
        QApplication::sendEvent(viewport(), &forwarded);
        return true;
      }
      default:
        break;
    }
    return QPlainTextEdit::event(e);
  }

 private:
  QTimer blink_;
  bool caret_on_ = false;
  QRect last_caret_;
};

// ---- TextView ----------------------------------------------------------------------------------

TextView::TextView()
    : View(new TextEditWidget(this)),
      undo_manager_(std::make_shared<UndoManager>()),
      font_(pf::Font::user_fixed_pitch(pf::Font::kDefaultPointSize)) {
  // The base class was given this widget in the initialiser list; here it is fetched back under
  // its own type.
  edit_ = static_cast<TextEditWidget*>(widget());
  QTextDocument* doc = edit_->document();
  // The widget serves as the context of the connection: the handler goes when the widget does, and
  // the destructor can cut it by naming the same pair of objects.
  QObject::connect(
      doc, &QTextDocument::contentsChange, edit_,
      [this](int position, int removed, int added) { contents_changed(position, removed, added); });
  storage_.set_attributes_changed_handler([this](TextRange range) { show_attributes(range); });
  undo_manager_->set_applier([this](const UndoManager::Change& c) { apply_undo_change(c); });
  // Has to exist before the first edit, attribute change or load, as contents_changed,
  // show_attributes and set_string16 work with the spelling marks without checking for them.
  spelling_ = std::make_unique<SpellingMarks>(*this);
  // A new default font can make the document report a change; the counter keeps that from being
  // taken for an edit.
  ++quiet_;
  doc->setDefaultFont(document_font(font_));
  --quiet_;
  apply_margins();
}

TextView::~TextView() {
  // The widget goes with the view, a moment later: it must not call back into this one.
  edit_->owner_ = nullptr;
  // The handler connected in the constructor captures this view, so it must not run again. The
  // widget's other calls into the view check owner_ instead.
  QObject::disconnect(edit_->document(), nullptr, edit_, nullptr);
}

std::shared_ptr<TextView> TextView::make(const Rect& frame) {
  // Shared ownership matters: post_did_change gets its sender from weak_from_this, and a view held
  // in any other way would post nothing.
  auto v = std::make_shared<TextView>();
  v->set_frame(frame);
  return v;
}

pf::ClassInfo& TextView::klass() {
  // The class is defined once, on the first call, with the base view's class as its parent.
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTextView", &View::klass());
  return c;
}

QPlainTextEdit* TextView::text_edit() const {
  return edit_;
}

std::string TextView::string() const {
  return pf::text::utf8(storage_.string());
}

std::u16string TextView::with_line_feeds(std::u16string_view text) {
  // Replaces each line terminator by one line feed and takes a carriage return with a line feed
  // after it as a single line end. "a\r\nb\rc" becomes "a\nb\nc": six units turn into five. The
  // result can be shorter than the input, so callers have to measure the result for any position
  // they work out.
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!pf::text::is_line_terminator(c)) {
      out.push_back(c);
      continue;
    }
    out.push_back(u'\n');
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return out;
}

TextRange TextView::clamp(TextRange range) const {
  return storage_.clamp(range);
}

std::u16string TextView::document_text(int64_t position, int64_t length) const {
  // Reads through a cursor because the document's plain text would turn no-break spaces into
  // ordinary ones, and the comparison in contents_changed would then see changes that are not
  // there. The range must lie inside the document. Block separators are swapped one for one, so
  // the result keeps the length asked for.
  if (length <= 0) return {};
  QTextCursor c(edit_->document());
  c.setPosition(static_cast<int>(position));
  c.setPosition(static_cast<int>(position + length), QTextCursor::KeepAnchor);
  std::u16string text = u16(c.selectedText());
  for (auto& ch : text)
    if (ch == 0x2029) ch = u'\n';  // the document's block separator
  return text;
}

void TextView::set_string(std::string_view utf8) {
  set_string16(pf::text::utf16(utf8));
}

void TextView::set_string16(std::u16string_view text) {
  std::u16string normal = with_line_feeds(text);
  // A load does not move the caret, nor the scroll position, more than the new text needs.
  const TextRange selection = selected_range();
  const int scrolled = edit_->verticalScrollBar()->value();
  // Both counters go up: the load must not be recorded as an edit, and the caret jumping with it
  // must not count as a move.
  ++quiet_;
  ++changing_;
  edit_->document()->setPlainText(qstring(normal));
  --changing_;
  --quiet_;
  // The storage takes the new text before anything below runs, as the attributes, the spelling
  // marks and the clamping of the selection all read it. The local string is moved from and must
  // not be used afterwards.
  storage_.set_string(std::move(normal));
  ++change_count_;
  // A load drops every format: the emoji of the new text are given theirs again.
  if (!pf::text::emoji_runs(storage_.string()).empty()) show_attributes(TextRange{0, length()});
  spelling_->text_loaded();
  // Recorded changes hold positions in the old text and would hit the wrong characters in the new
  // one.
  undo_manager_->remove_all_actions();
  // Clamped to the new text, so a shorter one cannot leave the selection past its end.
  set_selected_range(selection);
  edit_->verticalScrollBar()->setValue(scrolled);
  text_did_change();
}

// ---- Changes of the text
// -------------------------------------------------------------------------

void TextView::contents_changed(int position, int removed, int added) {
  // Runs when the document already has the new text and the storage still has the old one. That
  // gap is what makes the undo record possible: the removed characters are read from the storage,
  // the inserted ones from the document.
  if (quiet_ > 0) return;
  const int64_t old_length = storage_.length();
  // The document's count includes its final paragraph mark, which the storage does not hold.
  const int64_t new_length = edit_->document()->characterCount() - 1;
  // Whole-document changes are reported one character past the end (the document's final
  // paragraph mark): clamp, and fall back to the whole tail when the counts do not add up.
  int64_t pos = std::clamp<int64_t>(position, 0, old_length);
  // For a storage of 3 units and a report of 4 removed and 6 added at 0, with a new length of 5,
  // the clamps give 3 and 5, and 3 - 3 + 5 matches the new length.
  int64_t rem = std::clamp<int64_t>(removed, 0, old_length - pos);
  int64_t add = std::clamp<int64_t>(added, 0, new_length - pos);
  if (old_length - rem + add != new_length) {
    // Takes everything from the position to the end as replaced. With old length 10, new length 12
    // and a report of 1 removed and 1 added at 4, 10 - 1 + 1 is not 12; the counts become 6
    // removed and 8 added, and 10 - 6 + 8 is.
    rem = old_length - pos;
    add = new_length - pos;
  }
  std::u16string inserted = document_text(pos, add);
  const std::u16string& text = storage_.string();
  // Format-only changes are reported as replacements of equal length: they change no character.
  if (rem == add && text.compare(static_cast<size_t>(pos), static_cast<size_t>(rem), inserted) == 0)
    return;
  // Must be built before the storage changes: `text` refers to the storage's own string, and the
  // removed characters are gone after the next step.
  UndoManager::Change change{pos, text.substr(static_cast<size_t>(pos), static_cast<size_t>(rem)),
                             inserted, typing_ > 0};
  storage_.replace_characters(TextRange{pos, rem}, inserted);
  ++change_count_;
  // Told before show_attributes, which paints the spelling marks along with the attributes.
  spelling_->text_changed(pos, rem, add);
  // The attributes painted in the changed lines have moved with their characters.
  show_attributes(TextRange{pos, add});
  // Replayed changes from apply_undo_change come through here as well, so the undo manager is also
  // handed the edits it caused itself. With undo not allowed, the text changes without a record.
  if (allows_undo_) undo_manager_->record(std::move(change));
  // Where typing leaves the caret. cursor_moved compares against it to tell typing from a move.
  expected_caret_ = pos + add;
  text_did_change();
  post_did_change();
}

void TextView::cursor_moved() {
  // The caret of the widget follows changes made elsewhere in the text: that is no move.
  if (changing_ > 0) return;
  // The selection moved away from where typing left it: typing there starts a new undo step.
  const int64_t caret = edit_->textCursor().position();
  // After one character typed at 5 the expected caret is 6. A caret reported at 6 leaves the
  // typing step open; a click that puts it at 2 closes the step.
  if (caret != expected_caret_) undo_manager_->end_typing();
  expected_caret_ = caret;
  spelling_->selection_moved();
}

void TextView::post_did_change() {
  // The locked pointer keeps the view alive while observers run. There is none while the view is
  // being built or destroyed, and then nothing is posted.
  if (auto self = weak_from_this().lock())
    pf::NotificationCenter::default_center().post(kDidChangeNotification, pf::Value(self));
}

bool TextView::should_change_text(TextRange, std::u16string_view) {
  // The answer depends on the editable mode alone. insert_text asks before it touches the
  // document, with the range already clamped and the line ends already turned into line feeds.
  return editable_;
}

bool TextView::insert_text(std::u16string_view text) {
  return insert_text(text, selected_range());
}

// Edits the document through a cursor of its own and leaves the storage, undo and marks to
// contents_changed, which runs inside the edit. False means the change was refused; replacing
// nothing by nothing counts as done.
bool TextView::insert_text(std::u16string_view text, TextRange replacement) {
  const TextRange r = clamp(replacement);
  const std::u16string normal = with_line_feeds(text);
  if (!should_change_text(r, normal)) return false;
  if (r.length == 0 && normal.empty()) return true;
  QTextCursor c(edit_->document());
  c.setPosition(static_cast<int>(r.location));
  c.setPosition(static_cast<int>(r.end()), QTextCursor::KeepAnchor);
  // The widget's caret shifts along with the edit; with the counter up, cursor_moved does not take
  // that for a move that ends the typing step.
  ++changing_;
  if (normal.empty())
    c.removeSelectedText();
  else
    c.insertText(qstring(normal));
  --changing_;
  // Counts the normalised text, not the argument: "a\r\nb" inserted at 3 puts the caret at 6, not
  // 7. The storage already has its new length here, so the clamp in set_selected_range lets a
  // caret at the new end through.
  set_selected_range(TextRange{r.location + static_cast<int64_t>(normal.size()), 0});
  return true;
}

void TextView::break_undo_coalescing() {
  undo_manager_->break_coalescing();
}

bool TextView::paste_text(std::u16string_view text) {
  if (text.empty()) return false;
  // A paste is an undo step of its own, and what is typed after it is another.
  undo_manager_->break_coalescing();
  const bool done = insert_text(text);
  undo_manager_->end_typing();
  return done;
}

void TextView::paste_as_plain_text() {
  const QString text = QGuiApplication::clipboard()->text();
  if (!text.isEmpty()) paste_text(u16(text));
}

void TextView::undo() {
  if (!editable_) return;
  // The manager replays the step through the applier set in the constructor, which is
  // apply_undo_change.
  undo_manager_->undo();
}

void TextView::redo() {
  if (!editable_) return;
  undo_manager_->redo();
}

void TextView::apply_undo_change(const UndoManager::Change& change) {
  // `inserted` is what stands in the text now and `removed` is what is to take its place. For a
  // change at 3 that put "xyz" where "ab" was, the range 3 to 6 is replaced by "ab", and 3 to 5
  // ends up selected. Both ends are held to the text's length.
  const int64_t end = change.location + static_cast<int64_t>(change.inserted.size());
  QTextCursor c(edit_->document());
  c.setPosition(static_cast<int>(std::min(change.location, length())));
  c.setPosition(static_cast<int>(std::min(end, length())), QTextCursor::KeepAnchor);
  ++changing_;
  if (change.removed.empty())
    c.removeSelectedText();
  else
    c.insertText(qstring(change.removed));
  --changing_;
  // The restored characters are left selected; if there are none, this is just the caret at the
  // place of the change.
  set_selected_range(TextRange{change.location, static_cast<int64_t>(change.removed.size())});
}

// ---- Selection ---------------------------------------------------------------------------------

TextRange TextView::selected_range() const {
  // Start and end come in text order, whichever way the selection was dragged, so the length is
  // never negative.
  const QTextCursor c = edit_->textCursor();
  return TextRange{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void TextView::set_selected_range(TextRange range) {
  const TextRange r = clamp(range);
  QTextCursor c(edit_->document());
  c.setPosition(static_cast<int>(r.location));
  if (r.length > 0) c.setPosition(static_cast<int>(r.end()), QTextCursor::KeepAnchor);
  // Has to be set before the widget gets the cursor: setting it signals a caret move at once, and
  // cursor_moved would take the new place for a move by the user and end the typing step.
  expected_caret_ = c.position();
  edit_->setTextCursor(c);
}

std::string TextView::substring(TextRange range) const {
  const TextRange r = clamp(range);
  return pf::text::utf8(
      std::u16string_view(string16())
          .substr(static_cast<size_t>(r.location), static_cast<size_t>(r.length)));
}

// ---- Modes -------------------------------------------------------------------------------------

void TextView::set_editable(bool editable) {
  editable_ = editable;
  edit_->setReadOnly(!editable);
  // setReadOnly picks interaction flags of its own, so these have to come after it. An editable
  // view can be selected in whatever selectable_ says.
  edit_->setTextInteractionFlags(
      editable ? Qt::TextEditorInteraction
               : (selectable_ ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                              : Qt::NoTextInteraction));
}

void TextView::set_selectable(bool selectable) {
  selectable_ = selectable;
  // Runs through set_editable so that the flags are worked out in one place. While the view is
  // editable the new value is only kept, and counts once editing is turned off.
  set_editable(editable_);
}

// ---- Looks -------------------------------------------------------------------------------------

pf::Color TextView::selected_text_background_color() {
  const QColor c = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  return pf::Color::rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

void TextView::set_font(const pf::Font& font) {
  // Comes before show_attributes, which builds its formats from it: an attribute font without a
  // size takes this one's, and its face name decides how bold and italic are asked for.
  font_ = font;
  ++quiet_;
  edit_->document()->setDefaultFont(document_font(font_));
  --quiet_;
  // Element fonts are given with their own size; the rest follows the document's font.
  show_attributes(TextRange{0, length()});
}

void TextView::set_text_color(std::optional<pf::Color> color) {
  text_color_ = std::move(color);
  apply_palette();
}

void TextView::set_background_color(std::optional<pf::Color> color) {
  // The base class must have the colour first, since apply_palette reads it back through
  // background_color().
  View::set_background_color(std::move(color));
  apply_palette();
}

void TextView::set_insertion_point_color(std::optional<pf::Color> color) {
  caret_color_ = std::move(color);
  edit_->caret_color = caret_color_ ? qcolor(*caret_color_) : QColor();
  edit_->update_caret();
}

void TextView::set_selected_text_attributes(const TextAttributes& attributes) {
  selected_attributes_ = attributes;
  apply_palette();
}

void TextView::apply_palette() {
  QPalette p = edit_->palette();
  const QPalette standard = QApplication::palette();
  // The same colours go into all three groups, so the text does not change its look when the
  // window loses focus or the view is disabled. Within a group the text colour comes before the
  // highlighted text, which falls back on the entry just written.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Text,
               text_color_ ? qcolor(*text_color_) : standard.color(group, QPalette::Text));
    if (background_color()) {
      p.setColor(group, QPalette::Base, qcolor(*background_color()));
      p.setColor(group, QPalette::Window, qcolor(*background_color()));
    }
    p.setColor(group, QPalette::Highlight,
               selected_attributes_.background ? qcolor(*selected_attributes_.background)
                                               : standard.color(group, QPalette::Highlight));
    // Selected text keeps the text colour unless the selection look gives one.
    p.setColor(group, QPalette::HighlightedText,
               selected_attributes_.foreground ? qcolor(*selected_attributes_.foreground)
                                               : p.color(group, QPalette::Text));
  }
  edit_->setPalette(p);
  // With a background colour the widget fills its own area too, so the margins beside the text
  // area match it.
  edit_->setAutoFillBackground(background_color().has_value());
}

void TextView::set_line_fragment_padding(double padding) {
  padding_ = std::max(0.0, padding);
  apply_margins();
}

void TextView::set_text_container_inset(const Size& inset) {
  inset_ = inset;
  apply_margins();
}

void TextView::apply_margins() {
  // The document's margin gives the space above the first line and beside every line; what the
  // column needs beyond it on the left and right is a margin of the text area.
  const double vertical = std::max(0.0, inset_.height);
  const double side = std::max(0.0, padding_ + inset_.width);
  ++quiet_;
  if (edit_->document()->documentMargin() != vertical)
    edit_->document()->setDocumentMargin(vertical);
  --quiet_;
  // With padding 5 and an inset 10 wide and 5 high, the sides need 15. The document's margin gives
  // 5 of it and the text area's margin the other 10. The document's margin is the same on all
  // sides, so when the inset is higher than the sides need, the extra is 0 and the sides get that
  // height.
  const int extra = static_cast<int>(std::lround(std::max(0.0, side - vertical)));
  // Skips the new layout, which is costly in a long text, when the margins stay as they are.
  if (edit_->viewportMargins() == QMargins(extra, 0, extra, 0)) return;
  edit_->setViewportMargins(extra, 0, extra, 0);
  // The lines wrap at the new width at once.
  edit_->relayout();
}

// Rebuilds the formats of each block that meets the range and hands them to the block's layout.
// They lie over the document and are not part of it, so the text stays untouched. Whole blocks are
// redone because a layout takes its format list as one piece. An empty range still redoes the
// block it lies in, which contents_changed relies on after a deletion.
void TextView::show_attributes(TextRange range) {
  QTextDocument* doc = edit_->document();
  const int64_t len = length();
  const int64_t start = std::clamp<int64_t>(range.location, 0, len);
  const int64_t end = std::clamp<int64_t>(range.end(), start, len);
  QTextBlock block = doc->findBlock(static_cast<int>(start));
  int dirty_from = -1;
  int dirty_to = -1;
  while (block.isValid()) {
    const int64_t block_start = block.position();
    // A block that starts exactly at the end is still redone: when "ab\n" is inserted at 0, the
    // range ends at 3, and the line pushed down to 3 gets its formats again.
    if (block_start > end) break;
    const int64_t block_text = block.length() - 1;  // without its separator
    QList<QTextLayout::FormatRange> formats;
    for (const auto& run : storage_.runs_in(TextRange{block_start, block_text})) {
      if (run.attributes->empty()) continue;
      QTextLayout::FormatRange f;
      // Layout positions count from the start of the block: a run from 12 to 15 in a block at 10
      // becomes start 2, length 3.
      f.start = static_cast<int>(run.range.location - block_start);
      f.length = static_cast<int>(run.range.length);
      f.format = char_format(*run.attributes, font_);
      formats.push_back(std::move(f));
    }
    // Spelling marks go over the attributes (the layout merges overlapping formats in order).
    for (const auto& mark :
         SpellingMarks::in_range(spelling_marks_, TextRange{block_start, block_text})) {
      // Cut to the block, so a mark that crosses a line end is drawn in parts; one that only
      // touches the edge leaves nothing and is skipped.
      const int64_t from = std::max(mark.location, block_start);
      const int64_t to = std::min(mark.end(), block_start + block_text);
      if (to <= from) continue;
      QTextLayout::FormatRange f;
      f.start = static_cast<int>(from - block_start);
      f.length = static_cast<int>(to - from);
      f.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
      f.format.setUnderlineColor(QColor(220, 40, 40));
      formats.push_back(std::move(f));
    }
    // Emoji in the colour font, over everything else (only the family changes).
    formats += emoji_formats(std::u16string_view(storage_.string())
                                 .substr(static_cast<size_t>(block_start),
                                         static_cast<size_t>(std::max<int64_t>(0, block_text))));
    QTextLayout* layout = block.layout();
    if (layout && !same_formats(layout->formats(), formats)) {
      layout->setFormats(formats);
      // The first and last changed blocks bound a single span; unchanged blocks between them are
      // laid out again with it.
      if (dirty_from < 0) dirty_from = block.position();
      dirty_to = block.position() + block.length();
    }
    block = block.next();
  }
  if (dirty_from >= 0) {
    // Marking contents dirty is reported like a change of the text, so contents_changed has to be
    // kept out.
    ++quiet_;
    doc->markContentsDirty(dirty_from, std::min(dirty_to, doc->characterCount()) - dirty_from);
    --quiet_;
  }
}

// ---- Geometry ----------------------------------------------------------------------------------

TextRange TextView::visible_character_range() const {
  // A view that is hidden or has no height shows no characters.
  if (!edit_->isVisible() || edit_->viewport()->height() <= 0) return TextRange{0, 0};
  QTextBlock block = edit_->firstVisibleBlock();
  if (!block.isValid()) return TextRange{0, 0};
  const int64_t start = block.position();
  int64_t end = start;
  const QPointF offset = edit_->contentOffset();
  const double height = edit_->viewport()->height();
  auto* layout = edit_->document()->documentLayout();
  // The layout gives a block's rectangle relative to the block itself, so only the first top comes
  // from the scroll offset and the later ones are added up from the heights.
  double top = layout->blockBoundingRect(block).translated(offset).top();
  // Counts by blocks, not by wrapped lines: a block that is partly in view counts in full. In an
  // area 100 high with blocks of 40 and no offset, the tops are 0, 40 and 80, so three blocks
  // count and the one at 120 ends the loop.
  while (block.isValid() && top < height) {
    end = block.position() + block.length() - 1;
    top += layout->blockBoundingRect(block).height();
    block = block.next();
  }
  end = std::min(end, length());
  return TextRange{start, end - start};
}

Rect TextView::first_rect_for_character_range(TextRange range) const {
  // The result is the caret's rectangle at the start of the range; the length plays no part. Only
  // x needs the shift into the view's coordinates, as apply_margins gives the text area no margin
  // at the top.
  const TextRange r = clamp(range);
  QTextCursor c(edit_->document());
  c.setPosition(static_cast<int>(r.location));
  const QRect caret = edit_->cursorRect(c);
  const QPoint origin = edit_->viewport()->geometry().topLeft();
  return Rect(caret.x() + origin.x(), caret.y(), caret.width(), caret.height());
}

void TextView::scroll_range_to_top(TextRange range, double distance) {
  const TextRange r = clamp(range);
  QTextDocument* doc = edit_->document();
  auto* layout = doc->documentLayout();
  QTextBlock block = doc->findBlock(static_cast<int>(r.location));
  if (!block.isValid()) return;
  layout->blockBoundingRect(block);  // lays the block out
  int line = 0;
  // A wrapped block has several lines, and the walk has to start from the one that holds the
  // position, not from the block's first.
  if (QTextLayout* tl = block.layout(); tl && tl->lineCount() > 0)
    line = std::max(
        0, tl->lineForTextPosition(static_cast<int>(r.location - block.position())).lineNumber());
  // Walk up line by line while the lines above still fit into the distance.
  double above = 0;
  while (true) {
    QTextBlock prev_block = block;
    int prev_line = line - 1;
    if (prev_line < 0) {
      prev_block = block.previous();
      if (!prev_block.isValid()) break;
      // Asking for the rectangle lays the block out, so that its line count is known; the walk
      // then enters it at its last line.
      layout->blockBoundingRect(prev_block);
      prev_line = std::max(0, prev_block.layout() ? prev_block.layout()->lineCount() - 1 : 0);
    }
    double h = 0;
    if (QTextLayout* tl = prev_block.layout(); tl && prev_line < tl->lineCount())
      h = tl->lineAt(prev_line).height();
    if (above + h > distance) break;
    above += h;
    block = prev_block;
    line = prev_line;
  }
  // The scroll bar of a plain text widget counts lines, not pixels, so the value is the block's
  // first line plus the line within it.
  edit_->verticalScrollBar()->setValue(block.firstLineNumber() + line);
}

void TextView::scroll_range_to_visible(TextRange range) {
  const TextRange r = clamp(range);
  QTextCursor c(edit_->document());
  c.setPosition(static_cast<int>(r.location));
  // The widget can only scroll to its own cursor, so that cursor is set to the start of the range
  // for the call and then put back, selection included.
  const QTextCursor keep = edit_->textCursor();
  edit_->setTextCursor(c);
  edit_->ensureCursorVisible();
  edit_->setTextCursor(keep);
}

int64_t TextView::character_index_for_point(const Point& point) const {
  // The point comes in the view's coordinates, while the widget looks it up in those of the text
  // area.
  const QPoint origin = edit_->viewport()->geometry().topLeft();
  return edit_
      ->cursorForPosition(QPoint(static_cast<int>(point.x) - origin.x(), static_cast<int>(point.y)))
      .position();
}

void TextView::display() {
  will_draw();
  // Paints at once instead of queueing an update, so the hook has to run before it.
  edit_->viewport()->repaint();
}

void TextView::will_draw() {
  view_will_draw();
}

bool TextView::has_focus() const {
  return edit_->hasFocus();
}

void TextView::set_scrollers(bool vertical, bool horizontal, bool autohides) {
  // `autohides` matters only for a scroller the view has; one it does not have stays off.
  auto policy = [autohides](bool has) {
    if (!has) return Qt::ScrollBarAlwaysOff;
    return autohides ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  };
  edit_->setVerticalScrollBarPolicy(policy(vertical));
  edit_->setHorizontalScrollBarPolicy(policy(horizontal));
}

// ---- Keys --------------------------------------------------------------------------------------

namespace {

KeyEvent key_event(const QKeyEvent& e) {
  KeyEvent k;
  k.characters = u16(e.text());
  const int key = e.key();
  // The key's own character: what the key types without modifiers (letters in lower case).
  if (key >= Qt::Key_Space && key < Qt::Key_Escape && key <= 0x10FFFF) {
    const char32_t c = static_cast<char32_t>(key);
    k.characters_ignoring_modifiers = u16(QString::fromUcs4(&c, 1).toLower());
  }
  const Qt::KeyboardModifiers m = e.modifiers();
  // Ctrl stands in for the Command key and Meta for Control, so Ctrl-C reaches the view's key
  // handling as Command-C.
  if (m & Qt::ShiftModifier) k.modifier_flags |= kShiftKeyMask;
  if (m & Qt::ControlModifier) k.modifier_flags |= kCommandKeyMask;
  if (m & Qt::AltModifier) k.modifier_flags |= kAlternateKeyMask;
  if (m & Qt::MetaModifier) k.modifier_flags |= kControlKeyMask;
  return k;
}

// The editing command of a key, as the platform's text system names it; empty for none.
std::string command_for_key(const QKeyEvent& e) {
  // The keypad flag is dropped so that Enter on the keypad counts as plain. Any other modifier on
  // these keys gives no command unless a case below allows it.
  const Qt::KeyboardModifiers m = e.modifiers() & ~Qt::KeypadModifier;
  const bool plain = m == Qt::NoModifier;
  switch (e.key()) {
    case Qt::Key_Tab:
      if (plain) return "insertTab:";
      if (m == Qt::ShiftModifier) return "insertBacktab:";
      break;
    case Qt::Key_Backtab:
      if (plain || m == Qt::ShiftModifier) return "insertBacktab:";
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Shift-Return stays a plain line end.
      if (plain) return "insertNewline:";
      break;
    case Qt::Key_Backspace:
      if (plain || m == Qt::ShiftModifier) return "deleteBackward:";
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

bool TextView::handle_key_press(const QKeyEvent& e) {
  try {
    // The view sees the key itself first, and only if it passes is the key turned into a command.
    // False leaves the press to the widget. Exceptions stop here because they must not travel
    // through Qt's event handling.
    if (interpret_key_event(key_event(e))) return true;
    const std::string command = command_for_key(e);
    return !command.empty() && do_command_by_selector(command);
  } catch (const std::exception& error) {
    // The press is taken: part of the command may have run.
    pf::Logger("appkit", "TextView").error(std::string("A key command failed: ") + error.what());
    return true;
  }
}

bool TextView::claims_key_press(const QKeyEvent& e) {
  try {
    return claims_key_event(key_event(e), command_for_key(e));
  } catch (const std::exception&) {
    // An unclaimed key leaves the window's shortcuts working; the press may still arrive in
    // handle_key_press.
    return false;
  }
}

// ---- Drops -------------------------------------------------------------------------------------

namespace {

// Shows Qt's drag data to the view's drop handling under the type names Qt reports. It keeps only
// a reference, so it must not be kept beyond the drop.
class MimePasteboard : public DraggingPasteboard {
 public:
  explicit MimePasteboard(const QMimeData& data) : data_(data) {}
  std::vector<std::string> types() const override {
    std::vector<std::string> out;
    for (const QString& f : data_.formats())
      out.push_back(f.toStdString());
    return out;
  }
  bool has_type(const std::string& type) const override {
    return data_.hasFormat(QString::fromStdString(type));
  }
  std::optional<std::string> data_for_type(const std::string& type) const override {
    const QString format = QString::fromStdString(type);
    // Tells a missing type (no value) from one that is there but holds no bytes (an empty string).
    if (!data_.hasFormat(format)) return std::nullopt;
    return data_.data(format).toStdString();
  }

 private:
  const QMimeData& data_;
};

}  // namespace

bool TextView::handle_drop(const QMimeData& data, const Point& location) {
  try {
    return perform_drag_operation(MimePasteboard(data), location);
  } catch (const std::exception& error) {
    pf::Logger("appkit", "TextView").error(std::string("A drop failed: ") + error.what());
    // Reported as taken, so that the widget does not go on to insert the text after a handler that
    // may have done part of its work.
    return true;
  }
}

// ---- Text checking -----------------------------------------------------------------------------

namespace {

// Ties a switch to its action name and to its flag, so that lookup by action and by switch share
// one table.
struct SwitchEntry {
  CheckingSwitch which;
  const char* action;
  bool TextView::CheckingSwitches::*flag;
};

// The entries must stand in the order of the enum's values, because switch_entry uses the value as
// an index. A new switch needs its entry at the matching place.
constexpr SwitchEntry kSwitches[] = {
    {CheckingSwitch::SmartInsertDelete,
     "toggleSmartInsertDelete:", &TextView::CheckingSwitches::smart_insert_delete},
    {CheckingSwitch::QuoteSubstitution,
     "toggleAutomaticQuoteSubstitution:", &TextView::CheckingSwitches::quote_substitution},
    {CheckingSwitch::DashSubstitution,
     "toggleAutomaticDashSubstitution:", &TextView::CheckingSwitches::dash_substitution},
    {CheckingSwitch::DataDetection,
     "toggleAutomaticDataDetection:", &TextView::CheckingSwitches::data_detection},
    {CheckingSwitch::TextReplacement,
     "toggleAutomaticTextReplacement:", &TextView::CheckingSwitches::text_replacement},
    {CheckingSwitch::ContinuousSpellChecking,
     "toggleContinuousSpellChecking:", &TextView::CheckingSwitches::continuous_spell_checking},
    {CheckingSwitch::GrammarChecking,
     "toggleGrammarChecking:", &TextView::CheckingSwitches::grammar_checking},
    {CheckingSwitch::SpellingCorrection,
     "toggleAutomaticSpellingCorrection:", &TextView::CheckingSwitches::spelling_correction},
};

const SwitchEntry& switch_entry(CheckingSwitch which) {
  return kSwitches[static_cast<size_t>(which)];
}

}  // namespace

std::optional<CheckingSwitch> TextView::checking_switch_for_action(std::string_view action) {
  for (const auto& entry : kSwitches)
    if (action == entry.action) return entry.which;
  return std::nullopt;
}

bool TextView::is_checking_switch_on(CheckingSwitch which) const {
  return switches_.*(switch_entry(which).flag);
}

void TextView::set_checking_switch(CheckingSwitch which, bool on) {
  switches_.*(switch_entry(which).flag) = on;
  // Spell checking is the one switch passed on to a running part here; the others are only stored.
  if (which == CheckingSwitch::ContinuousSpellChecking) spelling_->set_enabled(on);
}

void TextView::set_checking_switches(const CheckingSwitches& switches) {
  // Goes through set_checking_switch one by one, so that the spelling marks hear of their switch
  // as well.
  for (const auto& entry : kSwitches)
    set_checking_switch(entry.which, switches.*(entry.flag));
}

bool TextView::is_spell_checking_pending() const {
  return spelling_->is_pending();
}

bool TextView::responds_to_action(const std::string& action) const {
  return checking_switch_for_action(action).has_value() || actions::is_standard_edit_action(action);
}

void TextView::perform_action(const std::string& action, UserInterfaceItem&) {
  if (auto which = checking_switch_for_action(action)) {
    set_checking_switch(*which, !is_checking_switch_on(*which));
    return;
  }
  // The edits go through the widget as its keys do, so the undo manager records them.
  QPlainTextEdit* edit = text_edit();
  // Cut, paste and delete do nothing unless the view is editable, while undo and redo check that
  // themselves. The cursor used for delete is a copy, but removing through it edits the shared
  // document, so contents_changed hears of it. An action that is not listed is ignored.
  if (action == actions::kUndo)
    undo();
  else if (action == actions::kRedo)
    redo();
  else if (action == actions::kCut && editable_)
    edit->cut();
  else if (action == actions::kCopy)
    edit->copy();
  else if (action == actions::kPaste && editable_)
    edit->paste();
  else if (action == actions::kDelete && editable_)
    edit->textCursor().removeSelectedText();
  else if (action == actions::kSelectAll)
    edit->selectAll();
}

bool TextView::validate_user_interface_item(UserInterfaceItem& item) {
  const std::string& action = item.action();
  if (auto which = checking_switch_for_action(action)) {
    // Shows whether the switch is on through the item's state; the item itself is always enabled.
    item.set_state(is_checking_switch_on(*which) ? kOnState : kOffState);
    return true;
  }
  const bool selected = text_edit()->textCursor().hasSelection();
  if (action == actions::kUndo) return editable_ && allows_undo_ && undo_manager_->can_undo();
  if (action == actions::kRedo) return editable_ && allows_undo_ && undo_manager_->can_redo();
  if (action == actions::kCut || action == actions::kDelete) return editable_ && selected;
  if (action == actions::kCopy) return selected;
  if (action == actions::kPaste) return editable_ && ClipboardState::has_text();
  if (action == actions::kSelectAll) return selectable_ && !text_edit()->document()->isEmpty();
  return true;
}

// ---- Operations by name ------------------------------------------------------------------------

void register_text_view() {
  namespace b = bind;
  using pf::Value;
  auto& c = TextView::klass();
  c.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args& args, const pf::Block&) {
    b::expect_args(args, 0, "new");
    // The value shares ownership of the new view, which also lets the view post its change
    // notifications.
    return Value(std::static_pointer_cast<pf::Object>(TextView::make()));
  });
  auto flag = [&c](const std::string& name, bool (TextView::*get)() const,
                   void (TextView::*set)(bool)) {
    // The member pointers are captured by value because the accessors outlive this function. Any
    // value can be assigned: it is read as true or false.
    b::property<TextView>(
        c, name, [get](TextView& v) { return (v.*get)(); },
        [set](TextView& v, const Value& x) { (v.*set)(x.truthy()); });
  };
  flag("editable", &TextView::is_editable, &TextView::set_editable);
  flag("selectable", &TextView::is_selectable, &TextView::set_selectable);
  flag("allowsUndo", &TextView::allows_undo, &TextView::set_allows_undo);
  flag("richText", &TextView::is_rich_text, &TextView::set_rich_text);
  flag("importsGraphics", &TextView::imports_graphics, &TextView::set_imports_graphics);
  flag("allowsImageEditing", &TextView::allows_image_editing, &TextView::set_allows_image_editing);
  flag("usesInspectorBar", &TextView::uses_inspector_bar, &TextView::set_uses_inspector_bar);
  flag("usesFontPanel", &TextView::uses_font_panel, &TextView::set_uses_font_panel);
  flag("usesFindBar", &TextView::uses_find_bar, &TextView::set_uses_find_bar);
  b::property<TextView>(
      c, "string", [](TextView& v) { return v.string(); },
      [](TextView& v, const Value& x) { v.set_string(b::text(x, "setString:")); });
  b::property<TextView>(
      c, "enabledTextCheckingTypes",
      [](TextView& v) { return static_cast<int64_t>(v.enabled_text_checking_types()); },
      [](TextView& v, const Value& x) {
        v.set_enabled_text_checking_types(
            static_cast<uint64_t>(b::integer(x, "setEnabledTextCheckingTypes:")));
      });
  b::property<TextView>(
      c, "textContainerInset", [](TextView& v) { return to_value(v.text_container_inset()); },
      [](TextView& v, const Value& x) {
        v.set_text_container_inset(b::size(x, "setTextContainerInset:"));
      });
  b::property<TextView>(
      c, "lineFragmentPadding", [](TextView& v) { return v.line_fragment_padding(); },
      [](TextView& v, const Value& x) {
        v.set_line_fragment_padding(b::number(x, "setLineFragmentPadding:"));
      });
}

}  // namespace platform::appkit
