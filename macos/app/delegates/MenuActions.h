#pragma once
// The names of the actions that the menu bar's items send and that the application's own
// responders take (the application delegate, the main controller), declared once so that a
// misspelt name fails to build rather than leaving an item disabled. The window's, the text
// widgets' and the application object's names are in platform/appkit/Actions.h; the editor's are
// its action table (MarkdownEditorActions.h).

namespace menu_actions {

// The application delegate.
inline constexpr const char kOpenPreferences[] = "openPreferences:";
inline constexpr const char kNewNote[] = "newNote:";
inline constexpr const char kNewCollection[] = "newCollection:";
inline constexpr const char kNewSource[] = "newSource:";
inline constexpr const char kOpenDocument[] = "openDocument:";
inline constexpr const char kNewSpark[] = "newSpark:";
inline constexpr const char kUseAsSparkFile[] = "useAsSparkFile:";
inline constexpr const char kCloseWindow[] = "closeWindow:";
inline constexpr const char kSaveDocument[] = "saveDocument:";
inline constexpr const char kMoveToTrash[] = "moveToTrash:";
inline constexpr const char kExportMarkdown[] = "exportMarkdown:";
inline constexpr const char kExportHTML[] = "exportHTML:";
inline constexpr const char kExportHTMLPlain[] = "exportHTMLPlain:";
inline constexpr const char kExportWebArchive[] = "exportWebArchive:";
inline constexpr const char kExportPDF[] = "exportPDF:";
inline constexpr const char kPrintDocument[] = "printDocument:";
inline constexpr const char kEditOrSave[] = "editOrSave:";
inline constexpr const char kCancelEditing[] = "cancelEditing:";
inline constexpr const char kToggleHighlighting[] = "toggleHighlighting:";
inline constexpr const char kDarkMode[] = "darkMode:";
inline constexpr const char kEditorThemeMenu[] = "editorThemeMenu:";
inline constexpr const char kHtmlThemeMenu[] = "htmlThemeMenu:";
inline constexpr const char kShowDocumentation[] = "showDocumentation:";
inline constexpr const char kGiveFeedback[] = "giveFeedback:";

// The main controller.
inline constexpr const char kToggleSidebar[] = "toggleSidebar:";
inline constexpr const char kHistoryBack[] = "history_back_clicked:";
inline constexpr const char kHistoryForward[] = "history_forward_clicked:";

// Panels and speech that this desktop does not offer: nobody takes them, so their items stay
// disabled.
inline constexpr const char kShowGuessPanel[] = "showGuessPanel:";
inline constexpr const char kCheckSpelling[] = "checkSpelling:";
inline constexpr const char kOrderFrontSubstitutionsPanel[] = "orderFrontSubstitutionsPanel:";
inline constexpr const char kStartSpeaking[] = "startSpeaking:";
inline constexpr const char kStopSpeaking[] = "stopSpeaking:";

}  // namespace menu_actions
