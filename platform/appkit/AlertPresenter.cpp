#include "platform/appkit/AlertPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "platform/appkit/Window.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace pf = platform::foundation;

namespace {

QMessageBox::Icon icon_for(pf::AlertStyle style) {
  switch (style) {
    case pf::AlertStyle::Warning:
      return QMessageBox::Warning;
    case pf::AlertStyle::Critical:
      return QMessageBox::Critical;
    case pf::AlertStyle::Informational:
      break;
  }
  return QMessageBox::Information;
}

// The window the alert belongs to: the active one, else the first visible top-level window.
QWidget* parent_window() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && !w->inherits("QMenu")) return w;
  return nullptr;
}

}  // namespace

int alert_width_for_title(const std::string& title) {
  // The window manager draws the title in a bold face of about the application's size, beside
  // the window's icon and its three buttons, each about as wide as the title bar is high.
  QFont bold = QApplication::font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const int bar = metrics.height() + 8;
  return metrics.horizontalAdvance(QString::fromStdString(title)) + 5 * bar;
}

namespace {

// The dialog. Where no button answers Escape, Escape and closing the dialog still dismiss it, with
// no button chosen: a message box ignores both then, and the question would hold the application
// until a button is clicked.
class AlertBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool dismissible = false;
  // A question with no default button is answered only by a deliberate choice: no button holds
  // the keyboard focus when it appears, so neither Return nor Space answers it. Tab still reaches
  // the buttons, drawn with their focus ring, for a keyboard user's choice.
  bool no_button_focused = false;

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    if (no_button_focused) {
      setFocusPolicy(Qt::StrongFocus);
      setFocus(Qt::OtherFocusReason);
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (dismissible && e->matches(QKeySequence::Cancel)) {
      reject();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (dismissible)
      QDialog::closeEvent(e);
    else
      QMessageBox::closeEvent(e);
  }
};

// A short alert (the About box: a name and a version) is narrower than its title bar needs, and
// the window manager cuts the title ("Radod… down"): the box is made at least as wide as the
// title with the bar's icon and buttons. Qt's own allowance for the title is 50 pixels. Done
// last: the box lays itself out anew when its texts are set.
void keep_title_whole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int width = alert_width_for_title(box.windowTitle().toStdString());
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// Fills the box; answers the buttons in the request's order and the index of the one that
// Escape and closing the dialog answer (-1: none).
std::pair<std::vector<QAbstractButton*>, int> fill(AlertBox& box, const pf::AlertRequest& request) {
  // Titled with the application's name, as the desktop's own dialogs are.
  box.setWindowTitle(
      QString::fromStdString(pf::Bundle::main().info_string("CFBundleDisplayName").value_or("")));
  box.setIcon(icon_for(request.style));
  box.setText(QString::fromStdString(request.message));
  box.setTextFormat(Qt::PlainText);
  if (!request.informative.empty())
    box.setInformativeText(QString::fromStdString(request.informative));
  std::vector<std::string> titles = request.buttons;
  if (titles.empty()) titles.push_back("OK");
  std::vector<QAbstractButton*> buttons;
  for (const auto& t : titles)
    buttons.push_back(box.addButton(QString::fromStdString(t), QMessageBox::ActionRole));
  if (const int chosen = pf::Alerts::default_answer(request); chosen >= 0) {
    box.setDefaultButton(static_cast<QPushButton*>(buttons[static_cast<size_t>(chosen)]));
  } else {
    for (QAbstractButton* b : buttons)
      if (auto* push = qobject_cast<QPushButton*>(b)) {
        push->setAutoDefault(false);
        push->setDefault(false);
      }
    box.no_button_focused = true;
  }
  if (request.help) {
    // The help button runs its action and leaves the alert up: it is taken out of the box's own
    // handling of clicks.
    QPushButton* help = box.addButton(QMessageBox::Help);
    help->disconnect();
    help->setAutoDefault(false);
    QObject::connect(help, &QPushButton::clicked, &box, [action = request.help] { action(); });
  }
  // Escape and closing the dialog answer "Cancel" where there is one, else the default button:
  // never a button that discards something, nor one that gives something away. Where neither
  // answers, they dismiss the dialog with nothing chosen (-1).
  const int cancel = pf::Alerts::escape_answer(request);
  if (cancel >= 0)
    box.setEscapeButton(buttons[static_cast<size_t>(cancel)]);
  else
    box.dismissible = true;
  keep_title_whole(box);
  return {buttons, cancel};
}

int answer_of(const QMessageBox& box, const std::vector<QAbstractButton*>& buttons, int cancel) {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return cancel;
}

// Keeps an alert above its window also where no window manager stacks dialogs: once shown, and
// again whenever the toolkit makes the window's native surface anew (the first web page put into
// a window does), which brings the window back on top.
class KeepAbove : public QObject {
 public:
  explicit KeepAbove(QWidget* box) : QObject(box), box_(box) {
    if (QWidget* parent = box->parentWidget()) parent->window()->installEventFilter(this);
    raise_soon();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WinIdChange) raise_soon();
    return false;
  }

 private:
  void raise_soon() {
    QTimer::singleShot(0, box_, [box = box_] {
      box->raise();
      box->activateWindow();
    });
  }
  QWidget* box_;
};

void raise_when_shown(QWidget* box) { new KeepAbove(box); }

// A sheet: modal to its window only; the completion gets the answer when the box closes.
void show_sheet(const pf::AlertRequest& request, QPointer<QWidget> window) {
  QWidget* parent = window ? window.data() : parent_window();
  auto* box = new AlertBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  auto [buttons, cancel] = fill(*box, request);
  box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  auto completion = request.completion;
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, buttons = buttons, cancel = cancel, completion](int) {
                     const int answer = answer_of(*box, buttons, cancel);
                     try {
                       completion(answer);
                     } catch (const std::exception& e) {
                       pf::Log::nslog(std::string("Alert completion failed: ") + e.what());
                     }
                   });
  box->open();
  raise_when_shown(box);
}

// An alert that waits for its answer holds the whole application, as a modal dialog does: another
// window's commands (opened by their keys) could otherwise cover the question.
int show_dialog(const pf::AlertRequest& request) {
  AlertBox box(parent_window());
  auto [buttons, cancel] = fill(box, request);
  box.setWindowModality(Qt::ApplicationModal);
  raise_when_shown(&box);
  box.exec();
  return answer_of(box, buttons, cancel);
}

}  // namespace

int present_alert(const pf::AlertRequest& request) {
  auto* app = QApplication::instance();
  if (!app) return 0;
  if (request.completion) {
    QPointer<QWidget> window;
    if (auto* w = dynamic_cast<const Window*>(request.window)) window = w->widget();
    if (QThread::currentThread() == app->thread())
      show_sheet(request, window);
    else
      QMetaObject::invokeMethod(
          app, [request, window] { show_sheet(request, window); }, Qt::QueuedConnection);
    return -1;
  }
  if (QThread::currentThread() == app->thread()) return show_dialog(request);
  int answer = 0;
  QMetaObject::invokeMethod(
      app, [&] { answer = show_dialog(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

void install_alert_presenter() { pf::Alerts::set_presenter(present_alert); }

}  // namespace platform::appkit
