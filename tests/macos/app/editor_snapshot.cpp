// Shows a Markdown file in the editor pane, in a real window, to look at: the pane as the
// application sets it up (theme, highlighting of the whole text once shown), with the editor
// theme and window size given. Optionally grabs the window into a PNG file and quits.
//
//   editor_snapshot <file.md> [theme] [width] [height] [seconds] [out.png]
//
// Before the picture, after a second: SNAPSHOT_TYPE="<position>:<text>" types the text there,
// SNAPSHOT_SELECT="<location>,<length>" selects, SNAPSHOT_SCROLL="<position>" scrolls that line
// near the top, SNAPSHOT_READ_ONLY=1 shows the pane as for a note that cannot be edited.
#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "macos/app/views/layouts/EditNoteLayout.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"
#include "tests/support/Support.h"

extern "C" void radodora_register_radodora_app();

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: editor_snapshot <file.md> [theme] [width] [height] [seconds] [out.png]\n");
    return 2;
  }
  platform::foundation::BuildMode::set("development");
  QApplication app(argc, argv);
  platform::foundation::Application application;
  radodora_register_radodora_app();
  Preferences::set_defaults();
  if (argc > 2) Preferences::set_editor_theme(std::string(argv[2]));
  const double width = argc > 3 ? std::stod(argv[3]) : 900;
  const double height = argc > 4 ? std::stod(argv[4]) : 600;
  const double seconds = argc > 5 ? std::stod(argv[5]) : 2;

  auto controller = EditNoteController::make();
  controller->prepare_view(nullptr);
  controller->set_content(radodora::testing::read_file(argv[1]));
  auto window = platform::appkit::Window::make(platform::appkit::Rect(40, 40, width, height));
  window->set_title(argv[1]);
  auto view = controller->view();
  view->set_frame(window->content_view()->bounds());
  window->content_view()->add_subview(view);
  window->make_key_and_order_front();

  auto* field = controller->edit_field().get();
  QTimer::singleShot(1000, [&] {
    using platform::appkit::TextRange;
    if (const char* t = std::getenv("SNAPSHOT_TYPE")) {
      const std::string spec(t);
      const auto colon = spec.find(':');
      field->set_selected_range(TextRange{std::stoll(spec.substr(0, colon)), 0});
      field->insert_text(std::string_view(spec.substr(colon + 1)));
    }
    if (const char* s = std::getenv("SNAPSHOT_SCROLL"))
      field->scroll_cursor_to_top(TextRange{std::stoll(s), 0});
    if (const char* s = std::getenv("SNAPSHOT_SELECT")) {
      const std::string spec(s);
      const auto comma = spec.find(',');
      field->set_selected_range(
          TextRange{std::stoll(spec.substr(0, comma)), std::stoll(spec.substr(comma + 1))});
    }
    if (std::getenv("SNAPSHOT_READ_ONLY")) {
      field->set_editable(false);
      controller->layout()->show_notice(
          "“sample.md” is not UTF-8 text: it is shown read-only, with \xEF\xBF\xBD where its bytes "
          "are not UTF-8, and never saved.");
    }
  });
  QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
    if (std::getenv("SNAPSHOT_DUMP"))
      for (QWidget* w : window->widget()->findChildren<QWidget*>())
        if (w->isVisible() && w->parentWidget() && !qobject_cast<QScrollBar*>(w))
          std::fprintf(stderr, "%s at %d,%d %dx%d\n", w->metaObject()->className(),
                       w->mapTo(window->widget(), QPoint()).x(),
                       w->mapTo(window->widget(), QPoint()).y(), w->width(), w->height());
    if (std::getenv("SNAPSHOT_DUMP"))
      for (QScrollBar* bar : window->widget()->findChildren<QScrollBar*>())
        if (bar->isVisible())
          std::fprintf(stderr, "scroll bar of %s at %d,%d %dx%d\n",
                       bar->parentWidget()->parentWidget()->metaObject()->className(),
                       bar->mapTo(window->widget(), QPoint()).x(),
                       bar->mapTo(window->widget(), QPoint()).y(), bar->width(), bar->height());
    if (argc > 6) window->widget()->grab().save(QString::fromLocal8Bit(argv[6]));
    QApplication::quit();
  });
  return QApplication::exec();
}
