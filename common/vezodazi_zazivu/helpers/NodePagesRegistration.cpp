// The registration of the pages of library nodes: the page assembly learns how the rendered-page
// cache files are dropped, so that "RefreshHtmlViews" after a change of the settings the fragments
// depend on (the math rules) empties the cache. The package empties the cache folder when it is
// made at launch, so the settings of this moment are those of an empty cache. A new launch (each
// test fixture) starts over.
#include <mutex>

#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "platform/foundation/TestHooks.h"

extern "C" void radodora_register_common_library();

namespace {

void install_cache_dropper() {
  HtmlTemplate::set_rendered_cache_dropper([] { NodePages::drop_rendered_caches(); });
}

}  // namespace

extern "C" void radodora_register_common_pages() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_common_library();
    install_cache_dropper();
    platform::foundation::TestHooks::add_fixture_reset([] {
      HtmlTemplate::reset_for_testing();
      install_cache_dropper();
    });
  });
}
