#include "macos/app/services/PrintDocumentService.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/PrintInfo.h"

namespace pf = platform::foundation;

namespace {

std::vector<Concerns::NodePtr>& printed_items() {
  static std::vector<Concerns::NodePtr> items;
  return items;
}

}  // namespace

bool PrintDocumentService::execute() {
  if (!item_) return false;
  auto info = pf::PrintInfo::shared();
  auto& settings = info->settings();
  settings.top_margin = settings.bottom_margin = 25;
  settings.left_margin = settings.right_margin = 20;
  printed_items().push_back(item_);
  Preferences::set_print_settings(info);
  return true;
}

const std::vector<Concerns::NodePtr>& PrintDocumentService::printed() { return printed_items(); }

void PrintDocumentService::clear_printed() { printed_items().clear(); }
