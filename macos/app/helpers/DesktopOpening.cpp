/*
 * Passes files, folders and links to the desktop through the workspace and supplies a callback for
 * the case that nothing takes them. Each callback composes a headline and a detail text for its
 * kind of item and ends in the same alert function. The callbacks own copies of what they mention,
 * so they do not depend on the caller's strings still existing.
 */
#include "macos/app/helpers/DesktopOpening.h"

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/Workspace.h"

namespace pf = platform::foundation;

namespace DesktopOpening {

namespace {

// Puts curly quotation marks, written as UTF-8 bytes, around a name.
std::string quoted(const std::string& name) {
  return "\xE2\x80\x9C" + name + "\xE2\x80\x9D";
}

}  // namespace

void nothing_answered(const std::string& message, const std::string& informative) {
  // Without an application delegate the message is dropped silently.
  if (auto* delegate = App::delegate()) delegate->show_alert(message, informative);
}

void show_in_file_manager(const std::string& path) {
  pf::Workspace::select_file(path, "", [path] {
    nothing_answered("No file manager could show " + quoted(Categories::last_path_component(path)),
                     "No file manager answered, and the folder that holds it could not be opened "
                     "either. The item is here:\n" +
                         path);
  });
}

void open_folder(const std::string& path) {
  pf::Workspace::open_url(pf::Url::file_url(path), [path] {
    nothing_answered("No file manager could open " + quoted(Categories::last_path_component(path)),
                     "No application answered to open the folder. It is here:\n" + path);
  });
}

// The alert shows the message text and not the link; the link is therefore not captured.
void open_mail_link(const pf::Url& link, const std::string& what, const std::string& message) {
  pf::Workspace::open_url(link, [what, message] {
    nothing_answered("No mail program could open " + what,
                     "No application answered the e-mail link. The message was to be:\n" + message);
  });
}

void open_link(const pf::Url& link) {
  pf::Workspace::open_url(link, [link] {
    const std::string& address = link.absolute_string();
    // Order matters only for the wording: any scheme that is neither mailto nor a file falls to
    // the last branch and is reported as a web browser problem.
    if (link.scheme() == "mailto") {
      nothing_answered("No mail program could open the link",
                       "No application answered the e-mail link. It is:\n" + address);
    } else if (link.is_file_url()) {
      // If the link cannot be turned into a path, the full address stands in for it in both texts.
      const std::string path = Categories::to_path(link).value_or(address);
      nothing_answered("No application could open " +
                           quoted(Categories::last_path_component(path)),
                       "No application answered to open the file. It is here:\n" + path);
    } else {
      nothing_answered("No web browser could open the link",
                       "No application answered to open the address. It is:\n" + address);
    }
  });
}

}  // namespace DesktopOpening
