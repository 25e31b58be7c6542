// The web layer's registration: the class of web views in the class registry, and at each test
// fixture no request held and the usual wait for a page.
#include <mutex>

#include "platform/foundation/TestHooks.h"
#include "platform/web/PageServer.h"
#include "platform/web/WebView.h"

extern "C" void radodora_register_platform_appkit();

extern "C" void radodora_register_platform_web() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_appkit();
    platform::web::WebView::klass();
    platform::foundation::TestHooks::add_fixture_reset([] {
      platform::web::PageServer::shared().release_held_requests_for_testing();
      platform::web::WebView::set_load_wait_limit_for_testing(std::nullopt);
    });
  });
}
