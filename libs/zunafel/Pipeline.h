#pragma once
// `Zunafel::Pipeline` runs an ordered chain of HTML filters over one input and collects what they
// produce in a result record. A pipeline is built once and may serve runs on several threads at
// once: a run writes only into its own context and result record.
//
// A run merges its context into the pipeline's default context and freezes the merged record,
// hands the input to the first filter and each filter's output to the next (nothing is copied or
// converted in between), and stores the last output under "output" of the result record. Every
// run and every filter step goes through `instrument`, which simply runs the step when no
// instrumentation service is set.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "libs/zunafel/DocumentFragment.h"
#include "libs/zunafel/KeyedRecord.h"
#include "libs/zunafel/pipeline/Version.h"

namespace Zunafel {

class Pipeline {
 public:
  static constexpr const char* VERSION = kPipelineVersion;
  static constexpr std::string_view kClassName = "Zunafel::Pipeline";

  class Filter;
  class FilterClass;
  template <class T>
  class FilterClassOf;
  class FilterItem;
  class TextFilter;
  class ImageFilter;
  class HttpsFilter;
  class ImageMaxWidthFilter;
  class AbsoluteSourceFilter;
  class BodyContent;
  class InstrumentationService;

  // A step handed to `instrument`; it gets the payload and may ignore it.
  using InstrumentBlock = std::function<pf::Value(const RecordRef& payload)>;
  // Makes the result record of a run that was given none.
  using ResultClass = std::function<RecordRef()>;
  template <class R>
  static ResultClass result_class() {
    return [] { return std::make_shared<R>(); };
  }

  // A new fragment for text or a missing input (nil or false: the empty text); any other input
  // (a fragment, for one) unchanged.
  static pf::Value parse(const pf::Value& input);

  // The class-level side of a filter type T (Filter.h).
  template <class T>
  static const FilterClass& filter_class();

  // The filter list is flattened (nested lists at any depth, order kept) into the pipeline's own
  // read-only list; the default context is frozen in place (the caller's record becomes
  // read-only too). std::invalid_argument "default_context cannot be nil" for a null context.
  explicit Pipeline(std::vector<FilterItem> filters);
  Pipeline(std::vector<FilterItem> filters, RecordRef default_context,
           ResultClass result_class = nullptr);
  virtual ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Runs the chain; a null context stands for an empty one, a null result record for a new one
  // made by the result class. Answers the result record, its "output" set.
  RecordRef call(const pf::Value& input, const RecordRef& context = nullptr,
                 RecordRef result = nullptr) const;
  pf::Value perform_filter(const FilterClass& filter, const pf::Value& doc,
                           const RecordRef& context, const RecordRef& result) const;
  // `parse` of the run's output.
  pf::Value to_document(const pf::Value& input, const RecordRef& context = nullptr,
                        RecordRef result = nullptr) const;
  // The run's output as HTML: a fragment's body inner HTML, any other output's text form. The run
  // always makes its own result record.
  std::string to_html(const pf::Value& input, const RecordRef& context = nullptr) const;

  const std::vector<const FilterClass*>& filters() const { return filters_; }

  // --- instrumentation ---
  // Sets the name (nil when none is given: payloads then carry a nil "pipeline") and the service
  // (the class's default service when none is given); answers the service now set.
  std::shared_ptr<InstrumentationService> setup_instrumentation(
      pf::Value name = {}, std::shared_ptr<InstrumentationService> service = nullptr);
  // Runs the block directly when no service is set, else hands it to the service; answers what
  // the block or the service answers. A null payload becomes `default_payload()`.
  pf::Value instrument(const std::string& event, RecordRef payload,
                       const InstrumentBlock& block) const;
  // A new record: "pipeline" (the instrumentation name) first, then the given entries.
  RecordRef default_payload(const RecordRef& payload = nullptr) const;
  // The assigned name (even nil); until one is assigned, the pipeline's class name, which is
  // then kept.
  pf::Value instrumentation_name() const;
  void set_instrumentation_name(pf::Value name);
  std::shared_ptr<InstrumentationService> instrumentation_service() const;
  void set_instrumentation_service(std::shared_ptr<InstrumentationService> service);

  // The service that pipelines of this class built afterwards start with; each class (by its
  // name) keeps its own. Nothing in the application sets it.
  static std::shared_ptr<InstrumentationService> default_instrumentation_service();
  static void set_default_instrumentation_service(std::shared_ptr<InstrumentationService> service);

  const std::string& class_name() const { return class_name_; }

 protected:
  // For subclasses: their own class name names their instrumentation and selects their own
  // default service.
  Pipeline(std::string class_name, std::vector<FilterItem> filters, RecordRef default_context,
           ResultClass result_class);
  static std::shared_ptr<InstrumentationService> default_instrumentation_service_of(
      std::string_view class_name);
  static void set_default_instrumentation_service_of(
      std::string_view class_name, std::shared_ptr<InstrumentationService> service);

 private:
  static ResultClass result_class_of_plain_records();

  std::string class_name_;
  std::vector<const FilterClass*> filters_;
  RecordRef default_context_;
  ResultClass result_class_;
  mutable std::mutex instrumentation_mutex_;
  std::shared_ptr<InstrumentationService> instrumentation_service_;
  mutable bool instrumentation_name_assigned_ = false;
  mutable pf::Value instrumentation_name_;
};

// Anything that answers `instrument`: it must run the block exactly once and answer its value,
// since what it answers for a filter step is what the next filter receives.
class Pipeline::InstrumentationService {
 public:
  virtual ~InstrumentationService() = default;
  virtual pf::Value instrument(const std::string& event, const RecordRef& payload,
                               const InstrumentBlock& block) = 0;
};

// One entry of a filter list: a filter class, or a list of entries (flattened by the pipeline).
class Pipeline::FilterItem {
 public:
  FilterItem(const FilterClass& filter) : filter_(&filter) {}  // NOLINT: implicit by design
  FilterItem(const FilterClass* filter);                       // NOLINT
  FilterItem(std::vector<FilterItem> list) : list_(std::move(list)) {}  // NOLINT
  // A plain list of filter classes, as an application keeps its chain.
  FilterItem(const std::vector<const FilterClass*>& list);  // NOLINT
  FilterItem(std::initializer_list<FilterItem> list) : list_(list) {}

  void flatten_into(std::vector<const FilterClass*>& out) const;

 private:
  const FilterClass* filter_ = nullptr;
  std::vector<FilterItem> list_;
};

}  // namespace Zunafel
