// The busy pointer: the desktop's wait pointer over the application while a scope lasts, given
// back however the scope ends (also by an exception), nested scopes holding it until the
// outermost ends, and another pointer set from outside left as it was.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/appkit/BusyCursor.h"

namespace {

namespace ak = platform::appkit;

// The application's pointer shape now; nothing when none is set over the windows' own.
std::optional<Qt::CursorShape> pointer() {
  const QCursor* c = QGuiApplication::overrideCursor();
  if (!c) return std::nullopt;
  return c->shape();
}

TEST(BusyCursor, ShowsTheWaitPointerWhileTheScopeLastsAndNests) {
  ASSERT_EQ(pointer(), std::nullopt);
  std::vector<bool> told;
  ak::BusyCursor::set_observer_for_testing([&](bool busy) { told.push_back(busy); });
  {
    ak::BusyCursor outer;
    EXPECT_EQ(pointer(), Qt::WaitCursor);
    {
      ak::BusyCursor inner;
      EXPECT_EQ(pointer(), Qt::WaitCursor);
    }
    EXPECT_EQ(pointer(), Qt::WaitCursor) << "the outer scope still waits";
  }
  EXPECT_EQ(pointer(), std::nullopt);
  ak::BusyCursor::set_observer_for_testing(nullptr);
  EXPECT_EQ(told, (std::vector<bool>{true, true, false, false}));
}

TEST(BusyCursor, AnErrorInTheScopeGivesThePointerBack) {
  try {
    ak::BusyCursor busy;
    ASSERT_EQ(pointer(), Qt::WaitCursor);
    throw std::runtime_error("the work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(pointer(), std::nullopt);
}

TEST(BusyCursor, APointerSetFromOutsideComesBack) {
  QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
  {
    ak::BusyCursor busy;
    EXPECT_EQ(pointer(), Qt::WaitCursor);
  }
  EXPECT_EQ(pointer(), Qt::PointingHandCursor);
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(pointer(), std::nullopt);
}

}  // namespace
