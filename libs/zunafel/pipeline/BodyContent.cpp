/*
 * Fills three cached fields on demand, each from the one before: the document is parsed from the
 * output, the output is read from the result record, and the record comes from running the
 * pipeline over the body.
 */
#include "libs/zunafel/pipeline/BodyContent.h"

namespace Zunafel {

Pipeline::BodyContent::BodyContent(pf::Value body, RecordRef context,
                                   std::shared_ptr<const Pipeline> pipeline)
    : body_(std::move(body)), context_(std::move(context)), pipeline_(std::move(pipeline)) {
  if (!pipeline_) throw std::invalid_argument("pipeline cannot be nil");
}

RecordRef Pipeline::BodyContent::result() {
  // The record is kept only once the call returns, so a run that throws leaves nothing cached and
  // the next read runs the pipeline again.
  if (!result_) result_ = pipeline_->call(body_, context_);
  return result_;
}

pf::Value Pipeline::BodyContent::output() {
  if (is_missing(output_)) output_ = result()->get("output");
  return output_;
}

pf::Value Pipeline::BodyContent::document() {
  if (is_missing(document_)) document_ = Pipeline::parse(output());
  return document_;
}

}  // namespace Zunafel
