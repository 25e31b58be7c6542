#pragma once
// Handing things to the desktop's programs (the file manager, the mail program), with an answer
// for the user when none takes them: an alert saying that no application could open it and what
// was to be opened (the item's path, the link), so that the user can open it by hand. Without it
// such a command did nothing visible at all.

#include <string>

#include "platform/foundation/Url.h"

namespace DesktopOpening {

// Shows the item selected in the file manager (where no file manager answers on the session bus,
// its folder is opened instead).
void show_in_file_manager(const std::string& path);
// Opens the folder in the file manager.
void open_folder(const std::string& path);
// Hands a "mailto:" link to the mail program; `what` names the message in the alert ("the
// feedback message"), `message` says what it holds, for the user to write it by hand.
void open_mail_link(const platform::foundation::Url& link, const std::string& what,
                    const std::string& message);
// Hands a note's link (a web address, a "mailto:" link or a file) to the desktop's program for it.
void open_link(const platform::foundation::Url& link);
// The alert itself, through the application delegate.
void nothing_answered(const std::string& message, const std::string& informative);

}  // namespace DesktopOpening
