/*
 * Holds a job's print settings and moves them to and from a keyed archive. A new object takes its
 * paper from the locale; decode starts from such an object and overwrites a field when the
 * archived value passes its check. encode_with_coder and decode must agree on the keys and on the
 * numbers of the enums. The mutex guards the shared pointer and not the settings behind it, so
 * threads that change those must take turns by their own means.
 */
#include "platform/foundation/PrintInfo.h"

#include <unicode/ulocdata.h>

#include <cmath>
#include <mutex>
#include <sstream>

#include "platform/foundation/Locale.h"

namespace platform::foundation {

namespace {

// No paper is larger than this (200 inches, in points).
constexpr double kLargestPaper = 14400;

std::mutex g_mutex;
std::shared_ptr<PrintInfo> g_shared;

struct Paper {
  const char* name;
  Size size;
};

// The paper of the locale's customs, from ICU's locale data (millimetres).
Paper default_paper() {
  UErrorCode status = U_ZERO_ERROR;
  int32_t height = 0, width = 0;
  ulocdata_getPaperSize(Locale::current().identifier().c_str(), &height, &width, &status);
  // ICU gives whole millimetres, so the known sheets are matched by those numbers and given their
  // exact size in points: converting 279 mm would make 791 points where Letter has 792. A failed
  // lookup, or a size not listed here, ends as A4.
  if (U_SUCCESS(status) && height == 279 && width == 216) return {"na-letter", {612, 792}};
  if (U_SUCCESS(status) && height == 356 && width == 216) return {"na-legal", {612, 1008}};
  return {"iso-a4", {595, 842}};
}

bool finite_in(double x, double low, double high) {
  return std::isfinite(x) && x >= low && x <= high;
}

}  // namespace

PrintInfo::PrintInfo() {
  const Paper paper = default_paper();
  settings_.paper_name = paper.name;
  settings_.paper_size = paper.size;
}

Size PrintInfo::oriented_paper_size() const {
  const Size& paper = settings_.paper_size;
  if (settings_.orientation == Orientation::Landscape) return Size{paper.height, paper.width};
  return paper;
}

std::shared_ptr<PrintInfo> PrintInfo::shared() {
  std::lock_guard lock(g_mutex);
  // Made under the lock, so two first callers get the same object. After set_shared(nullptr) the
  // next call makes a new one with the defaults.
  if (!g_shared) g_shared = std::make_shared<PrintInfo>();
  return g_shared;
}

void PrintInfo::set_shared(std::shared_ptr<PrintInfo> info) {
  std::lock_guard lock(g_mutex);
  g_shared = std::move(info);
}

void PrintInfo::encode_with_coder(Coder& coder) const {
  const Settings& s = settings_;
  coder.encode_object(Value(s.paper_name), "paperName");
  coder.encode_object(Value(std::make_shared<BoxedValue>(s.paper_size)), "paperSize");
  // Enums go out as their numbers, which decode casts back after a range check; renumbering an
  // enumerator would change what stored archives mean.
  coder.encode_integer(static_cast<int64_t>(s.orientation), "orientation");
  coder.encode_double(s.left_margin, "leftMargin");
  coder.encode_double(s.right_margin, "rightMargin");
  coder.encode_double(s.top_margin, "topMargin");
  coder.encode_double(s.bottom_margin, "bottomMargin");
  coder.encode_double(s.scaling_factor, "scalingFactor");
  coder.encode_integer(static_cast<int64_t>(s.horizontal_pagination), "horizontalPagination");
  coder.encode_integer(static_cast<int64_t>(s.vertical_pagination), "verticalPagination");
  coder.encode_bool(s.horizontally_centered, "horizontallyCentered");
  coder.encode_bool(s.vertically_centered, "verticallyCentered");
  coder.encode_object(Value(s.printer_name), "printerName");
  coder.encode_object(Value(s.job_disposition), "jobDisposition");
  coder.encode_object(Value(s.job_settings), "jobSettings");
}

std::shared_ptr<PrintInfo> PrintInfo::decode(const Coder& coder) {
  auto info = std::make_shared<PrintInfo>();
  Settings& s = info->settings_;
  // Copied before anything is read, since s is overwritten in place and the paper name and the
  // margins may have to go back.
  const Settings defaults = s;

  auto text = [&](const char* key, std::string& field) {
    const Value v = coder.decode_object(key);
    if (v.is_string()) field = v.as_string();
  };
  auto number = [&](const char* key, double& field, double low, double high) {
    if (!coder.contains_value(key)) return;
    const double x = coder.decode_double(key);
    if (finite_in(x, low, high)) field = x;
  };
  auto pagination = [&](const char* key, Pagination& field) {
    if (!coder.contains_value(key)) return;
    const int64_t n = coder.decode_integer(key);
    // Checked before the cast: an archived 3 matches no enumerator and leaves the default.
    if (n >= 0 && n <= 2) field = static_cast<Pagination>(n);
  };
  auto flag = [&](const char* key, bool& field) {
    if (coder.contains_value(key)) field = coder.decode_bool(key);
  };

  text("paperName", s.paper_name);
  if (auto box = coder.decode_object("paperSize").object_as<BoxedValue>()) {
    // When the archived size is refused, the default size stays, so the name read just before goes
    // back to the default with it; otherwise the name would describe another sheet.
    if (auto size = box->size_value(); size && finite_in(size->width, 1, kLargestPaper) &&
                                       finite_in(size->height, 1, kLargestPaper))
      s.paper_size = *size;
    else
      s.paper_name = defaults.paper_name;
  }
  if (coder.contains_value("orientation")) {
    const int64_t n = coder.decode_integer("orientation");
    if (n == 0 || n == 1) s.orientation = static_cast<Orientation>(n);
  }
  number("leftMargin", s.left_margin, 0, kLargestPaper);
  number("rightMargin", s.right_margin, 0, kLargestPaper);
  number("topMargin", s.top_margin, 0, kLargestPaper);
  number("bottomMargin", s.bottom_margin, 0, kLargestPaper);
  // Margins that leave no room on the paper are not margins anyone chose.
  const bool landscape = s.orientation == Orientation::Landscape;
  const double width = landscape ? s.paper_size.height : s.paper_size.width;
  const double height = landscape ? s.paper_size.width : s.paper_size.height;
  // Measured on the sheet as it lies, so paper and orientation must be decoded first. On A4
  // portrait, left 300 and right 295 add up to 595, the whole width, and all four margins go back;
  // in landscape the width is 842 and, with the default top and bottom, they stay.
  if (s.left_margin + s.right_margin >= width || s.top_margin + s.bottom_margin >= height) {
    s.left_margin = defaults.left_margin;
    s.right_margin = defaults.right_margin;
    s.top_margin = defaults.top_margin;
    s.bottom_margin = defaults.bottom_margin;
  }
  number("scalingFactor", s.scaling_factor, 0.01, 100);
  pagination("horizontalPagination", s.horizontal_pagination);
  pagination("verticalPagination", s.vertical_pagination);
  flag("horizontallyCentered", s.horizontally_centered);
  flag("verticallyCentered", s.vertically_centered);
  text("printerName", s.printer_name);
  text("jobDisposition", s.job_disposition);
  if (const Value v = coder.decode_object("jobSettings"); v.is_dictionary())
    s.job_settings = v.as_dictionary();
  return info;
}

void PrintInfo::register_archive_class() {
  ArchiveClasses::register_class(kArchiveClassName,
                                 [](const Coder& coder) { return PrintInfo::decode(coder); });
}

std::string PrintInfo::description() const {
  std::ostringstream os;
  // The size is the sheet as named, not as it lies: A4 on its side reads "iso-a4 595x842
  // landscape".
  os << "<PrintInfo " << settings_.paper_name << " " << settings_.paper_size.width << "x"
     << settings_.paper_size.height
     << (settings_.orientation == Orientation::Landscape ? " landscape" : " portrait") << ">";
  return os.str();
}

}  // namespace platform::foundation
