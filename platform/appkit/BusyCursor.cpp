/*
 * The constructor pushes the wait cursor on the toolkit's override stack and the destructor pops
 * it, with shown_ pairing the two.
 */
#include "platform/appkit/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::appkit {

namespace {

std::function<void(bool)>& observer() {
  // Never deleted, so a scope that ends during static destruction still finds a live function to
  // test.
  static auto* o = new std::function<void(bool)>;
  return *o;
}

bool has_gui() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

BusyCursor::BusyCursor() {
  if (!has_gui()) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  shown_ = true;
  if (observer()) observer()(true);
}

BusyCursor::~BusyCursor() {
  if (!shown_ || !has_gui()) return;
  QGuiApplication::restoreOverrideCursor();
  if (observer()) observer()(false);
}

void BusyCursor::set_observer_for_testing(std::function<void(bool)> o) {
  observer() = std::move(o);
}

}  // namespace platform::appkit
