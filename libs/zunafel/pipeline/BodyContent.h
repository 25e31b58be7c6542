#pragma once
// One body of content tied to a context and a pipeline, with lazy access to the run's result
// record, its output and the parsed document. The pipeline runs once, however often and in
// whatever order the three are read. Not locked: one thread at a time.

#include <memory>
#include <optional>

#include "libs/zunafel/Pipeline.h"

namespace Zunafel {

class Pipeline::BodyContent {
 public:
  // std::invalid_argument for a null pipeline.
  BodyContent(pf::Value body, RecordRef context, std::shared_ptr<const Pipeline> pipeline);

  RecordRef result();
  // The result's "output"; a missing output is read again from the kept result at every read.
  pf::Value output();
  // `Pipeline::parse` of the output.
  pf::Value document();

  const pf::Value& body() const { return body_; }
  const RecordRef& context() const { return context_; }
  const std::shared_ptr<const Pipeline>& pipeline() const { return pipeline_; }

 private:
  pf::Value body_;
  RecordRef context_;
  std::shared_ptr<const Pipeline> pipeline_;
  RecordRef result_;
  pf::Value output_;
  pf::Value document_;
};

}  // namespace Zunafel
