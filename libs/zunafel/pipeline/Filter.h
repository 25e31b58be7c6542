#pragma once
// The base of every HTML filter, and the class-level side through which a pipeline runs a filter
// type.
//
// A filter is given its input as HTML text, as a `DocumentFragment` or as nothing, together with
// the filter context (read-only in a pipeline run) and the result record that every filter of a
// run shares. Text is parsed only when `doc` is first read, and a fragment is used as it is (no
// copy), so a chain of filters that work on `doc` and return it parses the input once.
//
// Writing a filter:
//
//   class MyFilter : public Zunafel::Pipeline::Filter {
//    public:
//     static constexpr std::string_view kClassName = "My::MyFilter";
//     using Filter::Filter;
//     std::string_view class_name() const override { return kClassName; }
//     void validate() override { needs({"key"}); }  // optional
//     pf::Value call() override { ...change doc() in place...; return doc(); }
//   };
//
// and list `Zunafel::Pipeline::filter_class<MyFilter>()` in a pipeline. Construct instances
// through `Filter::create<T>` (or the class-level call), which ends construction with `validate`.

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "libs/zunafel/Pipeline.h"

namespace Zunafel {

class Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Zunafel::Pipeline::Filter";

  // Raised by `doc` and `html` when the filter holds neither text nor a document.
  class InvalidDocumentException : public std::runtime_error {
   public:
    InvalidDocumentException()
        : std::runtime_error("Zunafel::Pipeline::Filter::InvalidDocumentException") {}
  };

  // Text is kept as the input text; any other value is kept as the document (a fragment is
  // expected). A null context or result becomes a new empty record. Raises nothing.
  explicit Filter(pf::Value doc, RecordRef context = nullptr, RecordRef result = nullptr);
  virtual ~Filter();
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // Constructs a T and sends it `validate`, as construction must end.
  template <class T>
  static std::unique_ptr<T> create(pf::Value doc, RecordRef context = nullptr,
                                   RecordRef result = nullptr) {
    auto filter = std::make_unique<T>(std::move(doc), std::move(context), std::move(result));
    filter->validate();
    return filter;
  }

  // The fragment, parsed from the input text on first use; the same object at every read.
  // InvalidDocumentException without input; TypeError when the input was neither text nor a
  // fragment.
  FragmentRef doc();
  // The input text as given (even after `doc` was parsed from it and changed), or else the
  // document serialised anew. InvalidDocumentException without input.
  std::string html();

  // The filter's output: normally `doc()` changed in place, or new HTML text. The base raises
  // NotImplementedError.
  virtual pf::Value call();
  // Checks the context when construction ends; the base does nothing.
  virtual void validate();

  // The full name of the instance's own class, as messages give it.
  virtual std::string_view class_name() const { return kClassName; }

  const RecordRef& context() const { return context_; }
  const RecordRef& result() const { return result_; }
  // The context's "base_url", or "/" when it is missing or nil (any other value as it is).
  pf::Value base_url() const;
  pf::Value repository() const;
  pf::Value current_user() const;

  FragmentRef parse_html(std::string_view html) const;
  // Whether an ancestor of the element (never the element itself, up to the document node,
  // whose name is "#document") has a name that, in lower case, is in the list.
  bool has_ancestor(const platform::html::Node& element,
                    const std::vector<std::string>& tags) const;
  // std::invalid_argument "Missing context keys for <class>: :a, :b" for the keys, in the order
  // given, that the context has no entry for (an entry holding nil counts as present).
  void needs(std::initializer_list<std::string_view> keys) const;
  void needs(const std::vector<std::string>& keys) const;

 private:
  pf::Value doc_;
  std::optional<std::string> html_;
  RecordRef context_;
  RecordRef result_;
};

// The class-level side of a filter type: its name and its class-level operations. Filter classes
// are process-wide objects (`Pipeline::filter_class<T>()`); a pipeline holds them by address.
class Pipeline::FilterClass {
 public:
  virtual ~FilterClass() = default;
  // The full class name, namespaces included.
  virtual std::string name() const = 0;
  // Constructs a new instance (validated) and answers what its `call` answers.
  virtual pf::Value call(const pf::Value& doc, const RecordRef& context = nullptr,
                         const RecordRef& result = nullptr) const = 0;
  // `Pipeline::parse` of the output of a run with a fresh result record.
  pf::Value to_document(const pf::Value& input, const RecordRef& context = nullptr) const;
  // The output's HTML when it is a fragment, else its text form.
  std::string to_html(const pf::Value& input, const RecordRef& context = nullptr) const;
};

template <class T>
class Pipeline::FilterClassOf final : public Pipeline::FilterClass {
 public:
  std::string name() const override { return std::string(T::kClassName); }
  pf::Value call(const pf::Value& doc, const RecordRef& context = nullptr,
                 const RecordRef& result = nullptr) const override {
    return Filter::create<T>(doc, context, result)->call();
  }
};

template <class T>
const Pipeline::FilterClass& Pipeline::filter_class() {
  static_assert(std::is_base_of_v<Filter, T>, "a filter class derives from Pipeline::Filter");
  static const FilterClassOf<T> instance{};
  return instance;
}

}  // namespace Zunafel
