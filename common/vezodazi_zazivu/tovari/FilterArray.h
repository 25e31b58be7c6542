#pragma once
// An ordered list of filter classes with insertion relative to an element already in it.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "libs/zunafel/pipeline/Filter.h"

namespace Tovari {

class FilterArray : public std::vector<const Zunafel::Pipeline::FilterClass*> {
 public:
  using Base = std::vector<const Zunafel::Pipeline::FilterClass*>;
  using Base::Base;
  FilterArray(std::initializer_list<const Zunafel::Pipeline::FilterClass*> filters)
      : Base(filters) {}

  // Right after the first element equal to the anchor; at the end when there is none.
  FilterArray& insert_after(const Zunafel::Pipeline::FilterClass* anchor,
                            const Zunafel::Pipeline::FilterClass* value) {
    auto it = std::find(begin(), end(), anchor);
    insert(it == end() ? end() : it + 1, value);
    return *this;
  }
  // Right before the first element equal to the anchor; at the front when there is none.
  FilterArray& insert_before(const Zunafel::Pipeline::FilterClass* anchor,
                             const Zunafel::Pipeline::FilterClass* value) {
    auto it = std::find(begin(), end(), anchor);
    insert(it == end() ? begin() : it, value);
    return *this;
  }
};

}  // namespace Tovari
