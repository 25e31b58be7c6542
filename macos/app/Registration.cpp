// The application's registration: every library it is built from, and the class table entries of
// its own views, which layouts make by class.
#include <mutex>

#include "macos/app/categories/ShowResponders.h"
#include "macos/app/categories/ViewConstraints.h"
#include "macos/app/controllers/PreferencesController.h"
#include "macos/app/views/HyperlinkTextField.h"
#include "macos/app/views/NSLabel.h"
#include "macos/app/views/NoteWebView.h"
#include "macos/app/views/OutlineDataCellView.h"
#include "macos/app/views/OutlineHeaderCellView.h"
#include "macos/app/views/OutlineHeaderTextField.h"
#include "macos/app/views/OutlineRowTextField.h"
#include "macos/app/views/OutlineRowView.h"
#include "macos/app/views/OutlineSourceCellView.h"
#include "macos/app/views/OutlineSourceRowView.h"
#include "macos/app/views/OutlineSourceTextField.h"
#include "macos/app/views/OutlineView.h"
#include "platform/foundation/TestHooks.h"

// These declarations are written by hand, so each name must match its definition exactly; with C
// linkage, a misspelt name shows up only when the program is linked.
extern "C" void radodora_register_kamuvet();
extern "C" void radodora_register_platform_appkit();
extern "C" void radodora_register_platform_web();
extern "C" void radodora_register_diruzirev();
extern "C" void radodora_register_common_library();
extern "C" void radodora_register_common_pages();
extern "C" void radodora_register_common_preferences();

namespace {

namespace pf = platform::foundation;

// Gives T's class entry a "new" operation that answers what T::make() returns, as a pf::Object
// pointer so that one value type can carry every view class. Arguments and block are ignored. T
// has to offer a static klass() and a static make().
template <class T>
void define_new() {
  T::klass().define_singleton_method("new", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
    return pf::Value(std::static_pointer_cast<pf::Object>(T::make()));
  });
}

}  // namespace

// May be called repeatedly and from several threads: the first call does the work, and concurrent
// callers wait until it is finished. If a step throws, the flag stays unset and the next call
// starts again from the first step, repeating those that had succeeded. Nothing called inside may
// call this function again, because call_once would then wait on itself.
extern "C" void radodora_register_radodora_app() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_kamuvet();
    radodora_register_platform_appkit();
    radodora_register_platform_web();
    radodora_register_diruzirev();
    radodora_register_common_preferences();
    radodora_register_common_library();
    radodora_register_common_pages();
    // A further view class that layouts are to make by class needs its own line here.
    define_new<OutlineView>();
    define_new<OutlineRowTextField>();
    define_new<OutlineHeaderTextField>();
    define_new<OutlineDataCellView>();
    define_new<OutlineHeaderCellView>();
    define_new<OutlineRowView>();
    define_new<OutlineSourceTextField>();
    define_new<OutlineSourceCellView>();
    define_new<OutlineSourceRowView>();
    define_new<NSLabel>();
    define_new<HyperlinkTextField>();
    // ResponderCategories adds its method to platform class names rather than to the application's
    // own views. Staying inside the call_once block also keeps the fixture reset below from being
    // added once per call.
    ViewConstraints::register_operations();
    ResponderCategories::register_operations();
    // A test's record of the preview's scripts and its preferences window end with it.
    platform::foundation::TestHooks::add_fixture_reset([] {
      NoteWebView::record_scripts_for_testing(nullptr);
      PreferencesController::reset_for_testing();
    });
  });
}
