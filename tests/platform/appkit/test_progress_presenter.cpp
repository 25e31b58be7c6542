// The progress window of the view layer: shown after its delay with the indication's title and
// message, following the work's changes, Cancel (and Escape, and closing the window) calling the
// work off once, disabled while the work cannot be called off, and gone when the work is over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "platform/appkit/ProgressPresenter.h"
#include "platform/foundation/Progress.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace t = radodora::testing;

struct ProgressWindow {
  std::shared_ptr<pf::ProgressIndication> indication;
  QPointer<QDialog> window;
  int cancelled = 0;
};

std::unique_ptr<ProgressWindow> show_progress(const std::string& message) {
  auto shown = std::make_unique<ProgressWindow>();
  auto* counter = &shown->cancelled;
  shown->indication =
      std::make_shared<pf::ProgressIndication>("Print", message, [counter] { ++*counter; });
  shown->window = ak::present_progress(shown->indication);
  return shown;
}

// Whether the window has gone (its deletion is deferred to the event loop).
bool gone(const QPointer<QDialog>& window) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return window.isNull();
}

QPushButton* cancel_button(QDialog& window) {
  auto* box = window.findChild<QDialogButtonBox*>();
  return box ? box->button(QDialogButtonBox::Cancel) : nullptr;
}

TEST(ProgressPresenter, ShownAfterItsDelayItFollowsTheWorkAndGoesWithIt) {
  auto shown = show_progress("Preparing the page\u2026");
  ASSERT_TRUE(shown->window);
  EXPECT_FALSE(shown->window->isVisible()) << "not at once";
  ASSERT_TRUE(t::run_until([&] { return shown->window && shown->window->isVisible(); }));
  EXPECT_EQ(shown->window->windowTitle(), QStringLiteral("Print"));
  EXPECT_TRUE(shown->window->isModal());
  auto* label = shown->window->findChild<QLabel*>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), QStringLiteral("Preparing the page\u2026"));
  shown->indication->set_message("Sending to the printer\u2026");
  EXPECT_EQ(label->text(), QStringLiteral("Sending to the printer\u2026"));
  shown->indication->set_cancellable(false);
  ASSERT_TRUE(cancel_button(*shown->window));
  EXPECT_FALSE(cancel_button(*shown->window)->isEnabled());
  // Escape and the window's close do nothing while the work cannot be called off.
  QTest::keyClick(shown->window, Qt::Key_Escape);
  shown->window->close();
  QApplication::processEvents();
  EXPECT_TRUE(shown->window && shown->window->isVisible());
  EXPECT_TRUE(shown->indication->is_open());

  shown->indication->close();
  EXPECT_FALSE(shown->window && shown->window->isVisible());
  EXPECT_TRUE(t::run_until([&] { return gone(shown->window); })) << "the window goes";
  EXPECT_EQ(shown->cancelled, 0);
}

TEST(ProgressPresenter, CancelEscapeAndClosingCallTheWorkOffOnce) {
  const std::function<void(QDialog&)> ways[] = {
      [](QDialog& w) { cancel_button(w)->click(); },
      [](QDialog& w) { QTest::keyClick(&w, Qt::Key_Escape); },
      [](QDialog& w) { w.close(); },
  };
  for (const auto& way : ways) {
    auto shown = show_progress("Waiting\u2026");
    ASSERT_TRUE(t::run_until([&] { return shown->window && shown->window->isVisible(); }));
    way(*shown->window);
    EXPECT_EQ(shown->cancelled, 1);
    EXPECT_FALSE(shown->indication->is_open());
    EXPECT_TRUE(t::run_until([&] { return gone(shown->window); }));
    shown->indication->cancel();
    EXPECT_EQ(shown->cancelled, 1) << "once";
  }
}

TEST(ProgressPresenter, WorkThatEndsAtOnceShowsNothing) {
  auto shown = show_progress("Quick\u2026");
  shown->indication->close();
  EXPECT_TRUE(t::run_until([&] { return gone(shown->window); }));
  t::run_for(0.5);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QDialog*>(w) && w->isVisible());
}

}  // namespace
