/*
 * Puts a web engine view inside a `View`: it shows page text through the page server, follows each
 * load to its outcome, and gets script answers, PDFs, archives and printouts from the page. The
 * view and the engine's callbacks share one `State`; callbacks hold it weakly and look at `owner`,
 * which the destructor clears, before they reach the view. A load publishes its text under a new
 * token, and engine events whose address carries that token end the load, wake the waits and then
 * reach the load handler. Navigations, new windows included, are decided in `decide_navigation`.
 * Output requests need a current load that has finished, so callers load, wait, and then ask.
 */
#include "platform/web/WebView.h"

#include <QAction>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QPageRanges>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/appkit/Actions.h"
#include "platform/appkit/PrintSetup.h"
#include "platform/foundation/EventWait.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/web/DrawingContext.h"
#include "platform/web/PageServer.h"
#include "platform/web/PageText.h"
#include "platform/web/PdfSheets.h"
#include "platform/web/Schemes.h"
#include "platform/web/ScriptBridge.h"

namespace platform::web {

namespace {

const pf::Logger& logger() {
  static const pf::Logger log("com.tolvenhart.radodora", "Web");
  return log;
}

// Replaces the default limit of `wait_for_load` for the whole process, not for one view, while it
// holds a value; an empty one brings the default back.
std::optional<double> g_wait_limit;

// Runs a handler from an engine event: nothing it throws goes further.
template <class F>
void guarded(const char* what, F&& f) {
  // Qt does not support exceptions that leave a slot or an event handler. The caller goes on with
  // whatever result it had set beforehand, so results computed inside start at the refusing value:
  // `accept` and `answer` are false until a handler says otherwise.
  try {
    f();
  } catch (const std::exception& e) {
    logger().error(std::string(what) + " failed: ", e.what());
  } catch (...) {
    logger().error(std::string(what) + " failed");
  }
}

// The distinction that matters most later is LinkClicked: without a navigation handler,
// `decide_navigation` ignores clicked links and lets the other kinds through to its scheme check.
NavigationType navigation_type(QWebEnginePage::NavigationType type) {
  switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
      return NavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
      return NavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
      return NavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload:
      return NavigationType::Reload;
    default:  // typed, redirects and everything else
      return NavigationType::Other;
  }
}

// The platform's tag of a standard menu item; nothing for items that never appear.
std::optional<int> menu_tag_for(QWebEnginePage::WebAction action) {
  using A = QWebEnginePage;
  // Several engine actions may share one tag, so a menu can hold the same tag twice; `show_menu`
  // matches the filter's answer with that in mind. An item that gets no tag is taken out before
  // the filter sees the menu. Actions not named here keep distinct tags, because their own number
  // is added to the base.
  switch (action) {
    case A::OpenLinkInThisWindow:
    case A::OpenLinkInNewWindow:
    case A::OpenLinkInNewTab:
    case A::OpenLinkInNewBackgroundTab:
      return menu_tag::kOpenLinkInNewWindow;
    case A::DownloadLinkToDisk:
      return menu_tag::kDownloadLinkToDisk;
    case A::CopyLinkToClipboard:
      return menu_tag::kCopyLinkToClipboard;
    case A::DownloadImageToDisk:
    case A::DownloadMediaToDisk:
      return menu_tag::kDownloadImageToDisk;
    case A::CopyImageToClipboard:
    case A::CopyImageUrlToClipboard:
      return menu_tag::kCopyImageToClipboard;
    case A::Copy:
      return menu_tag::kCopy;
    case A::Reload:
    case A::ReloadAndBypassCache:
      return menu_tag::kReload;
    case A::Cut:
      return menu_tag::kCut;
    case A::Paste:
      return menu_tag::kPaste;
    case A::Back:
    case A::Forward:
    case A::Stop:
    case A::ViewSource:
    case A::SavePage:
    case A::InspectElement:
      return std::nullopt;
    default:
      return menu_tag::kOtherBase + static_cast<int>(action);
  }
}

}  // namespace

// ---- Values and the bridge ----------------------------------------------------------------------

pf::Value value_from_variant(const QVariant& variant) {
  if (!variant.isValid() || variant.isNull()) return pf::Value();
  switch (variant.typeId()) {
    case QMetaType::Bool:
      return pf::Value(variant.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return pf::Value(static_cast<long long>(variant.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = variant.toDouble();
      // The bound lies just under 2^63 (about 9.223e18), so the cast cannot overflow. 3.0 becomes
      // the integer 3, while 3.5 and 1e19 stay floating-point; NaN and the infinities fail the
      // first test and stay so too.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
        return pf::Value(static_cast<long long>(d));
      return pf::Value(d);
    }
    case QMetaType::QString:
      return pf::Value(variant.toString().toStdString());
    // Elements are converted one by one through this same function, so nested lists and maps come
    // out converted at any depth.
    case QMetaType::QVariantList: {
      pf::Array a;
      for (const QVariant& item : variant.toList())
        a.push_back(value_from_variant(item));
      return pf::Value(std::move(a));
    }
    case QMetaType::QVariantMap: {
      pf::Dictionary d;
      // `toMap` returns a new map at each call, so one copy is kept for both iterators. A
      // QVariantMap is sorted by key: the entries are set in that order, not in the order the
      // script wrote them.
      const QVariantMap map = variant.toMap();
      for (auto it = map.begin(); it != map.end(); ++it)
        d.set(it.key().toStdString(), value_from_variant(it.value()));
      return pf::Value(std::move(d));
    }
    default:
      // A JSON array goes round once more as a plain list, so that its elements get the same
      // conversion. Other types that Qt can turn into text, such as a QDateTime, become strings,
      // and the remaining ones nil.
      if (variant.canConvert<QVariantList>() && variant.typeId() == QMetaType::QJsonArray)
        return value_from_variant(QVariant(variant.toList()));
      if (variant.canConvert<QString>()) return pf::Value(variant.toString().toStdString());
      return pf::Value();
  }
}

ScriptBridge::ScriptBridge(std::function<bool()> accepts, BridgeHandlers handlers,
                           QObject* parent)
    : QObject(parent), accepts_(std::move(accepts)), handlers_(std::move(handlers)) {}

bool ScriptBridge::event(QEvent* event) {
  // The channel offers deleteLater to the page: the bridge lives as long as its view.
  if (event->type() == QEvent::DeferredDelete) return true;
  return QObject::event(event);
}

// `accepts_` is asked at each call and not once at registration, because the main frame can move
// to another page while the channel and this object stay. A refused call is logged and the page is
// not told.
void ScriptBridge::log(const QVariant& value) {
  guarded("The page's log call", [&] {
    if (!accepts_()) {
      logger().info("A bridge call from a page other than the view's own was refused");
      return;
    }
    if (handlers_.log) handlers_.log(value_from_variant(value));
  });
}

// The result goes back to the page. False stands for the handler's own answer, but also for a
// refused call, a missing handler and a handler that threw.
bool ScriptBridge::checkboxClicked(const QVariant& value) {
  bool answer = false;
  guarded("The page's checkbox call", [&] {
    if (!accepts_()) {
      logger().info("A bridge call from a page other than the view's own was refused");
      return;
    }
    if (handlers_.checkbox_clicked) answer = handlers_.checkbox_clicked(value_from_variant(value));
  });
  return answer;
}

// The handler called here is the one `set_bridge` puts in place of the owner's. It leads to
// `State::page_said_painted`, and the owner's handler runs later, once the widget has been drawn.
void ScriptBridge::pagePainted() {
  guarded("The page's painted call", [&] {
    if (!accepts_()) {
      logger().info("A bridge call from a page other than the view's own was refused");
      return;
    }
    if (handlers_.page_painted) handlers_.page_painted();
  });
}

// ---- The engine's classes -----------------------------------------------------------------------

namespace {

// Takes the page that a link or script meant for a new window and hands its address to the
// owner's navigation policy as a clicked link; loads nothing itself.
class LinkCatcherPage : public QWebEnginePage {
 public:
  // The page has no parent, so nothing else deletes it: it goes through `deleteLater`, after its
  // first navigation request or when the ten seconds are over.
  LinkCatcherPage(QWebEngineProfile* profile, std::function<void(const QUrl&)> forward)
      : QWebEnginePage(profile), forward_(std::move(forward)) {
    // A window that is never navigated goes as well.
    QTimer::singleShot(10000, this, &QObject::deleteLater);
  }

 protected:
  // Inside this class `NavigationType` is the engine's enumeration, which hides the web layer's
  // own. The page is deleted later and not at once, because the engine is still in the middle of a
  // call on it.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    guarded("A new window's link", [&] { forward_(url); });
    deleteLater();
    return false;
  }

 private:
  std::function<void(const QUrl&)> forward_;
};

// Calls `drawn` once the widget's drawing has settled after a page said it painted a frame: a
// short while without a paint of the widget, counted from the page's word and from each paint
// after it (the engine hands the page's frames to the widget one after the other, the one the page
// spoke of possibly after an older one, or before the page's word), or when the limit has passed.
class DrawnWatch : public QObject {
 public:
  DrawnWatch(QWidget* widget, std::function<void()> drawn, QObject* parent)
      : QObject(parent), drawn_(std::move(drawn)) {
    // With no paint at all, `drawn` runs 100 ms after the page's word. A paint at 90 ms restarts
    // the timer with 50 ms, so it runs at 140 ms; a widget that paints every 30 ms never falls
    // quiet and is cut off at 500 ms.
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, [this] { done(); });
    quiet_.start(kQuietAfterWordMs);
    if (widget) widget->installEventFilter(this);
    QTimer::singleShot(kLimitMs, this, [this] { done(); });
  }
  // Restarting also shortens the first wait: after a paint at 10 ms the timer ends at 60 ms, not
  // at 100. The result is false so that the paint still reaches the widget; the watch just looks
  // on.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) quiet_.start(kQuietAfterPaintMs);
    return false;
  }

 private:
  // Measured on Xvfb: the page's frame is painted within 5-15 ms of its word, after an older one.
  static constexpr int kQuietAfterWordMs = 100;
  static constexpr int kQuietAfterPaintMs = 50;
  static constexpr int kLimitMs = 500;

  // Both timers lead here, and emptying `drawn_` makes the second call do nothing. The function is
  // moved to a local before it runs, so this object is not touched again once the owner's code has
  // control.
  void done() {
    if (!drawn_) return;
    const auto drawn = std::exchange(drawn_, nullptr);
    deleteLater();
    drawn();
  }
  QTimer quiet_;
  std::function<void()> drawn_;
};

}  // namespace

// The part of a view that may outlive it: the view holds it strongly, as does a running
// `wait_for_load`, while the engine's callbacks hold it weakly. The engine objects named here
// belong to the widget tree, not to this struct, so code that may run late must check `owner`
// first.
struct WebView::State {
  WebView* owner = nullptr;
  QWebEngineView* view = nullptr;
  QWebEnginePage* page = nullptr;
  ScriptBridge* bridge = nullptr;

  // Loads are numbered from 1, so a `current` of 0 means that nothing has been loaded yet. Numbers
  // are not reused within a view, which lets a late callback compare its own number with `current`
  // and notice that it belongs to an older load.
  uint64_t loads = 0;
  uint64_t current = 0;
  // The page's first frame with its content: the load whose page said it painted one, and the
  // load of which the view has drawn it since (the frame reaches the screen only once the main
  // thread has drawn the engine's widget).
  uint64_t said_painted = 0;
  uint64_t painted = 0;
  // The owner's handler as given to `set_bridge`, kept here because it runs after the drawing has
  // settled and not when the page speaks.
  std::function<void()> painted_handler;
  // Empty until the first load. The token is the host of the load's address, and comparing hosts
  // is how engine events are assigned to the current load.
  std::string current_token;
  std::string current_url;
  bool loading = false;
  // Empty before the first load and while one runs; `end_current` fills it.
  std::optional<LoadOutcome> outcome;
  // The loops live on the stacks of running `wait_for_load` calls; there are several when one wait
  // is started from inside another. A QPointer turns null when its loop is destroyed, so a stale
  // entry is harmless to `wake_waits`.
  std::vector<QPointer<QEventLoop>> waits;

  bool discards_when_hidden = false;
  bool shown_off_screen = false;
  bool was_shown = false;  // only a page put away after it was seen is discarded
  QPointer<QTimer> discard_timer;

  std::function<NavigationPolicy(const NavigationAction&)> navigation_handler;
  std::function<void(const LoadEvent&)> load_handler;
  std::function<std::vector<int>(const std::vector<int>&)> menu_filter;
  std::function<void()> reload_action;

  // Hidden pages: discarded after a while unseen, brought back when shown.
  void visibility_changed(bool visible) {
    // The engine hides a page whose view is not shown, at each new document too.
    if (!visible && shown_off_screen && page) return page->setVisible(true);
    // Showing the page cancels a pending discard, and brings the page back if the discard has
    // already happened.
    if (visible) {
      was_shown = true;
      if (discard_timer) discard_timer->stop();
      activate();
      return;
    }
    schedule_discard();
  }
  // Waking a discarded page makes the engine load its address again. Those events may match the
  // current token although the load ended long ago; `loading` stays false throughout, since a
  // start event does not set it.
  void activate() {
    if (page && page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
      page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
  }
  // Only a page put away after it was seen, in a view that discards its hidden pages.
  bool may_discard() const {
    return discards_when_hidden && was_shown && page && !page->isVisible();
  }
  // Each call starts the delay afresh. The conditions are tested here and again in
  // `discard_if_unseen`, because the page may be shown, or the setting changed, while the timer
  // runs.
  void schedule_discard() {
    if (!may_discard()) return;
    if (discard_timer) discard_timer->start(static_cast<int>(WebView::kDiscardDelaySeconds * 1000));
  }
  void discard_if_unseen() {
    if (!may_discard() || current == 0) return;
    // A load or a wait still needs the page's process: try again once it is over.
    if (loading ||
        std::any_of(waits.begin(), waits.end(), [](const auto& l) { return !l.isNull(); }))
      return schedule_discard();
    if (page->lifecycleState() != QWebEnginePage::LifecycleState::Discarded)
      page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
  }

  // A page may report its painting more than once; only the first report for a load starts a
  // watch. Using `current` is right because the bridge has just checked that the main frame shows
  // the page of the current load.
  void page_said_painted(const std::weak_ptr<State>& weak) {
    if (said_painted == current) return;
    said_painted = current;
    const uint64_t load = current;
    // The engine's frames are drawn into the widget that takes the view's focus.
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    // The watch can take up to half a second, in which a new load may begin; the load number is
    // therefore captured now and compared before `painted` is set. The page is the parent, so a
    // watch still running goes with it.
    new DrawnWatch(
        surface,
        [weak, load] {
          auto s = weak.lock();
          if (!s || s->current != load) return;
          s->painted = load;
          if (s->painted_handler) guarded("The painted handler", s->painted_handler);
        },
        page);
  }

  // Only asks the loops to quit. Each wait then checks `loading` again by itself, so one that is
  // woken because a newer load has begun simply goes on waiting for that one.
  void wake_waits() {
    for (auto& loop : waits)
      if (loop) loop->quit();
  }

  // `quit` does not run the waiting code on the spot: a wait goes on only after the present event
  // has returned. That is why callers can call `report` after this and the owner still hears
  // first.
  void end_current(LoadOutcome result) {
    loading = false;
    outcome = result;
    wake_waits();
  }

  // The owner hears of the event first, so that what it keeps of a load is there for those who
  // waited on the load.
  void report(const LoadEvent& event) {
    if (load_handler) guarded("The load handler", [&] { load_handler(event); });
  }

  // Just the scheme and the host are compared, since a token stands for one load; a different path
  // under the same token counts as well. QUrl gives hosts in lower case, so tokens must be in
  // lower case to match.
  bool is_current_url(const QUrl& url) const {
    return !current_token.empty() && url.scheme() == QLatin1String(kPageScheme) &&
           url.host().toStdString() == current_token;
  }

  void loading_changed(const QWebEngineLoadingInfo& info) {
    const QUrl url = info.url();
    LoadEvent event;
    event.url = url.toString(QUrl::FullyEncoded).toStdString();
    // Events of replaced loads still arrive and are reported, but with `load` 0 and without ending
    // anything. If load 3 replaces load 2, the late stop of load 2 carries the old token and
    // `loading` stays true for load 3.
    event.is_current = is_current_url(url);
    event.load = event.is_current ? current : 0;
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadStartedStatus:
        event.kind = LoadEvent::Kind::Started;
        break;
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        event.kind = LoadEvent::Kind::Finished;
        if (event.is_current) end_current(LoadOutcome::Finished);
        // A page that loads while hidden has no change of visibility to start its discard timer,
        // so the end of the load starts it.
        if (event.is_current && !page->isVisible()) schedule_discard();
        break;
      case QWebEngineLoadingInfo::LoadStoppedStatus:
      case QWebEngineLoadingInfo::LoadFailedStatus:
        event.kind = LoadEvent::Kind::Failed;
        // A stop and a failure give the same outcome, Failed, to those who wait; this flag lets
        // the load handler tell them apart.
        event.was_stopped = info.status() == QWebEngineLoadingInfo::LoadStoppedStatus;
        event.error_code = info.errorCode();
        event.description = info.errorString().toStdString();
        // Going through a QVariant yields the name of the enumerator as text, where a plain cast
        // would give a number.
        event.reason = QVariant::fromValue(info.errorDomain()).toString().toStdString();
        if (event.is_current) end_current(LoadOutcome::Failed);
        break;
    }
    report(event);
  }

  // With no load running, the last outcome stands and nothing is reported; this also avoids a
  // second report when the engine has already announced the failure. There is no loading info
  // here, so the event is built from the stored number and address.
  void process_ended() {
    if (!loading) return;
    LoadEvent event;
    event.kind = LoadEvent::Kind::Failed;
    event.is_current = true;
    event.load = current;
    event.url = current_url;
    event.description = "The page's process ended";
    end_current(LoadOutcome::Failed);
    report(event);
  }
};

namespace {

class EnginePage : public QWebEnginePage {
 public:
  EnginePage(QWebEngineProfile* profile, std::weak_ptr<WebView::State> state, QObject* parent)
      : QWebEnginePage(profile, parent), state_(std::move(state)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override {
    // Stays false, and so refuses the navigation, when the view has gone or the policy throws.
    bool accept = false;
    guarded("The navigation policy", [&] {
      auto state = state_.lock();
      if (!state || !state->owner) return;
      // The engine gives the type Typed to what `QWebEnginePage::load` starts, and that is how the
      // view recognizes the loads it began itself.
      accept = state->owner->decide_navigation(url.toString(QUrl::FullyEncoded).toStdString(),
                                               navigation_type(type), is_main_frame,
                                               type == NavigationTypeTyped);
    });
    return accept;
  }

  // The engine wants a page here to navigate, and learns the target's address only afterwards, so
  // the catcher is returned to receive it. The policy's verdict is dropped, because nothing loads
  // in either case; the handler is called for its effect. The state is held weakly since the
  // catcher can outlive the view.
  QWebEnginePage* createWindow(WebWindowType) override {
    std::weak_ptr<WebView::State> weak = state_;
    return new LinkCatcherPage(profile(), [weak](const QUrl& url) {
      auto state = weak.lock();
      if (!state || !state->owner) return;
      state->owner->decide_navigation(url.toString(QUrl::FullyEncoded).toStdString(),
                                      platform::web::NavigationType::LinkClicked, true, false);
    });
  }

  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                const QString& source) override {
    logger().debug("Page console: " + message.toStdString(),
                   source.toStdString() + ":" + std::to_string(line));
  }

 private:
  std::weak_ptr<WebView::State> state_;
};

// Refuses drops: on the view and on the engine's own widgets inside it.
class DropRefuser : public QObject {
 public:
  using QObject::QObject;
  // Ignoring the event is not enough, as the widget would still receive it; returning true keeps
  // it away. Child widgets are picked up as they are added, since the engine may create its own
  // widget after the view, and each watched child passes its own children on in the same way.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        event->ignore();
        return true;
      case QEvent::ChildAdded:
        // When this event arrives the child's constructor may still be running, so it can be
        // relied on only as a QWidget and not as its final class; `watch` uses nothing beyond
        // that.
        if (auto* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
          watch(static_cast<QWidget*>(child));
        return false;
      default:
        (void)watched;
        return false;
    }
  }
  void watch(QWidget* widget) {
    // The attribute refuses drops now; the filter still holds if the widget accepts drops again
    // later.
    widget->setAcceptDrops(false);
    widget->installEventFilter(this);
  }
};

class EngineView : public QWebEngineView {
 public:
  explicit EngineView(std::weak_ptr<WebView::State> state) : state_(std::move(state)) {
    auto* refuser = new DropRefuser(this);
    refuser->watch(this);
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    guarded("The context menu", [&] { show_menu(event); });
  }

 private:
  void show_menu(QContextMenuEvent* event) {
    auto state = state_.lock();
    if (!state || !state->owner || !lastContextMenuRequest()) return;
    QMenu* menu = createStandardContextMenu();
    if (!menu) return;
    // `popup` returns at once while the menu stays open, so the menu has to delete itself when it
    // closes. A menu that ends up empty is never opened and is therefore deleted by hand below.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QWebEnginePage* p = page();
    // The tags of the standard items, by the engine's actions they are.
    std::vector<std::pair<QAction*, int>> items;
    // `actions()` returns a copy of the list, so items can be removed from the menu inside the
    // loop.
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      std::optional<int> tag;
      bool known = false;
      for (int a = 0; a < QWebEnginePage::WebActionCount; ++a) {
        // Items are recognized by identity, as the standard menu holds the page's own action
        // objects; their texts depend on the language and would not do.
        if (p->action(static_cast<QWebEnginePage::WebAction>(a)) == action) {
          tag = menu_tag_for(static_cast<QWebEnginePage::WebAction>(a));
          known = true;
          break;
        }
      }
      // One past the last action's number, so an item the page does not know shares its tag with
      // no numbered action.
      if (!known) tag = menu_tag::kOtherBase + QWebEnginePage::WebActionCount;
      if (tag)
        items.emplace_back(action, *tag);
      else
        menu->removeAction(action);
    }
    std::vector<int> tags;
    for (const auto& item : items)
      tags.push_back(item.second);
    const std::vector<int> kept = state->owner->filtered_menu_tags(tags);
    std::vector<bool> keep(items.size(), false);
    // Tags are matched from left to right, each from the position after the last match. With items
    // tagged 1, 1, 2, an answer of 1, 2 keeps the first and the third. An answer of 2, 1 keeps the
    // third only, because nothing is left after it: the filter can drop items but not reorder
    // them, and tags it makes up are ignored.
    size_t next = 0;
    for (int tag : kept) {
      for (size_t i = next; i < items.size(); ++i) {
        if (items[i].second == tag && !keep[i]) {
          keep[i] = true;
          next = i + 1;
          break;
        }
      }
    }
    for (size_t i = 0; i < items.size(); ++i) {
      QAction* action = items[i].first;
      if (!keep[i]) {
        menu->removeAction(action);
      } else if (items[i].second == menu_tag::kReload) {
        // The item stays where it was but runs the owner's reload action.
        auto* reload = new QAction(action->text(), menu);
        std::weak_ptr<WebView::State> weak = state_;
        QObject::connect(reload, &QAction::triggered, menu, [weak] {
          guarded("The reload action", [&] {
            if (auto s = weak.lock(); s && s->owner) s->owner->run_reload_action();
          });
        });
        // Inserting comes before removing, since the old item marks the place for the new one.
        menu->insertAction(action, reload);
        menu->removeAction(action);
      }
    }
    // No separator at either end or twice in a row.
    QAction* previous = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() && (!previous || previous->isSeparator()))
        menu->removeAction(action);
      else
        previous = action;
    }
    const auto actions = menu->actions();
    if (!actions.isEmpty() && actions.back()->isSeparator()) menu->removeAction(actions.back());
    if (menu->actions().isEmpty()) {
      delete menu;
      return;
    }
    menu->popup(event->globalPos());
  }

  std::weak_ptr<WebView::State> state_;
};

}  // namespace

// ---- WebView ------------------------------------------------------------------------------------

namespace {

// The engine's view and page, wired to the state.
QWidget* make_engine_widget(const std::shared_ptr<WebView::State>& state) {
    make_shared_drawing_context();  // before the engine's first widget
    auto* view = new EngineView(state);
    auto* page = new EnginePage(PageServer::shared().profile(), state, view);
    view->setPage(page);
    state->view = view;
    state->page = page;
    // Weak, so that the connections do not keep the state alive after the view. The page is their
    // context object, which ends them when it is destroyed, and the discard timer goes with the
    // page as its child.
    std::weak_ptr<WebView::State> weak = state;
    QObject::connect(page, &QWebEnginePage::loadingChanged, page,
                     [weak](const QWebEngineLoadingInfo& info) {
                       if (auto s = weak.lock()) s->loading_changed(info);
                     });
    state->discard_timer = new QTimer(page);
    state->discard_timer->setSingleShot(true);
    QObject::connect(state->discard_timer, &QTimer::timeout, page, [weak] {
      if (auto s = weak.lock()) s->discard_if_unseen();
    });
    QObject::connect(page, &QWebEnginePage::visibleChanged, page, [weak](bool visible) {
      if (auto s = weak.lock()) s->visibility_changed(visible);
    });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, page,
                     [weak](QWebEnginePage::RenderProcessTerminationStatus, int) {
                       if (auto s = weak.lock()) s->process_ended();
                     });
    return view;
}

}  // namespace

WebView::WebView() : WebView(std::make_shared<State>()) {}

// The base class is built first and needs the finished widget, so the state must exist before
// either; the parameter is moved from only after the base has used it. `owner` is set last, and a
// navigation asked for before then would be refused.
WebView::WebView(std::shared_ptr<State> state)
    : View(make_engine_widget(state)), state_(std::move(state)) {
  state_->owner = this;
}

// Clearing `owner` comes before waking the waits, so code that goes on afterwards finds the view
// gone. Waits hold the state themselves and leave their loop because `loading` is false.
WebView::~WebView() {
  if (!state_->current_token.empty()) PageServer::shared().withdraw(state_->current_token);
  state_->owner = nullptr;
  state_->loading = false;
  state_->wake_waits();
}

std::shared_ptr<WebView> WebView::make(const ak::Rect& frame) {
  auto view = std::make_shared<WebView>();
  view->set_frame(frame);
  return view;
}

pf::ClassInfo& WebView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("WebView", &ak::View::klass());
  return c;
}

QWebEngineView* WebView::engine_view() const {
  return state_->view;
}

// ---- The standard edits ------------------------------------------------------------------------

bool WebView::responds_to_action(const std::string& action) const {
  return action == ak::actions::kCopy || action == ak::actions::kSelectAll;
}

bool WebView::validate_user_interface_item(ak::UserInterfaceItem& item) {
  // Without a load there is nothing to copy or select. Copy also needs a selection, while
  // select-all is enabled as soon as something has been loaded.
  if (!state_->page || state_->current == 0) return false;
  if (item.action() == ak::actions::kCopy) return state_->page->hasSelection();
  return item.action() == ak::actions::kSelectAll;
}

void WebView::perform_action(const std::string& action, ak::UserInterfaceItem&) {
  if (!state_->page) return;
  if (action == ak::actions::kCopy)
    state_->page->triggerAction(QWebEnginePage::Copy);
  else if (action == ak::actions::kSelectAll)
    state_->page->triggerAction(QWebEnginePage::SelectAll);
}

std::string WebView::prepared_page(std::string page, bool with_bridge) {
  return platform::web::prepared_page(std::move(page), with_bridge);
}

uint64_t WebView::load_html(std::string_view page, const std::optional<std::string>& base_path) {
  // The bridge is looked up at this moment, so `set_bridge` must come before the load if the page
  // is to be prepared for it.
  return load_prepared_html(prepared_page(std::string(page), has_bridge()), base_path);
}

uint64_t WebView::load_prepared_html(std::string prepared,
                                     const std::optional<std::string>& base_path) {
  auto& server = PageServer::shared();
  // The new text is published before the old token is withdrawn, so the new address is ready
  // before anything of the old load is given up.
  const PageAddress address = server.publish(std::move(prepared), base_path);
  if (!state_->current_token.empty()) server.withdraw(state_->current_token);
  // A discarded page takes no load: it is brought back first (reloading the withdrawn address,
  // which serves nothing and whose events are not current).
  state_->activate();
  // These fields are set before `load` is called, because the engine's navigation question and
  // load events are judged against them. `loading` is true from here on and not from the engine's
  // start event, so a `wait_for_load` called right afterwards really waits.
  state_->current = ++state_->loads;
  state_->current_token = address.token;
  state_->current_url = address.url;
  state_->loading = true;
  state_->outcome.reset();
  // Waits begun for the replaced load go round their loop again and now wait for this one, within
  // their original limit.
  state_->wake_waits();
  state_->page->load(QUrl(QString::fromStdString(address.url), QUrl::StrictMode));
  if (state_->shown_off_screen) state_->page->setVisible(true);
  return state_->current;
}

uint64_t WebView::current_load() const {
  return state_->current;
}

bool WebView::is_loading() const {
  return state_->loading;
}

void WebView::close() {
  const bool was_loading = state_->loading;
  state_->page->triggerAction(QWebEnginePage::Stop);
  // The token stays in `current_token`, so that a stop reported by the engine is still recognized
  // as belonging to this load.
  if (!state_->current_token.empty()) PageServer::shared().withdraw(state_->current_token);
  // If the engine has reported the stop during the call above, `loading` is already false and the
  // event is not made up a second time.
  if (was_loading && state_->loading) {
    // The engine may not report the stop of a load that had not started yet.
    LoadEvent event;
    event.kind = LoadEvent::Kind::Failed;
    event.is_current = true;
    event.load = state_->current;
    event.url = state_->current_url;
    event.was_stopped = true;
    event.description = "Stopped";
    state_->end_current(LoadOutcome::Failed);
    state_->report(event);
  }
}

// Two tests must agree: the host is the token of the current load, and the page server takes the
// whole address for that of a page. Before the first load the empty token makes the answer false.
// The bridge asks this at each call.
bool WebView::is_showing_current_page() const {
  return !state_->current_token.empty() && state_->is_current_url(state_->page->url()) &&
         PageServer::shared().is_page_url(
             state_->page->url().toString(QUrl::FullyEncoded).toStdString());
}

// The first test is needed because both numbers start at 0: a view that has loaded nothing would
// otherwise count as painted.
bool WebView::is_current_page_painted() const {
  return state_->current != 0 && state_->painted == state_->current;
}

std::string WebView::main_frame_url() const {
  return state_->page->url().toString(QUrl::FullyEncoded).toStdString();
}

LoadOutcome WebView::wait_for_load(std::optional<double> limit_seconds) {
  const double limit = limit_seconds.value_or(load_wait_limit());
  auto state = state_;  // the view may go while the loop runs
  QDeadlineTimer deadline(static_cast<qint64>(limit * 1000));
  // One deadline covers all rounds. With a limit of 2 seconds, a wait woken after 0.5 by a new
  // load has 1.5 seconds left for it. The deadline is looked at only while a load runs, so a load
  // that ended in time gives its outcome even if the limit has passed since.
  while (state->loading) {
    if (deadline.hasExpired()) return LoadOutcome::TimedOut;
    QEventLoop loop;
    state->waits.emplace_back(&loop);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // At least 1 ms, in case the deadline passes between the check above and this line; the next
    // round then returns TimedOut.
    timer.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    // User input is held back during the wait and delivered later, so a click or key cannot start
    // another action in the middle of the caller's work.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The entry is removed before the loop goes out of scope at the end of the round; null entries
    // are cleared along with it.
    std::erase_if(state->waits, [&](const QPointer<QEventLoop>& l) { return l == &loop || !l; });
  }
  // With no outcome recorded, as when nothing has ever been loaded, there is nothing to wait for
  // and the result is Finished.
  return state->outcome.value_or(LoadOutcome::Finished);
}

namespace {

constexpr const char* kNotLoaded = "The page has not finished loading.";

// Output requests do not wait for a load: one that still runs, or has failed, is turned down at
// once.
bool has_loaded_page(const WebView::State& state) {
  return state.current != 0 && !state.loading && state.outcome == LoadOutcome::Finished;
}

// The outcome of an output request, given once: by the engine's answer or by the limit, and
// never once the view has gone.
class OutputAnswer {
 public:
  OutputAnswer(std::weak_ptr<WebView::State> state, std::function<void(PageOutput)> done)
      : state_(std::move(state)), done_(std::move(done)) {}

  // `done_` is emptied before the call, so a second answer is dropped, even one that arrives from
  // inside `done`. If the view has gone the answer is dropped too, and a waiting `wait_for_output`
  // ends by its own limit.
  void give(PageOutput out) {
    if (!done_) return;
    auto done = std::exchange(done_, nullptr);
    auto state = state_.lock();
    if (state && state->owner) done(std::move(out));
  }
  void fail(std::string error) {
    PageOutput out;
    out.error = std::move(error);
    give(std::move(out));
  }
  // The limit: the page goes with the view, and the limit with it.
  static void limit(const std::shared_ptr<OutputAnswer>& answer, QObject* page, double seconds,
                    std::string error) {
    // The timer is not cancelled by an earlier answer; it still fires, and `fail` then finds
    // `done_` empty. Until then it keeps the answer object alive.
    QTimer::singleShot(static_cast<int>(seconds * 1000), page,
                       [answer, error = std::move(error)] { answer->fail(error); });
  }

 private:
  std::weak_ptr<WebView::State> state_;
  std::function<void(PageOutput)> done_;
};

// Waits, the event loop running without user input, for a request that answers within `limit`
// (its own limit; a little more is allowed for the answer to arrive).
PageOutput wait_for_output(double limit,
                           const std::function<void(std::function<void(PageOutput)>)>& request) {
  // Both objects are shared with the callback, because an answer can come after this function has
  // given up and returned; it then writes into memory that still exists.
  auto wait = std::make_shared<pf::EventWait>();
  auto result = std::make_shared<std::optional<PageOutput>>();
  request([wait, result](PageOutput out) {
    *result = std::move(out);
    wait->end();
  });
  // A request may answer at once, as with a page that is not loaded, and then there is nothing to
  // wait for. With a limit of 10 seconds the request's own, more exact error comes at 10 and the
  // general one below only at 11.
  if (!*result) wait->run(limit + 1);
  if (*result) return std::move(**result);
  PageOutput out;
  out.error = "The web engine did not answer.";
  return out;
}

// The page's background as the canvas gets it: the root element's colour, else the body's;
// [red, green, blue, alpha] from 0 to 255 (alpha from 0 to 1), or null when neither has one.
constexpr const char* kPageBackgroundScript = R"js((function () {
  function colour(e) {
    if (!e) return null;
    var m = getComputedStyle(e).backgroundColor.match(/[\d.]+/g);
    if (!m || m.length < 3) return null;
    var c = m.slice(0, 4).map(Number);
    if (c.length < 4) c.push(1);
    return c[3] > 0 ? c : null;
  }
  return colour(document.documentElement) || colour(document.body);
})())js";

// The colour of a sheet under the page's background, over white paper; nothing for white (the
// paper's own) or an answer that is no colour.
std::optional<SheetColor> sheet_color(const pf::Value& answer) {
  // The script's null, for a page without a background, fails here, as does any answer that is not
  // four finite numbers.
  if (!answer.is_array() || answer.as_array().size() != 4) return std::nullopt;
  double c[4];
  for (size_t i = 0; i < 4; ++i) {
    const pf::Value& v = answer.as_array()[i];
    if (!v.is_number() || !std::isfinite(v.as_number())) return std::nullopt;
    c[i] = v.as_number();
  }
  const double alpha = std::clamp(c[3], 0.0, 1.0);
  // Ordinary blending over white. For [255, 0, 0, 0.5] red is 0.5 * 1 + 0.5 = 1, while green and
  // blue are 0.5 * 0 + 0.5 = 0.5, which gives a pink sheet. The clamp keeps odd channel values
  // within 0 to 1.
  auto over_paper = [alpha](double v) {
    return std::clamp(alpha * (v / 255.0) + (1 - alpha), 0.0, 1.0);
  };
  const SheetColor sheet{over_paper(c[0]), over_paper(c[1]), over_paper(c[2])};
  if (sheet == SheetColor{}) return std::nullopt;
  return sheet;
}

}  // namespace

PageOutput WebView::pdf_data(const pf::PrintInfo& info, std::optional<double> limit_seconds) {
  const double limit = limit_seconds.value_or(kDefaultOutputWaitSeconds);
  // Capturing by reference is right here: `wait_for_output` calls the lambda before it returns,
  // and only `done` is kept for later.
  return wait_for_output(limit, [&](std::function<void(PageOutput)> done) {
    request_pdf_data(info, std::move(done), limit);
  });
}

void WebView::request_pdf_data(const pf::PrintInfo& info, std::function<void(PageOutput)> done,
                               std::optional<double> limit_seconds) {
  // The steps form a chain: the script reads the background, its answer starts the PDF, and the
  // finished PDF gets its sheet colour. The limit is started before the first step, so it covers
  // the whole chain, and whichever of the steps or the limit answers first settles the request.
  auto answer = std::make_shared<OutputAnswer>(state_, std::move(done));
  if (!has_loaded_page(*state_)) return answer->fail(kNotLoaded);
  OutputAnswer::limit(answer, state_->page, limit_seconds.value_or(kDefaultOutputWaitSeconds),
                      "The web engine did not finish the PDF in time.");
  // Left empty when the settings name no range, which the engine takes as all pages.
  QPageRanges ranges;
  if (const auto range = ak::page_range(info.settings()))
    ranges.addRange(range->first, range->second);
  const QPageLayout layout = ak::page_layout(info.settings());
  QPointer<QWebEnginePage> page = state_->page;
  evaluate(kPageBackgroundScript, [answer, page, layout, ranges](const pf::Value& background) {
    if (!page) return;
    const auto sheet = sheet_color(background);
    page->printToPdf(
        [answer, sheet](const QByteArray& data) {
          // The engine signals a failed PDF by empty data, not by an error.
          if (data.isEmpty())
            return answer->fail("The web engine could not make a PDF of the page.");
          PageOutput out;
          out.ok = true;
          out.bytes = data.toStdString();
          // The colour is an addition to a PDF that is already good: if it cannot be applied, the
          // failure is logged and the PDF is delivered as the engine made it.
          if (sheet) {
            if (auto filled = pdf_with_sheet_color(out.bytes, *sheet))
              out.bytes = std::move(*filled);
            else
              logger().error("The PDF's sheets could not be given the page's background");
          }
          answer->give(std::move(out));
        },
        layout, ranges);
  });
}

PageOutput WebView::web_archive(std::optional<double> limit_seconds) {
  PageOutput out;
  if (!has_loaded_page(*state_)) {
    out.error = kNotLoaded;
    return out;
  }
  // The engine saves archives only into files: one of our own, read back and removed.
  QTemporaryDir folder;
  // The folder and the file in it are removed when `folder` goes out of scope, on each of the
  // returns below, so the bytes have to be read before that.
  if (!folder.isValid()) {
    out.error = "No temporary folder for the archive: " + folder.errorString().toStdString();
    return out;
  }
  const QString path = folder.filePath(QStringLiteral("page.mhtml"));
  struct Result {
    bool finished = false;
    QWebEngineDownloadRequest::DownloadState state = QWebEngineDownloadRequest::DownloadRequested;
    std::string reason;
  };
  auto wait = std::make_shared<pf::EventWait>();
  auto result = std::make_shared<Result>();
  QPointer<QWebEnginePage> page = state_->page;
  // Connected before `save` is called, since the engine announces the download in response to it.
  const QMetaObject::Connection requested = QObject::connect(
      page->profile(), &QWebEngineProfile::downloadRequested, page,
      [page, wait, result](QWebEngineDownloadRequest* download) {
        // The profile comes from the shared page server, so its signal can also announce downloads
        // of other views; only a saved page of this very page is taken.
        if (!page || download->page() != page || !download->isSavePageDownload()) return;
        // Accepted only while it still waits for a decision; a download that is already under way
        // is left to run.
        if (download->state() == QWebEngineDownloadRequest::DownloadRequested) download->accept();
        auto check = [download, wait, result] {
          if (!download->isFinished() || result->finished) return;
          result->finished = true;
          result->state = download->state();
          result->reason = download->interruptReasonString().toStdString();
          wait->end();
        };
        QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, check);
        // Run once by hand, in case the download finished before the connection was made. The
        // `finished` flag keeps the result from being recorded twice.
        check();
      });
  page->save(path, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
  const bool in_time = wait->run(limit_seconds.value_or(kDefaultOutputWaitSeconds));
  // Done before the outcome is looked at, so that no return leaves a connection that would pick up
  // the page's next archive.
  QObject::disconnect(requested);
  if (!in_time) {
    out.error = "The web engine did not finish the archive in time.";
    return out;
  }
  // A finished download may also have been cancelled or interrupted; only a completed one has a
  // usable file.
  if (result->state != QWebEngineDownloadRequest::DownloadCompleted) {
    out.error = "The web engine could not archive the page" +
                (result->reason.empty() ? std::string(".") : ": " + result->reason);
    return out;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    out.error = "The archive could not be read back: " + file.errorString().toStdString();
    return out;
  }
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) {
    out.error = "The web engine made an empty archive.";
    return out;
  }
  out.ok = true;
  out.bytes = bytes.toStdString();
  return out;
}

PageOutput WebView::print(const pf::PrintInfo& info, std::optional<double> limit_seconds) {
  const double limit = limit_seconds.value_or(kDefaultOutputWaitSeconds);
  return wait_for_output(limit, [&](std::function<void(PageOutput)> done) {
    request_print(info, std::move(done), limit);
  });
}

void WebView::request_print(const pf::PrintInfo& info, std::function<void(PageOutput)> done,
                            std::optional<double> limit_seconds) {
  auto answer = std::make_shared<OutputAnswer>(state_, std::move(done));
  if (!has_loaded_page(*state_)) return answer->fail(kNotLoaded);
  // A job meant for a file is refused before a printer is set up; `pdf_data` is the way to get
  // bytes.
  if (info.settings().job_disposition == pf::PrintInfo::kSaveJob)
    return answer->fail("A job that saves a file goes to no printer.");
  // The printer is the engine's until it reports the end, which may come after the limit.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  ak::set_up_printer(*printer, info.settings());
  if (!printer->isValid()) return answer->fail("No printer is available.");
  OutputAnswer::limit(answer, state_->page, limit_seconds.value_or(kDefaultOutputWaitSeconds),
                      "The printer did not take the job in time.");
  // The lambda must end its own connection, but the connection is known only once `connect` has
  // returned; the shared object lets it be filled in afterwards.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(
      state_->view, &QWebEngineView::printFinished, state_->view,
      [answer, printer, connection](bool ok) {
        // One connection serves one job: if it stayed, the end of the next job would arrive here
        // as well and this job's printer would be kept alive.
        QObject::disconnect(*connection);
        if (ok) {
          PageOutput out;
          out.ok = true;
          return answer->give(std::move(out));
        }
        const std::string name = printer->printerName().toStdString();
        answer->fail(name.empty() ? std::string("The printer did not take the job.")
                                  : "The printer \u201c" + name + "\u201d did not take the job.");
      });
  // Printing goes on after this call returns. The lambda's share of `printer` keeps the object
  // alive until the engine reports the end, even when the limit has already answered the caller.
  state_->view->print(printer.get());
}

double WebView::load_wait_limit() {
  return g_wait_limit.value_or(kDefaultLoadWaitSeconds);
}

void WebView::set_load_wait_limit_for_testing(std::optional<double> seconds) {
  g_wait_limit = seconds;
}

void WebView::set_navigation_handler(
    std::function<NavigationPolicy(const NavigationAction&)> handler) {
  state_->navigation_handler = std::move(handler);
}

void WebView::set_load_handler(std::function<void(const LoadEvent&)> handler) {
  state_->load_handler = std::move(handler);
}

void WebView::set_context_menu_filter(
    std::function<std::vector<int>(const std::vector<int>&)> filter) {
  state_->menu_filter = std::move(filter);
}

void WebView::set_reload_action(std::function<void()> action) {
  state_->reload_action = std::move(action);
}

void WebView::set_bridge(BridgeHandlers handlers) {
  std::weak_ptr<State> weak = state_;
  auto accepts = [weak] {
    auto s = weak.lock();
    return s && s->owner && s->owner->is_showing_current_page();
  };
  // The owner's handler is moved out before the field is overwritten below. From here the page's
  // word starts a watch on the widget, and the watch calls the owner's handler.
  state_->painted_handler = std::move(handlers.page_painted);
  handlers.page_painted = [weak] {
    if (auto s = weak.lock()) s->page_said_painted(weak);
  };
  if (!state_->bridge) {
    // The channel is made once per view and reused; later calls replace only the object on it.
    auto* channel = new QWebChannel(state_->page);
    state_->bridge = new ScriptBridge(accepts, std::move(handlers), state_->page);
    channel->registerObject(QStringLiteral("Cocoa"), state_->bridge);
    state_->page->setWebChannel(channel, QWebEngineScript::MainWorld);
  } else {
    auto* old = state_->bridge;
    auto* channel = state_->page->webChannel();
    state_->bridge = new ScriptBridge(accepts, std::move(handlers), state_->page);
    // The old object leaves the channel before the new one takes the same name, so pages go on
    // using "Cocoa" and reach the new handlers.
    channel->deregisterObject(old);
    channel->registerObject(QStringLiteral("Cocoa"), state_->bridge);
    old->setParent(nullptr);
    // Deleted directly, because `ScriptBridge::event` swallows deferred deletion and `deleteLater`
    // would have no effect.
    delete old;
  }
}

bool WebView::has_bridge() const {
  return state_->bridge != nullptr;
}

void WebView::evaluate(const std::string& script, std::function<void(const pf::Value&)> done) {
  // The script runs in the page's main world, where it sees the variables of the page's own
  // scripts. The answer comes later through the event loop; a script that yields undefined answers
  // with nil.
  state_->page->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld,
                              [done = std::move(done)](const QVariant& result) {
                                if (!done) return;
                                guarded("A page script's answer",
                                        [&] { done(value_from_variant(result)); });
                              });
}

std::optional<pf::Value> WebView::evaluate_and_wait(const std::string& script,
                                                    double limit_seconds) {
  auto wait = std::make_shared<pf::EventWait>();
  auto answer = std::make_shared<std::optional<pf::Value>>();
  evaluate(script, [wait, answer](const pf::Value& value) {
    *answer = value;
    wait->end();
  });
  // An empty optional means that no answer came within the limit, whereas an answer of nil is a
  // filled optional. The answer is shared with the callback, which may still run after this
  // function has returned.
  if (!*answer) wait->run(limit_seconds);
  return *answer;
}

void WebView::poll_until(const std::string& script, std::function<bool(const pf::Value&)> accept,
                         double limit_seconds, std::function<void(PolledAnswer)> done,
                         double interval_seconds) {
  struct Poll {
    std::weak_ptr<State> state;
    std::string script;
    std::function<bool(const pf::Value&)> accept;
    std::function<void(PolledAnswer)> done;
    PolledAnswer answer;
    QDeadlineTimer deadline;
    int interval_ms = 100;

    // Reached from an accepted answer, from an expired deadline and from the limit timer; emptying
    // `done` lets only the first of them through. Once the view has gone, `done` is not called at
    // all.
    void finish() {
      if (!done) return;
      auto d = std::exchange(done, nullptr);
      if (auto s = state.lock(); s && s->owner) d(std::move(answer));
    }
    // Asks once; the next question waits for the answer and the interval.
    static void ask(const std::shared_ptr<Poll>& poll) {
      auto s = poll->state.lock();
      if (!poll->done || !s || !s->owner || poll->deadline.hasExpired()) return poll->finish();
      // A pending question holds the poll weakly. The limit timer holds it strongly, so the poll
      // lives at least until the limit, and an answer that comes after that finds nothing to do.
      std::weak_ptr<Poll> weak = poll;
      QPointer<QWebEnginePage> page = s->page;
      s->owner->evaluate(poll->script, [weak, page](const pf::Value& value) {
        auto p = weak.lock();
        if (!p || !p->done) return;
        p->answer.value = value;
        // If `accept` throws, `evaluate` logs it and no further question is asked; the limit timer
        // then ends the poll with the last value, not accepted.
        if (p->accept(value)) {
          p->answer.accepted = true;
          return p->finish();
        }
        if (!page) return p->finish();
        // The pause never goes beyond the deadline. With an interval of 100 ms and 40 ms left, the
        // next `ask` comes after 40 ms, finds the deadline passed and finishes with the latest
        // value.
        const auto left = std::max<qint64>(0, p->deadline.remainingTime());
        QTimer::singleShot(static_cast<int>(std::min<qint64>(p->interval_ms, left)), page,
                           [p] { ask(p); });
      });
    }
  };
  auto poll = std::make_shared<Poll>();
  poll->state = state_;
  poll->script = script;
  poll->accept = std::move(accept);
  poll->done = std::move(done);
  poll->deadline = QDeadlineTimer(static_cast<qint64>(limit_seconds * 1000));
  poll->interval_ms = static_cast<int>(interval_seconds * 1000);
  // A question the page never answers ends at the limit.
  QTimer::singleShot(static_cast<int>(limit_seconds * 1000), state_->page,
                     [poll] { poll->finish(); });
  // The first question is put before this function returns. With a limit of 0 the deadline has
  // already passed, so `done` is called from inside this call.
  Poll::ask(poll);
}

void WebView::set_discards_when_hidden(bool discards) {
  // Switching on starts the delay at once for a page that is already hidden after having been
  // seen. Switching off stops a pending discard but does not bring a discarded page back; that
  // happens when it is shown or loaded next.
  state_->discards_when_hidden = discards;
  if (discards)
    state_->schedule_discard();
  else if (state_->discard_timer)
    state_->discard_timer->stop();
}

bool WebView::is_discarded() const {
  return state_->page->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
}

void WebView::set_shown_off_screen(bool shown) {
  // Stored before `setVisible`, because the change of visibility comes back to
  // `visibility_changed`, which reads it. Switching it off does not hide a page whose widget is on
  // screen.
  state_->shown_off_screen = shown;
  state_->page->setVisible(shown || state_->view->isVisible());
}

void WebView::set_page_background_color(const pf::Color& color) {
  set_background_color(color);
  state_->page->setBackgroundColor(ak::qcolor(color));
}

std::vector<int> WebView::filtered_menu_tags(const std::vector<int>& tags) const {
  // Without a filter the tags come back as they are, so `show_menu` keeps each item that has one.
  return state_->menu_filter ? state_->menu_filter(tags) : tags;
}

void WebView::run_reload_action() const {
  // The owner's action replaces the engine's reload entirely. The engine's own reload comes back
  // to `decide_navigation` with the type Reload and needs its consent.
  if (state_->reload_action) {
    state_->reload_action();
  } else if (state_->current != 0) {
    state_->page->triggerAction(QWebEnginePage::Reload);
  }
}

bool WebView::decide_navigation(const std::string& url, NavigationType type, bool is_main_frame,
                                bool is_own_load) {
  auto& server = PageServer::shared();
  // In strict mode a malformed address gives an empty QUrl, whose empty scheme matches none of
  // those allowed at the end, so it is refused whatever the handler says.
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme();
  const bool page_scheme = scheme == QLatin1String(kPageScheme);
  const bool is_page = page_scheme && server.is_page_url(url);
  // Loads begun by the view itself are not put to the navigation handler; they must still be a
  // page the server knows, and in the main frame.
  if (is_own_load) return is_page && is_main_frame;

  NavigationAction action{url, type, is_main_frame};
  // The handler gets the file behind an address of our scheme, if there is one, for clicked links
  // and for addresses that are no page; a reload of a page keeps its address. Only the handler's
  // copy changes: the checks below use the original address, so this never makes the view load a
  // file.
  if (page_scheme && !(is_page && type != NavigationType::LinkClicked)) {
    if (auto file = PageServer::file_url_for(url)) action.url = *file;
  }
  // The policy when no handler is set; with one, its answer counts alone. A handler's Use is a
  // permission and not the last word, since the scheme is still checked below.
  NavigationPolicy policy =
      type == NavigationType::LinkClicked ? NavigationPolicy::Ignore : NavigationPolicy::Use;
  if (state_->navigation_handler) policy = state_->navigation_handler(action);
  if (policy == NavigationPolicy::Ignore) return false;
  // Only what a view can load itself; every other scheme would go to the desktop's handlers.
  if (page_scheme) return is_page;
  // A "mailto:" or "x-coredata:" link has reached the handler by now, which can act on it, and is
  // refused here even if the handler answered Use.
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("about");
}

}  // namespace platform::web
