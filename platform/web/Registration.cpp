// The web layer's registration: the class of web views in the class registry.
#include <mutex>

#include "platform/web/WebView.h"

extern "C" void radodora_register_platform_appkit();

extern "C" void radodora_register_platform_web() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_appkit();
    platform::web::WebView::klass();
  });
}
