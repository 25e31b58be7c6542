/*
 * Answers questions about the running application by forwarding to the platform's shared objects,
 * and keeps almost no state of its own: the class table, the flag guarding its registration and
 * one dictionary. `user_cache` is the exception to plain forwarding, since it is dispatched
 * through the class table so that its deprecation applies.
 */
#include "libs/kamuvet/core/App.h"

#include <mutex>

#include "libs/kamuvet/util/Deprecated.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/Workspace.h"

namespace Kamuvet {

pf::Application* App::shared() {
  return pf::Application::shared();
}

pf::ApplicationDelegate* App::delegate() {
  auto* app = shared();
  // Null therefore has two causes: no application yet, or an application without a delegate.
  return app ? app->delegate() : nullptr;
}

NotificationCenter& App::notification_center() {
  return NotificationCenter::default_center();
}

pf::Dictionary App::info_plist() {
  return pf::Bundle::main().info_dictionary();
}

std::optional<std::string> App::name() {
  return info_plist().get("CFBundleDisplayName").text();
}
std::optional<std::string> App::version() {
  return info_plist().get("CFBundleVersion").text();
}
std::optional<std::string> App::short_version() {
  return info_plist().get("CFBundleShortVersionString").text();
}
std::optional<std::string> App::identifier() {
  return pf::Bundle::main().bundle_identifier();
}
std::string App::resources_path() {
  return pf::Bundle::main().resource_path();
}
std::optional<std::string> App::documents_path() {
  return pf::StandardPaths::documents();
}

pf::ClassInfo& App::class_info() {
  static pf::ClassInfo& cls = pf::ClassRegistry::define("Kamuvet::App");
  return cls;
}

void App::register_operations() {
  static std::once_flag once;
  // The library's registration and `user_cache` both come here, and the flag lets the operation be
  // defined and marked just once. The definition comes first because the marking refers to it by
  // its symbol.
  std::call_once(once, [] {
    auto& cls = class_info();
    cls.define_singleton_method("user_cache",
                                [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
                                  return pf::Value(pf::ObjectRef(pf::UserDefaults::standard()));
                                });
    Deprecated::deprecated(cls, pf::Value::symbol("user_cache"), pf::Value("2.0.0"));
  });
}

pf::UserDefaults& App::user_cache() {
  // Makes the operation available even when this is called before the library's registration. The
  // send that follows goes through the table on purpose: asking for the standard defaults directly
  // would skip the deprecation warning.
  register_operations();
  pf::Value v = class_info().send("user_cache");
  auto defaults = v.object_as<pf::UserDefaults>();
  // The standard defaults live until the next reset, so the reference stays valid for the call.
  return defaults ? *defaults : *pf::UserDefaults::standard();
}

pf::Dictionary& App::states() {
  // Allocated once and never deleted, so the reference stays usable even while other statics are
  // destroyed at exit. All callers share it, and no lock guards changes.
  static pf::Dictionary* states = new pf::Dictionary;
  return *states;
}

pf::Locale App::current_locale() {
  auto languages = pf::Locale::preferred_languages();
  // The order of the list is the user's preference: with "fr" before "en" the locale is made for
  // "fr".
  if (!languages.empty()) return pf::Locale(languages.front());
  return pf::Locale::current();
}

const std::string& App::environment() {
  return pf::BuildMode::get();
}
bool App::is_development() {
  // This and the two tests below compare the exact text, case included, so a mode with any other
  // name makes all three false.
  return environment() == "development";
}
bool App::is_test() {
  return environment() == "test";
}
bool App::is_release() {
  return environment() == "release";
}

bool App::open_url(const pf::Url& url) {
  return pf::Workspace::open_url(url);
}

bool App::open_url(std::string_view url) {
  auto parsed = pf::Url::from_string(url);
  // Dereferencing selects the overload for a parsed URL, so there is no recursion; text that fails
  // to parse never reaches the workspace.
  return parsed ? open_url(*parsed) : false;
}

std::shared_ptr<pf::RunLoopTimer> App::run_after(double seconds,
                                                 std::function<void(pf::RunLoopTimer&)> block) {
  return pf::RunLoopTimer::scheduled(seconds, std::move(block));
}

}  // namespace Kamuvet
