#include "platform/appkit/AlertPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <vector>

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

int show_dialog(const pf::AlertRequest& request) {
  QMessageBox box(parent_window());
  box.setIcon(icon_for(request.style));
  box.setText(QString::fromStdString(request.message));
  box.setTextFormat(Qt::PlainText);
  if (!request.informative.empty())
    box.setInformativeText(QString::fromStdString(request.informative));
  if (box.parentWidget()) box.setWindowModality(Qt::WindowModal);
  std::vector<std::string> titles = request.buttons;
  if (titles.empty()) titles.push_back("OK");
  std::vector<QAbstractButton*> buttons;
  for (const auto& t : titles)
    buttons.push_back(box.addButton(QString::fromStdString(t), QMessageBox::ActionRole));
  if (request.has_default_button) {
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
  } else {
    for (QAbstractButton* b : buttons)
      if (auto* push = qobject_cast<QPushButton*>(b)) {
        push->setAutoDefault(false);
        push->setDefault(false);
      }
  }
  if (request.help) {
    // The help button runs its action and leaves the alert up: it is taken out of the box's own
    // handling of clicks.
    QPushButton* help = box.addButton(QMessageBox::Help);
    help->disconnect();
    help->setAutoDefault(false);
    QObject::connect(help, &QPushButton::clicked, &box, [&request] { request.help(); });
  }
  // Escape and closing the dialog answer "Cancel" where there is one, else the default button:
  // never a button that discards something.
  // Without a default button and without "Cancel", nothing is chosen (-1).
  int cancel = request.has_default_button ? 0 : -1;
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i] == "Cancel") cancel = static_cast<int>(i);
  if (cancel >= 0) box.setEscapeButton(buttons[static_cast<size_t>(cancel)]);
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return cancel;
}

}  // namespace

int present_alert(const pf::AlertRequest& request) {
  auto* app = QApplication::instance();
  if (!app) return 0;
  if (QThread::currentThread() == app->thread()) return show_dialog(request);
  int answer = 0;
  QMetaObject::invokeMethod(
      app, [&] { answer = show_dialog(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

void install_alert_presenter() { pf::Alerts::set_presenter(present_alert); }

}  // namespace platform::appkit
