/*
 * Shows a progress indication as a dialog and keeps the two in step. One closure copies the
 * message and the cancellable state from the indication into the dialog; it is the indication's
 * observer and is also run once at the start. A timer opens the dialog if the indication is still
 * open by then. Dialog, closure and timer hold the indication weakly, so none of them keeps it
 * alive.
 */
#include "platform/appkit/ProgressPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::appkit {

namespace pf = platform::foundation;

namespace {

// Cancel, Escape and the close button all come here (the dialog's close asks `reject`): the
// indication decides. The window itself goes only when the work closes the indication.
class ProgressDialog : public QDialog {
 public:
  ProgressDialog(std::weak_ptr<pf::ProgressIndication> indication, QWidget* parent)
      : QDialog(parent), indication_(std::move(indication)) {}

  // Closing is refused while the indication is open: the request turns into cancel() and the
  // dialog stays. Once the indication is closed or gone, QDialog's own reject runs.
  void reject() override {
    auto indication = indication_.lock();
    if (indication && indication->is_open())
      indication->cancel();  // nothing while the work cannot be called off
    else
      QDialog::reject();
  }

 private:
  std::weak_ptr<pf::ProgressIndication> indication_;
};

}  // namespace

QDialog* present_progress(const std::shared_ptr<pf::ProgressIndication>& indication) {
  auto* dialog = new ProgressDialog(indication, QApplication::activeWindow());
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setWindowTitle(QString::fromStdString(indication->title()));
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(QString::fromStdString(indication->message()), dialog);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setMinimumWidth(360);
  layout->addWidget(label);
  auto* bar = new QProgressBar(dialog);
  // Minimum and maximum both 0 make QProgressBar show a busy indicator instead of a share done.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  layout->addWidget(bar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);

  QPointer<ProgressDialog> guarded(dialog);
  std::weak_ptr<pf::ProgressIndication> weak = indication;
  // The label and the buttons are plain pointers to children of the dialog, so the guarded test
  // comes first: once the dialog is deleted they dangle.
  auto follow = [guarded, weak, label, buttons] {
    if (!guarded) return;
    auto indication = weak.lock();
    if (!indication || !indication->is_open()) {
      guarded->hide();
      guarded->deleteLater();
      return;
    }
    label->setText(QString::fromStdString(indication->message()));
    buttons->button(QDialogButtonBox::Cancel)->setEnabled(indication->is_cancellable());
  };
  indication->set_observer(follow);
  follow();
  QTimer::singleShot(kShowDelayMs, dialog, [guarded, weak] {
    auto indication = weak.lock();
    if (guarded && indication && indication->is_open()) guarded->open();
  });
  return dialog;
}

void install_progress_presenter() {
  pf::ProgressIndication::set_presenter(
      [](const std::shared_ptr<pf::ProgressIndication>& indication) {
        present_progress(indication);
      });
}

}  // namespace platform::appkit
