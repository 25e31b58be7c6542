#pragma once
// The names of the actions that windows, text widgets and the application object take, declared
// once so that a misspelt name fails to build rather than leaving a menu item disabled.

#include <string>

namespace platform::appkit::actions {

// Windows.
inline constexpr const char kPerformClose[] = "performClose:";
inline constexpr const char kPerformMiniaturize[] = "performMiniaturize:";
inline constexpr const char kPerformZoom[] = "performZoom:";
inline constexpr const char kToggleFullScreen[] = "toggleFullScreen:";

// Text widgets.
inline constexpr const char kUndo[] = "undo:";
inline constexpr const char kRedo[] = "redo:";
inline constexpr const char kCut[] = "cut:";
inline constexpr const char kCopy[] = "copy:";
inline constexpr const char kPaste[] = "paste:";
inline constexpr const char kDelete[] = "delete:";
inline constexpr const char kSelectAll[] = "selectAll:";

// Whether the action is one of the seven above that every text widget takes.
inline bool is_standard_edit_action(const std::string& action) {
  for (const char* name : {kUndo, kRedo, kCut, kCopy, kPaste, kDelete, kSelectAll})
    if (action == name) return true;
  return false;
}

// Text views: the find bar's commands, the action code in the sender's tag (`TextFinder::Action`).
inline constexpr const char kPerformTextFinderAction[] = "performTextFinderAction:";

// The application object.
inline constexpr const char kOrderFrontStandardAboutPanel[] = "orderFrontStandardAboutPanel:";
inline constexpr const char kHide[] = "hide:";
inline constexpr const char kHideOtherApplications[] = "hideOtherApplications:";
inline constexpr const char kUnhideAllApplications[] = "unhideAllApplications:";
inline constexpr const char kTerminate[] = "terminate:";
inline constexpr const char kRunPageLayout[] = "runPageLayout:";
inline constexpr const char kArrangeInFront[] = "arrangeInFront:";

}  // namespace platform::appkit::actions
