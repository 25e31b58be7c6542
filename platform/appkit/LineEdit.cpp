#include "platform/appkit/LineEdit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTextCharFormat>

#include "platform/appkit/EmojiText.h"

namespace platform::appkit {

namespace {

// Hung off its line editor: gives the emoji runs of the editor's text their formats whenever the
// text changes and whenever an input method has put its own formats in their place.
class EmojiFormatsKeeper : public QObject {
 public:
  explicit EmojiFormatsKeeper(QLineEdit* edit) : QObject(edit), edit_(edit) {
    setObjectName(kName);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this] { apply(); });
    apply();
  }
  static constexpr const char* kName = "radodora-emoji-formats";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_ && event->type() == QEvent::InputMethod && !applying_) {
      // The input method's formats (its underlined composition) replace the layout's formats.
      shown_ = false;
      composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
      // Once it is done, ours come back, also where its text changed nothing (it gave up).
      if (!composing_) QMetaObject::invokeMethod(this, [this] { apply(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void apply() {
    // A composition's text stands inside the layout's text, where the positions would be off;
    // a masked text shows no emoji.
    if (composing_ || applying_ || edit_->echoMode() != QLineEdit::Normal) return;
    const auto formats = emoji_formats(edit_->text());
    // A plain text whose layout holds none of ours needs nothing: typing in a field costs no more.
    if (formats.isEmpty() && !shown_) return;
    // The event's positions count from the caret.
    const int caret = edit_->cursorPosition();
    QList<QInputMethodEvent::Attribute> attributes;
    for (const auto& f : formats)
      attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, f.start - caret,
                                                 f.length, f.format);
    QInputMethodEvent event(QString(), attributes);
    applying_ = true;
    QCoreApplication::sendEvent(edit_, &event);
    applying_ = false;
    shown_ = !formats.isEmpty();
  }

  QLineEdit* edit_;
  bool shown_ = false;      // the layout holds emoji formats of ours
  bool composing_ = false;  // an input method's composition is under way
  bool applying_ = false;
};

}  // namespace

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
  keep_emoji_in_colour(*this);
}

void keep_emoji_in_colour(QLineEdit& edit) {
  if (edit.findChild<QObject*>(EmojiFormatsKeeper::kName, Qt::FindDirectChildrenOnly))
    return;
  new EmojiFormatsKeeper(&edit);
}

}  // namespace platform::appkit
