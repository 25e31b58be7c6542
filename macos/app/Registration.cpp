// The application's registration: every library it is built from.
#include <mutex>

extern "C" void radodora_register_kamuvet();
extern "C" void radodora_register_platform_appkit();
extern "C" void radodora_register_common_library();
extern "C" void radodora_register_common_pages();

extern "C" void radodora_register_radodora_app() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_kamuvet();
    radodora_register_platform_appkit();
    radodora_register_common_library();
    radodora_register_common_pages();
  });
}
