#pragma once
// The view layer's line editor: the widget of every one-line text field of the application (the
// text field's, so also the outline's name editor and the preferences' fields, and the find bar's
// fields). While it is edited it draws its text itself (Qt's own line layout), where the text
// fonts' outline glyphs for many emoji would come first: so the emoji runs of its text are given
// the emoji family as formats of that layout (`emoji_formats`), set again at every change of the
// text. Being the layout's own, they also place the caret, the selection and the clicks on the
// pictures as drawn. Nothing of the text, its undo history or its selection changes.
//
// The formats reach the layout the one way Qt's line editor takes them, an input-method event
// with no text of its own. While an input method composes, its own formats stand, and the emoji
// formats come back once it is done.

#include <QLineEdit>

namespace platform::appkit {

class LineEdit : public QLineEdit {
 public:
  explicit LineEdit(QWidget* parent = nullptr);
};

// Gives a line editor that the toolkit makes (a file dialog's name field) what every `LineEdit`
// has; a second call does nothing.
void keep_emoji_in_colour(QLineEdit& edit);

}  // namespace platform::appkit
