// Constraint layout of a window: 500 views in a 25 x 20 grid held by 2,000 constraints (each view
// has a left, top, width and height constraint against its neighbours or the content view).
// The first benchmark solves and lays out the whole window from nothing; the second changes the
// constant of one constraint (the first view's left margin, which moves one row) and re-solves.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

namespace ak = platform::appkit;
using A = ak::LayoutAttribute;
using R = ak::LayoutRelation;

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 20;

struct Grid {
  std::shared_ptr<ak::Window> window = ak::Window::make(ak::Rect(0, 0, 1200, 800));
  std::vector<std::shared_ptr<ak::View>> views;
  std::vector<std::shared_ptr<ak::LayoutConstraint>> constraints;

  Grid() {
    auto content = window->content_view();
    for (int i = 0; i < kRows * kColumns; ++i) {
      auto v = ak::View::make();
      v->set_translates_autoresizing_mask_into_constraints(false);
      content->add_subview(v);
      views.push_back(v);
    }
    auto at = [&](int r, int c) { return views[static_cast<size_t>(r * kColumns + c)]; };
    auto make = [](const std::shared_ptr<ak::View>& a, A a1, const std::shared_ptr<ak::View>& b,
                   A a2, double constant) {
      return ak::LayoutConstraint::make(a, a1, R::Equal, b, a2, 1, constant);
    };
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        auto v = at(r, c);
        constraints.push_back(c == 0 ? make(v, A::Left, content, A::Left, 4)
                                     : make(v, A::Left, at(r, c - 1), A::Right, 4));
        constraints.push_back(r == 0 ? make(v, A::Top, content, A::Top, 4)
                                     : make(v, A::Top, at(r - 1, c), A::Bottom, 4));
        constraints.push_back(c == 0 ? make(v, A::Width, nullptr, A::NotAnAttribute, 50)
                                     : make(v, A::Width, at(r, c - 1), A::Width, 0));
        constraints.push_back(r == 0 ? make(v, A::Height, nullptr, A::NotAnAttribute, 24)
                                     : make(v, A::Height, at(r - 1, c), A::Height, 0));
      }
    }
    content->add_constraints(constraints);
  }
};

void BM_SolveAndLayOutAWindow(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto grid = std::make_unique<Grid>();
    state.ResumeTiming();
    grid->window->layout_if_needed();
    state.PauseTiming();
    if (grid->views.back()->frame().origin.x <= 0) state.SkipWithError("the grid was not laid out");
    grid.reset();
    state.ResumeTiming();
  }
  state.counters["views"] = kRows * kColumns;
  state.counters["constraints"] = kRows * kColumns * 4;
}
BENCHMARK(BM_SolveAndLayOutAWindow)->Unit(benchmark::kMillisecond);

void BM_ChangeOneConstantAndResolve(benchmark::State& state) {
  Grid grid;
  grid.window->layout_if_needed();
  auto& first_left = grid.constraints.front();
  double margin = 4;
  for (auto _ : state) {
    margin = margin == 4 ? 8 : 4;
    first_left->set_constant(margin);
    grid.window->layout_if_needed();
  }
  if (grid.views[kColumns - 1]->frame().origin.x <= 0) state.SkipWithError("not laid out");
}
BENCHMARK(BM_ChangeOneConstantAndResolve)->Unit(benchmark::kMicrosecond);

}  // namespace
