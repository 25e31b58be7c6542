/*
 * Turns a symbolic name into a freshly loaded, 16 by 16 template image. The name goes through a
 * table to a symbol, the symbol to an SVG path under the main bundle's resources, and the path to
 * the image. A miss at any of these steps ends in null. The second table, of older image names, is
 * offered to callers but takes no part in the lookup here.
 */
#include "macos/app/categories/SymbolImages.h"

#include "common/vezodazi_zazivu/categories/StringHelpers.h"
#include "platform/foundation/Bundle.h"

namespace ak = platform::appkit;

const std::map<std::string, std::string>& SymbolImages::SYMBOL_IMAGES_11() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::map<std::string, std::string> table = {
      {"inbox", "tray.fill"},
      {"info", "info.circle"},
      {"spark", "sparkles.rectangle.stack"},
      {"open_files", "square.stack"},
      {"error", "nosign"},
      {"alias_in", "arrowshape.turn.up.left.2.circle.fill"},
      {"alias_out", "arrowshape.turn.up.right.circle.fill"},
      {"add", "plus.circle"},
      {"textstyle", "textformat"},
      {"link", "link"},
      {"code", "chevron.left.slash.chevron.right"},
      {"image", "photo.fill"},
      {"comment", "bubble.left"},
      {"table", "tablecells"},
      {"file", "doc.text"},
      {"folder", "folder"},
      {"duplicate", "doc.on.doc"},
      {"headers", "list.bullet.indent"},
      {"pref_general", "gearshape"},
      {"pref_advanced", "gearshape.2"},
  };
  return table;
}

// Holds fewer names than the newer table: "link" or "folder", for instance, has no entry here.
const std::map<std::string, std::string>& SymbolImages::SYMBOL_IMAGES_10() {
  static const std::map<std::string, std::string> table = {
      {"inbox", "InboxTemplate"},         {"info", "InfoTemplate"},
      {"spark", "SparkTemplate"},         {"open_files", "OpenFilesTemplate"},
      {"error", "ErrorTemplate"},         {"alias_in", "AliasInTemplate"},
      {"alias_out", "AliasOutTemplate"},  {"add", "NSAddTemplate"},
  };
  return table;
}

std::shared_ptr<ak::Image> SymbolImages::symbol_image(
    const std::string& name, const std::optional<std::string>& description) {
  // This platform behaves as the newest line, so only the first table is ever consulted.
  if (!Categories::is_appkit("11.0")) return nullptr;
  auto it = SYMBOL_IMAGES_11().find(name);
  if (it == SYMBOL_IMAGES_11().end()) return nullptr;
  // For "inbox" the table gives "tray.fill", so the file read is images/symbols/tray.fill.svg
  // below the resource path.
  auto image = ak::Image::from_file(platform::foundation::Bundle::main().resource_path() +
                                    "/images/symbols/" + it->second + ".svg");
  if (!image) return nullptr;
  image->set_template(true);
  image->set_size(ak::Size{16, 16});
  if (description) image->set_accessibility_description(*description);
  return image;
}
