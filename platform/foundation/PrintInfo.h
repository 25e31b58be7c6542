#pragma once
// Print information: the paper, its orientation, margins, scaling and pagination, the printer and
// what the job does with its pages, as the page-setup and print panels edit them. The application
// keeps one shared print information that printing uses and changes; it is stored between
// launches as a keyed archive (archive class "PrintInfo").
//
// A print information read back from an archive is outside data: every setting that is missing,
// of the wrong kind or out of range takes its default, so a damaged archive never gives a paper
// of no size or a negative margin.

#include <memory>
#include <string>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

class PrintInfo : public Coding {
 public:
  // Values as the platform numbers them.
  enum class Orientation { Portrait = 0, Landscape = 1 };
  enum class Pagination { Auto = 0, Fit = 1, Clip = 2 };

  static constexpr const char* kArchiveClassName = "PrintInfo";
  static constexpr const char* kSpoolJob = "NSPrintSpoolJob";
  static constexpr const char* kSaveJob = "NSPrintSaveJob";
  // Job settings, as the platform names them.
  static constexpr const char* kSavePath = "NSSavePath";        // text: the file of a save job
  static constexpr const char* kCopies = "NSCopies";            // integer
  static constexpr const char* kMustCollate = "NSMustCollate";  // boolean
  static constexpr const char* kAllPages = "NSAllPages";        // boolean
  static constexpr const char* kFirstPage = "NSFirstPage";      // integer, from 1
  static constexpr const char* kLastPage = "NSLastPage";        // integer, from 1

  struct Settings {
    std::string paper_name;  // "iso-a4", "na-letter", or empty for a custom size
    Size paper_size;         // points: the sheet as named (A4 595 by 842 whichever way it lies)
    Orientation orientation = Orientation::Portrait;
    double left_margin = 72, right_margin = 72, top_margin = 90, bottom_margin = 90;
    double scaling_factor = 1.0;
    Pagination horizontal_pagination = Pagination::Clip;
    Pagination vertical_pagination = Pagination::Auto;
    bool horizontally_centered = true;
    bool vertically_centered = true;
    std::string printer_name;                 // empty: the default printer
    std::string job_disposition = kSpoolJob;  // spool, save to a file, …
    Dictionary job_settings;                  // such as "NSSavePath"
    friend bool operator==(const Settings&, const Settings&) = default;
  };

  // The defaults: the paper of the user's locale (A4 or US Letter and the like), portrait.
  PrintInfo();
  explicit PrintInfo(Settings settings) : settings_(std::move(settings)) {}

  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  std::shared_ptr<PrintInfo> copy() const { return std::make_shared<PrintInfo>(settings_); }
  // The paper as the page lies on it: width and height swapped in landscape.
  Size oriented_paper_size() const;

  // The application's shared print information (made with the defaults on first use).
  static std::shared_ptr<PrintInfo> shared();
  static void set_shared(std::shared_ptr<PrintInfo> info);

  std::string archive_class_name() const override { return kArchiveClassName; }
  void encode_with_coder(Coder& coder) const override;
  static std::shared_ptr<PrintInfo> decode(const Coder& coder);
  // Registers the decoder with the archive classes (done by the layer's registration).
  static void register_archive_class();

  std::string description() const override;

 private:
  Settings settings_;
};

}  // namespace platform::foundation
