/*
 * Runs whole pipelines and checks what comes back: how a nested list of filter classes is
 * flattened, how each step's return value becomes the next step's input, and how the last one ends
 * up under output in the result. The helper filters write what they saw into that shared result
 * record, so the tests read a run back from keys such as trace, documents and seen.
 * RecordingService wraps the run and its steps, and may replace the value a step returned. Default
 * services are static state kept per class, so the test that sets them clears them again before it
 * ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "libs/zunafel/Pipeline.h"
#include "libs/zunafel/pipeline/BodyContent.h"
#include "libs/zunafel/pipeline/Filter.h"
#include "tests/libs/zunafel/TestFilters.h"

namespace pf = platform::foundation;
using Zunafel::DocumentFragment;
using Zunafel::FrozenError;
using Zunafel::KeyedRecord;
using Zunafel::Pipeline;
using Zunafel::RecordRef;
using Filter = Zunafel::Pipeline::Filter;
using zunafel_test::address_of;
using zunafel_test::append_to;
using zunafel_test::Appender;
using zunafel_test::Recorder;

namespace {

// References rather than copies, because a pipeline holds pointers to filter classes and the tests
// compare those with &A, &B and &C.
const auto& A = Pipeline::filter_class<Recorder<"Test::A">>();
const auto& B = Pipeline::filter_class<Recorder<"Test::B">>();
const auto& C = Pipeline::filter_class<Recorder<"Test::C">>();

// Turns an array value into plain strings through to_s, so that lists made by filters and by
// payloads can be compared with literals.
std::vector<std::string> strings(const pf::Value& v) {
  std::vector<std::string> out;
  for (const auto& e : v.as_array())
    out.push_back(Zunafel::to_s(e));
  return out;
}

// Notes what it sees of the context, and tries to change it.
class ContextProbe : public Filter {
 public:
  static constexpr std::string_view kClassName = "Test::ContextProbe";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  // Each probe in the chain appends one entry per key, so a chain with two probes leaves lists of
  // two, in running order.
  pf::Value call() override {
    append_to(result(), "seen", pf::Value(context()->description()));
    append_to(result(), "frozen", pf::Value(context()->is_frozen()));
    // Only FrozenError is caught. A set that succeeded would leave no entry under refused, and
    // another exception would end the run.
    try {
      context()->set("sneaky", pf::Value(1));
    } catch (const FrozenError&) {
      append_to(result(), "refused", pf::Value(true));
    }
    // Keeps the record itself besides its description, so a test can check that two filters got
    // the same object and not just equal ones.
    append_to(result(), "context", pf::Value(context()));
    return pf::Value(html());
  }
};

// Throws from call(), after the steps before it have already written to the result.
class Failing : public Filter {
 public:
  static constexpr std::string_view kClassName = "Test::Failing";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  pf::Value call() override { throw std::runtime_error("filter failed"); }
};

// Derives from FilterClass directly, so it can make name() itself throw. If call() were reached it
// would leave "ran" in the result, so an empty result shows that the run stopped before this
// point.
class BadName : public Pipeline::FilterClass {
 public:
  std::string name() const override { throw std::runtime_error("no name"); }
  pf::Value call(const pf::Value&, const RecordRef&, const RecordRef& result) const override {
    result->set("ran", pf::Value(true));
    return pf::Value();
  }
};

// Records every event with its payload; may answer something else than the block.
class RecordingService : public Pipeline::InstrumentationService {
 public:
  struct Event {
    std::string name;
    RecordRef payload;
  };
  std::vector<Event> events;
  // Gets the event name and the value the block returned. While it is empty, that value is passed
  // on unchanged.
  std::function<pf::Value(const std::string&, pf::Value)> answer;
  pf::Value instrument(const std::string& event, const RecordRef& payload,
                       const Pipeline::InstrumentBlock& block) override {
    // Must come before the block runs: the run's block contains the filter steps, so this order
    // puts the run's event first and its steps after it. Recorded afterwards, the run would come
    // last.
    events.push_back({event, payload});
    // The step happens inside this call. Whatever instrument() then returns is used in place of
    // the block's own value.
    pf::Value v = block(payload);
    return answer ? answer(event, v) : v;
  }
};

// Adds nothing to its base; the separate type is what typeid looks for when a pipeline is given
// its own result class.
class CountedResult : public KeyedRecord {};

}  // namespace

TEST(Pipeline, RunsItsFiltersInOrderOverOneDocument) {
  // Nesting is flattened at any depth shown here, keeping the reading order: {A, {B, {C}}} becomes
  // three entries, A, B, C.
  Pipeline pipeline({A, {B, {C}}});
  ASSERT_EQ(pipeline.filters().size(), 3u);
  EXPECT_EQ(pipeline.filters()[0], &A);
  EXPECT_EQ(pipeline.filters()[1], &B);
  EXPECT_EQ(pipeline.filters()[2], &C);

  // A plain list of classes, as an application keeps its chain, is one entry among others.
  std::vector<const Pipeline::FilterClass*> kept{&A, &B};
  Pipeline from_list({kept, C});
  EXPECT_EQ(from_list.filters(), pipeline.filters());
  EXPECT_EQ(kept.size(), 2u);
  // A null class is refused when the pipeline is built, not at the first run.
  EXPECT_THROW(Pipeline({static_cast<const Pipeline::FilterClass*>(nullptr)}),
               std::invalid_argument);

  // The input begins with a style element; the output checked below holds the paragraph alone.
  RecordRef result = pipeline.call(pf::Value("<style>s</style><p>x</p>"));
  EXPECT_EQ(strings(result->get("trace")),
            (std::vector<std::string>{"Test::A", "Test::B", "Test::C"}));
  // The first filter parsed the text; the others got that same fragment, which is the output.
  auto output = DocumentFragment::from_value(result->get("output"));
  ASSERT_TRUE(output);
  for (const auto& address : result->get("documents").as_array())
    EXPECT_EQ(address.as_integer(), address_of(output));
  EXPECT_EQ(output->to_html(), "<p>x</p>");
}

TEST(Pipeline, TextPassesBetweenFiltersUnconverted) {
  Pipeline pipeline(
      {Pipeline::filter_class<Appender<"1">>(), Pipeline::filter_class<Appender<"2">>()});
  // The unclosed <b> comes out as it went in, with 1 and 2 appended in filter order. Had the text
  // been parsed between steps, the tag would not have stayed open.
  EXPECT_EQ(pipeline.call(pf::Value("<b>"))->get("output"), pf::Value("<b>12"));
  EXPECT_EQ(pipeline.to_html(pf::Value("x")), "x12");
  // Conversion to a document applies to the final output, so both appended texts end up behind the
  // i element.
  auto doc = DocumentFragment::from_value(pipeline.to_document(pf::Value("<i>y</i>")));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->to_html(), "<i>y</i>12");

  // With no filters the input itself becomes the output: the same fragment, not a parsed or copied
  // one.
  Pipeline empty({});
  auto fragment = DocumentFragment::parse("<p>same</p>");
  EXPECT_EQ(DocumentFragment::from_value(empty.call(pf::Value(fragment))->get("output")), fragment);
  EXPECT_EQ(empty.to_html(pf::Value()), "");
  auto service = std::make_shared<RecordingService>();
  empty.set_instrumentation_service(service);
  empty.call(pf::Value("x"));
  ASSERT_EQ(service->events.size(), 1u);  // the run only: there is no filter step
  EXPECT_TRUE(service->events[0].payload->get("filters").as_array().empty());
  EXPECT_EQ(empty.to_html(pf::Value(fragment)), "<p>same</p>");
}

TEST(Pipeline, EveryFilterSeesOneMergedFrozenContext) {
  auto defaults = KeyedRecord::create({{"base", pf::Value("x")}, {"keep", pf::Value(true)}});
  const auto& probe = Pipeline::filter_class<ContextProbe>();
  Pipeline pipeline({probe, probe}, defaults);
  EXPECT_TRUE(defaults->is_frozen());  // frozen in place, for its owner too
  EXPECT_THROW(defaults->set("base", pf::Value("z")), FrozenError);

  // The key z is given before base on purpose: the merged record keeps the order of the defaults,
  // replaces base in its place, and puts the new key z at the end.
  auto run_context = KeyedRecord::create({{"z", pf::Value(1)}, {"base", pf::Value("y")}});
  RecordRef result = pipeline.call(pf::Value("t"), run_context);
  const std::string merged = "{:base => \"y\", :keep => true, :z => 1}";
  EXPECT_EQ(strings(result->get("seen")), (std::vector<std::string>{merged, merged}));
  EXPECT_EQ(result->get("frozen"), pf::Value(pf::Array{pf::Value(true), pf::Value(true)}));
  EXPECT_EQ(result->get("refused").as_array().size(), 2u);
  const auto& contexts = result->get("context").as_array();
  EXPECT_EQ(contexts[0].as_object(), contexts[1].as_object());  // one record for the whole run
  // The defaults and the caller's record are untouched, and the caller's stays writable.
  EXPECT_EQ(defaults->get("base"), pf::Value("x"));
  EXPECT_EQ(run_context->description(), "{:z => 1, :base => \"y\"}");
  EXPECT_FALSE(run_context->is_frozen());
  // This would throw FrozenError if the run had frozen the caller's record.
  run_context->set("later", pf::Value(2));

  // A second run starts from the defaults again.
  RecordRef second = pipeline.call(pf::Value("t"));
  EXPECT_EQ(strings(second->get("seen"))[0], "{:base => \"x\", :keep => true}");
}

TEST(Pipeline, ResultRecords) {
  Pipeline pipeline({A});
  // The existing output key is overwritten in place and stays first, mine is kept, and the
  // filter's trace and documents are added behind them, which gives the key order checked below.
  auto given = KeyedRecord::create({{"output", pf::Value("old")}, {"mine", pf::Value(1)}});
  // A null run context is accepted and means that the defaults apply alone.
  RecordRef result = pipeline.call(pf::Value("x"), nullptr, given);
  EXPECT_EQ(result, given);
  EXPECT_TRUE(DocumentFragment::from_value(result->get("output")));
  EXPECT_EQ(result->keys(), (std::vector<std::string>{"output", "mine", "trace", "documents"}));
  EXPECT_FALSE(result->is_frozen());

  RecordRef fresh = pipeline.call(pf::Value("x"));
  // Dereferencing gives typeid the record's dynamic type, so a subclass would not pass as a
  // KeyedRecord.
  EXPECT_EQ(typeid(*fresh), typeid(KeyedRecord));
  Pipeline typed({A}, KeyedRecord::create(), Pipeline::result_class<CountedResult>());
  RecordRef counted = typed.call(pf::Value("x"));
  EXPECT_EQ(typeid(*counted), typeid(CountedResult));

  try {
    // Null is refused for the default context, although call() accepts it for a run's context.
    Pipeline bad({A}, nullptr);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "default_context cannot be nil");
  }
}

TEST(Pipeline, ErrorsReachTheCallerAndLeaveNoOutput) {
  // The failing filter stands in the middle: A has run by the time it throws, and B must not run.
  Pipeline pipeline({A, Pipeline::filter_class<Failing>(), B});
  auto result = KeyedRecord::create();
  try {
    pipeline.call(pf::Value("x"), nullptr, result);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "filter failed");
  }
  // The caller's record keeps what A wrote before the failure, but output is missing, as it is not
  // set for a run that breaks off.
  EXPECT_EQ(strings(result->get("trace")), std::vector<std::string>{"Test::A"});
  EXPECT_FALSE(result->contains("output"));

  // A filter's name is asked before any filter runs.
  BadName bad;
  // The pipeline refers to the filter class by pointer, so bad has to outlive it.
  Pipeline named({bad});
  auto untouched = KeyedRecord::create();
  EXPECT_THROW(named.call(pf::Value("x"), nullptr, untouched), std::runtime_error);
  EXPECT_TRUE(untouched->empty());
}

TEST(Pipeline, InstrumentationPayloadsAndTheServicesAnswer) {
  Pipeline pipeline({A, B});
  // Without a service the steps run directly and the name is the class's, kept from the first run.
  pipeline.call(pf::Value("x"));
  EXPECT_EQ(pipeline.instrumentation_name(), pf::Value("Zunafel::Pipeline"));
  // A null payload is allowed: the block still receives a record that holds the pipeline's name.
  EXPECT_EQ(
      pipeline.instrument("e", nullptr, [](const RecordRef& p) { return p->get("pipeline"); }),
      pf::Value("Zunafel::Pipeline"));

  auto service = std::make_shared<RecordingService>();
  pipeline.set_instrumentation_service(service);
  RecordRef result = pipeline.call(pf::Value("x"), KeyedRecord::create({{"k", pf::Value(1)}}));
  // One event for the run and one for each of the two filters.
  ASSERT_EQ(service->events.size(), 3u);
  EXPECT_EQ(service->events[0].name, "call_pipeline.html_pipeline");
  EXPECT_EQ(service->events[1].name, "call_filter.html_pipeline");
  EXPECT_EQ(service->events[2].name, "call_filter.html_pipeline");
  const auto& run = *service->events[0].payload;
  EXPECT_EQ(run.keys(), (std::vector<std::string>{"pipeline", "filters", "context", "result"}));
  EXPECT_EQ(run.get("pipeline"), pf::Value("Zunafel::Pipeline"));
  EXPECT_EQ(strings(run.get("filters")), (std::vector<std::string>{"Test::A", "Test::B"}));
  // The payload carries the very record that call() returns, not a copy of it.
  EXPECT_EQ(run.get("result").as_object(), result);
  auto context = run.get("context").object_as<KeyedRecord>();
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->is_frozen());
  const auto& step = *service->events[2].payload;
  EXPECT_EQ(step.keys(), (std::vector<std::string>{"pipeline", "filter", "context", "result"}));
  EXPECT_EQ(step.get("filter"), pf::Value("Test::B"));
  EXPECT_EQ(step.get("context").as_object(), context);

  // What the service answers for a step is what the next filter gets and what ends as output.
  service->answer = [](const std::string& event, pf::Value v) {
    // Only the step events are answered. After A the text is replaced, B works on that text, and
    // B's own return value is replaced again; the run event passes the last value through.
    return event == "call_filter.html_pipeline" ? pf::Value("<b>replaced</b>") : v;
  };
  EXPECT_EQ(pipeline.call(pf::Value("x"))->get("output"), pf::Value("<b>replaced</b>"));

  // Set up without a name, every payload carries a nil pipeline name.
  service->events.clear();
  // An empty function lets the service pass values through again.
  service->answer = nullptr;
  EXPECT_EQ(pipeline.setup_instrumentation(pf::Value(), service), service);
  pipeline.call(pf::Value("x"));
  for (const auto& e : service->events)
    EXPECT_TRUE(e.payload->get("pipeline").is_nil());
  EXPECT_TRUE(pipeline.instrumentation_name().is_nil());
  // Merges like the context does: the pipeline key comes first with the default name, then the
  // given record overrides it in place and adds a.
  auto payload = pipeline.default_payload(KeyedRecord::create({{"a", 1}, {"pipeline", "own"}}));
  EXPECT_EQ(payload->description(), "{:pipeline => \"own\", :a => 1}");
}

namespace {
// The name given to the base constructor is also the one set_default() stores the service under.
// The two strings must stay equal, or new objects would not find the default set for this class.
class NamedPipeline : public Pipeline {
 public:
  explicit NamedPipeline(std::vector<FilterItem> filters)
      : Pipeline("Test::NamedPipeline", std::move(filters), KeyedRecord::create(), nullptr) {}
  static void set_default(std::shared_ptr<InstrumentationService> s) {
    set_default_instrumentation_service_of("Test::NamedPipeline", std::move(s));
  }
};
}  // namespace

TEST(Pipeline, DefaultServicesBelongToEachClass) {
  auto service = std::make_shared<RecordingService>();
  Pipeline before({A});
  // A default is read while a pipeline is being built, so it reaches after but not before.
  Pipeline::set_default_instrumentation_service(service);
  Pipeline after({A});
  NamedPipeline sub({A});
  EXPECT_EQ(before.instrumentation_service(), nullptr);  // built earlier: unchanged
  EXPECT_EQ(after.instrumentation_service(), service);
  EXPECT_EQ(sub.instrumentation_service(), nullptr);  // a subclass keeps its own setting
  EXPECT_EQ(sub.instrumentation_name(), pf::Value("Test::NamedPipeline"));
  NamedPipeline::set_default(service);
  EXPECT_EQ(NamedPipeline({A}).instrumentation_service(), service);
  // Clearing both defaults keeps them from reaching later tests. It also prepares the next check:
  // after still holds the service from its construction, yet setup finds a null default and
  // returns null.
  Pipeline::set_default_instrumentation_service(nullptr);
  NamedPipeline::set_default(nullptr);
  // Without a service given, setup takes the class's default.
  EXPECT_EQ(after.setup_instrumentation(pf::Value("n")), nullptr);
  EXPECT_EQ(after.instrumentation_name(), pf::Value("n"));
}

TEST(Pipeline, BodyContentRunsThePipelineOnce) {
  auto service = std::make_shared<RecordingService>();
  auto pipeline = std::make_shared<Pipeline>(std::vector<Pipeline::FilterItem>{A});
  pipeline->set_instrumentation_service(service);
  Pipeline::BodyContent body(pf::Value("<p>b</p>"), KeyedRecord::create(), pipeline);
  auto document = DocumentFragment::from_value(body.document());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->to_html(), "<p>b</p>");
  EXPECT_EQ(DocumentFragment::from_value(body.output()), document);
  RecordRef result = body.result();
  // Asking again gives the same record, and the document is likewise the one returned before.
  EXPECT_EQ(body.result(), result);
  EXPECT_EQ(body.document(), pf::Value(document));
  EXPECT_EQ(service->events.size(), 2u);  // one run: the run and its one filter step
  // The pipeline is required at construction, so a null one is refused there.
  EXPECT_THROW(Pipeline::BodyContent(pf::Value("x"), nullptr, nullptr), std::invalid_argument);
}

TEST(Pipeline, RunsOnSeveralThreadsAtOnceShareNothing) {
  // One const pipeline is shared by all threads with no lock around it; each run brings its own
  // context and gets its own result.
  const Pipeline pipeline({Pipeline::filter_class<ContextProbe>(), A});
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while earlier threads may still be
    // reading it. The rest is captured by reference and outlives the threads, which are joined
    // below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // The text is different for each run, such as <p>3-17</p>, so content that crossed over
        // from another run would be noticed.
        const std::string text = "<p>" + std::to_string(t) + "-" + std::to_string(i) + "</p>";
        auto result = pipeline.call(pf::Value(text), KeyedRecord::create({{"n", i}}));
        auto output = DocumentFragment::from_value(result->get("output"));
        const std::string seen = Zunafel::to_s(result->get("seen").at(0));
        // The null check comes first because the next test dereferences output.
        if (!output || output->to_html() != text || seen != "{:n => " + std::to_string(i) + "}")
          ++wrong;
      }
    });
  }
  // Joining must come before wrong is read, and before the vector goes: destroying a thread that
  // is still joinable ends the program.
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(pipeline.instrumentation_name(), pf::Value("Zunafel::Pipeline"));
}
