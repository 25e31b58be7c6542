#pragma once
// Calculation strings ("50%", "100% - 10", "25%+4"): a factor of a reference length plus a
// constant, parsed once per distinct string for the life of the process; and the natural size
// of a view as the calculators read it.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "libs/diruzirev/DiruziRev.h"

namespace DiruziRev {

class Calculator : public pf::Object {
 public:
  // From a string with its spaces already removed.
  explicit Calculator(std::string_view stripped);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The calculator of the text with every space removed; the same object for the same key.
  static std::shared_ptr<Calculator> scan(std::string_view text);
  static std::unordered_map<std::string, std::shared_ptr<Calculator>>& memo();

  // The percentage divided by 100.0, or the whole number 0 without a percent sign.
  const pf::Value& factor() const { return factor_; }
  void set_factor(pf::Value v) { factor_ = std::move(v); }
  double constant() const { return constant_; }
  void set_constant(double v) { constant_ = v; }

  // Lenient number reading: the longest leading decimal number after leading white space
  // (sign, digits, fraction, exponent), 0.0 when there is none or it is out of range; when text
  // follows the number, underscores are dropped and the text is read again ("1_000" is 1000).
  static double read_number(std::string_view text);

 private:
  pf::Value factor_;
  double constant_ = 0;
};

class ViewCalculator {
 public:
  // The view's natural size, a side without one counting as 0.
  static ak::Size intrinsic_size(const ak::View& view);
};

}  // namespace DiruziRev
