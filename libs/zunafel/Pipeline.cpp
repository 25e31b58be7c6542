#include "libs/zunafel/Pipeline.h"

#include "libs/zunafel/pipeline/Filter.h"

namespace Zunafel {

namespace {

std::mutex& defaults_mutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::shared_ptr<Pipeline::InstrumentationService>, std::less<>>&
default_services() {
  static std::map<std::string, std::shared_ptr<Pipeline::InstrumentationService>, std::less<>> m;
  return m;
}

RecordRef checked_default_context(RecordRef context) {
  if (!context) throw std::invalid_argument("default_context cannot be nil");
  return context;
}

}  // namespace

Pipeline::FilterItem::FilterItem(const FilterClass* filter) : filter_(filter) {
  if (!filter) throw std::invalid_argument("a filter cannot be nil");
}

Pipeline::FilterItem::FilterItem(const std::vector<const FilterClass*>& list) {
  list_.reserve(list.size());
  for (const FilterClass* f : list)
    list_.emplace_back(f);
}

void Pipeline::FilterItem::flatten_into(std::vector<const FilterClass*>& out) const {
  if (filter_) {
    out.push_back(filter_);
    return;
  }
  for (const auto& item : list_)
    item.flatten_into(out);
}

pf::Value Pipeline::parse(const pf::Value& input) {
  if (is_missing(input)) return pf::Value(DocumentFragment::parse(""));
  if (input.is_string()) return pf::Value(DocumentFragment::parse(input.as_string()));
  return input;
}

Pipeline::Pipeline(std::vector<FilterItem> filters)
    : Pipeline(std::string(kClassName), std::move(filters), KeyedRecord::create(), nullptr) {}

Pipeline::Pipeline(std::vector<FilterItem> filters, RecordRef default_context,
                   ResultClass result_class)
    : Pipeline(std::string(kClassName), std::move(filters), std::move(default_context),
               std::move(result_class)) {}

Pipeline::Pipeline(std::string class_name, std::vector<FilterItem> filters,
                   RecordRef default_context, ResultClass result_class)
    : class_name_(std::move(class_name)),
      default_context_(checked_default_context(std::move(default_context))),
      result_class_(result_class ? std::move(result_class) : result_class_of_plain_records()),
      instrumentation_service_(default_instrumentation_service_of(class_name_)) {
  for (const auto& item : filters)
    item.flatten_into(filters_);
  default_context_->freeze();
}

Pipeline::~Pipeline() = default;

Pipeline::ResultClass Pipeline::result_class_of_plain_records() {
  return result_class<KeyedRecord>();
}

RecordRef Pipeline::call(const pf::Value& input, const RecordRef& context, RecordRef result) const {
  RecordRef run_context =
      context ? default_context_->merge(*context) : default_context_->merge(KeyedRecord());
  run_context->freeze();
  if (!result) result = result_class_();

  pf::Array names;
  names.reserve(filters_.size());
  for (const FilterClass* f : filters_)
    names.emplace_back(f->name());
  auto payload = KeyedRecord::create({{"filters", pf::Value(std::move(names))},
                                      {"context", pf::Value(run_context)},
                                      {"result", pf::Value(result)}});

  instrument("call_pipeline.html_pipeline", default_payload(payload), [&](const RecordRef&) {
    pf::Value current = input;
    for (const FilterClass* f : filters_)
      current = perform_filter(*f, current, run_context, result);
    result->set("output", current);
    return pf::Value();
  });
  return result;
}

pf::Value Pipeline::perform_filter(const FilterClass& filter, const pf::Value& doc,
                                   const RecordRef& context, const RecordRef& result) const {
  auto payload = KeyedRecord::create({{"filter", pf::Value(filter.name())},
                                      {"context", pf::Value(context)},
                                      {"result", pf::Value(result)}});
  return instrument("call_filter.html_pipeline", default_payload(payload),
                    [&](const RecordRef&) { return filter.call(doc, context, result); });
}

pf::Value Pipeline::to_document(const pf::Value& input, const RecordRef& context,
                                RecordRef result) const {
  return Pipeline::parse(call(input, context, std::move(result))->get("output"));
}

std::string Pipeline::to_html(const pf::Value& input, const RecordRef& context) const {
  pf::Value output = call(input, context)->get("output");
  if (auto fragment = DocumentFragment::from_value(output)) return fragment->to_html();
  return to_s(output);
}

std::shared_ptr<Pipeline::InstrumentationService> Pipeline::setup_instrumentation(
    pf::Value name, std::shared_ptr<InstrumentationService> service) {
  if (!service) service = default_instrumentation_service_of(class_name_);
  std::lock_guard lock(instrumentation_mutex_);
  instrumentation_name_ = std::move(name);
  instrumentation_name_assigned_ = true;
  instrumentation_service_ = service;
  return service;
}

pf::Value Pipeline::instrument(const std::string& event, RecordRef payload,
                               const InstrumentBlock& block) const {
  if (!payload) payload = default_payload();
  auto service = instrumentation_service();
  if (!service) return block(payload);
  return service->instrument(event, payload, block);
}

RecordRef Pipeline::default_payload(const RecordRef& payload) const {
  auto out = KeyedRecord::create({{"pipeline", instrumentation_name()}});
  if (payload)
    for (const auto& [key, value] : payload->entries())
      out->set(key, value);
  return out;
}

pf::Value Pipeline::instrumentation_name() const {
  std::lock_guard lock(instrumentation_mutex_);
  if (!instrumentation_name_assigned_) {
    instrumentation_name_ = pf::Value(class_name_);
    instrumentation_name_assigned_ = true;
  }
  return instrumentation_name_;
}

void Pipeline::set_instrumentation_name(pf::Value name) {
  std::lock_guard lock(instrumentation_mutex_);
  instrumentation_name_ = std::move(name);
  instrumentation_name_assigned_ = true;
}

std::shared_ptr<Pipeline::InstrumentationService> Pipeline::instrumentation_service() const {
  std::lock_guard lock(instrumentation_mutex_);
  return instrumentation_service_;
}

void Pipeline::set_instrumentation_service(std::shared_ptr<InstrumentationService> service) {
  std::lock_guard lock(instrumentation_mutex_);
  instrumentation_service_ = std::move(service);
}

std::shared_ptr<Pipeline::InstrumentationService> Pipeline::default_instrumentation_service() {
  return default_instrumentation_service_of(kClassName);
}

void Pipeline::set_default_instrumentation_service(
    std::shared_ptr<InstrumentationService> service) {
  set_default_instrumentation_service_of(kClassName, std::move(service));
}

std::shared_ptr<Pipeline::InstrumentationService> Pipeline::default_instrumentation_service_of(
    std::string_view class_name) {
  std::lock_guard lock(defaults_mutex());
  auto& services = default_services();
  auto it = services.find(class_name);
  return it == services.end() ? nullptr : it->second;
}

void Pipeline::set_default_instrumentation_service_of(
    std::string_view class_name, std::shared_ptr<InstrumentationService> service) {
  std::lock_guard lock(defaults_mutex());
  default_services()[std::string(class_name)] = std::move(service);
}

}  // namespace Zunafel
