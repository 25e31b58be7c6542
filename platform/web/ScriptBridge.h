#pragma once
// The page's bridge object ("Cocoa"), published on a web view's channel. Inside the web layer
// only: the web channel makes every public slot of the object callable from the page, so the
// object has exactly the three the pages use. Each call is answered only while `accepts` says the
// main frame shows the view's own page; arguments reach the handlers as `pf::Value`s. Deleting the
// object from the page (the channel's "deleteLater") does nothing.

#include <QObject>
#include <QVariant>

#include <functional>

#include "platform/web/WebView.h"

namespace platform::web {

class ScriptBridge : public QObject {
  Q_OBJECT

 public:
  ScriptBridge(std::function<bool()> accepts, BridgeHandlers handlers, QObject* parent);

  bool event(QEvent* event) override;

 public slots:
  void log(const QVariant& value);
  bool checkboxClicked(const QVariant& value);
  void pagePainted();

 private:
  std::function<bool()> accepts_;
  BridgeHandlers handlers_;
};

// A script value as a `pf::Value` (invalid and null: nil; lists, maps; numbers with an integral
// value as integers).
pf::Value value_from_variant(const QVariant& variant);

}  // namespace platform::web
