#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "libs/roridurov/osx/Constants.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;

TEST(Constants, SymbolicNamesTable) {
  struct Row {
    const char* operation;
    std::function<int64_t(const pf::Symbol&)> lookup;
    const char* name;
    int64_t value;
  } rows[] = {
      {"nsautoresizingmask", R::nsautoresizingmask, "none", 0},
      {"nsautoresizingmask", R::nsautoresizingmask, "fill", 18},
      {"nsautoresizingmask", R::nsautoresizingmask, "fixed_middle", 45},
      {"nsautoresizingmask", R::nsautoresizingmask, "float_vertical", 40},
      {"nsautoresizingmask", R::nsautoresizingmask, "flexible_top", 32},
      {"nsautoresizingmask", R::nsautoresizingmask, "flexible_bottom", 8},
      {"nsautoresizemask", R::nsautoresizemask, "fill_bottom", 34},
      {"nstextalignment", R::nstextalignment, "right", 1},
      {"nstextalignment", R::nstextalignment, "center", 2},
      {"nsalignment", R::nsalignment, "center", 2},
      {"nsdatestyle", R::nsdatestyle, "no", 0},
      {"nsdatestyle", R::nsdatestyle, "none", 0},
      {"nsdateformatterstyle", R::nsdateformatterstyle, "medium", 2},
      {"nsnumberstyle", R::nsnumberstyle, "none", 0},
      {"nsnumberformatterstyle", R::nsnumberformatterstyle, "spell_out", 5},
      {"nsbuttontype", R::nsbuttontype, "momentary_push_in", 7},
      {"nsbezelstyle", R::nsbezelstyle, "rounded", 1},
      {"nsbezelstyle", R::nsbezelstyle, "inline", 15},
      {"nsfocusringtype", R::nsfocusringtype, "none", 1},
      {"nsfocusringtype", R::nsfocusringtype, "default", 0},
      {"nslinebreakmode", R::nslinebreakmode, "word", 0},
      {"nslinebreak", R::nslinebreak, "word_wrapping", 0},
      {"nslinebreakmode", R::nslinebreakmode, "middle", 5},
      {"nslinebreakmode", R::nslinebreakmode, "char_wrap", 1},
      {"cglinecap", R::cglinecap, "round", 1},
      {"cglinecapstyle", R::cglinecapstyle, "square", 2},
      {"cglinejoinstyle", R::cglinejoinstyle, "round", 1},
      {"cglinejoin", R::cglinejoin, "bevel", 2},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.lookup(pf::Symbol(row.name)), row.value) << row.operation << " " << row.name;
}

TEST(Constants, EachOperationKnowsOnlyItsOwnTable) {
  struct Row {
    const char* operation;
    std::function<int64_t(const pf::Symbol&)> lookup;
    const char* name;
  } raising[] = {
      {"nsbezelstyle", R::nsbezelstyle, "round"},
      {"nstextalignment", R::nstextalignment, "justified"},
      {"nstextalignment", R::nstextalignment, "natural"},
      {"nsbuttontype", R::nsbuttontype, "push"},
      {"cglinejoin", R::cglinejoin, "butt"},
  };
  for (const Row& row : raising) {
    try {
      row.lookup(pf::Symbol(row.name));
      ADD_FAILURE() << row.operation << " " << row.name << " raised nothing";
    } catch (const RoridUrovNotFoundException& e) {
      EXPECT_EQ(std::string(e.what()), std::string(":") + row.name);
    }
  }
  // `none` stands in four tables with the values of each.
  EXPECT_EQ(R::nsfocusringtype(pf::Symbol("none")), 1);
  EXPECT_EQ(R::nsautoresizingmask(pf::Symbol("none")), 0);
  EXPECT_EQ(R::nsdatestyle(pf::Symbol("none")), 0);
  EXPECT_EQ(R::nsnumberstyle(pf::Symbol("none")), 0);
}

TEST(Constants, TimingFunctionsAreFiveDistinctTexts) {
  EXPECT_EQ(R::catimingfunction(pf::Symbol("ease_in_out")),
            R::catiming(pf::Symbol("ease_in_ease_out")));
  std::set<std::string> distinct;
  for (const auto& [name, value] : R::Symbol::catimingfunction().entries())
    distinct.insert(value);
  EXPECT_EQ(R::Symbol::catimingfunction().size(), 6u);
  EXPECT_EQ(distinct.size(), 5u);
}

TEST(Constants, TablesAreLive) {
  EXPECT_THROW(R::nsbezelstyle(pf::Symbol("custom")), RoridUrovNotFoundException);
  R::Symbol::nsbezelstyle().set("custom", 99);
  EXPECT_EQ(R::nsbezelstyle(pf::Symbol("custom")), 99);
  // Tables keep their order and sizes.
  EXPECT_EQ(R::Symbol::nsautoresizingmask().size(), 23u);
  EXPECT_EQ(R::Symbol::nslinebreakmode().size(), 14u);
  EXPECT_EQ(R::Symbol::nsbezelstyle().entries().front().first, "rounded");
}
