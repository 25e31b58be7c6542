#include "platform/foundation/IndexPath.h"

#include <sstream>

namespace platform::foundation {

std::shared_ptr<IndexPath> IndexPath::index_path_with_index(uint64_t index) {
  return std::make_shared<IndexPath>(std::vector<uint64_t>{index});
}

std::shared_ptr<IndexPath> IndexPath::by_adding_index(uint64_t index) const {
  std::vector<uint64_t> more = indexes_;
  more.push_back(index);
  return std::make_shared<IndexPath>(std::move(more));
}

uint64_t IndexPath::index_at_position(size_t position) const {
  return position < indexes_.size() ? indexes_[position] : kIndexNotFound;
}

ClassInfo& IndexPath::klass() {
  static ClassInfo& c = ClassRegistry::define("NSIndexPath");
  return c;
}

std::string IndexPath::description() const {
  std::ostringstream os;
  os << "<NSIndexPath: " << static_cast<const void*>(this) << "> {length = " << indexes_.size()
     << ", path = ";
  for (size_t i = 0; i < indexes_.size(); ++i)
    os << (i ? " - " : "") << indexes_[i];
  os << '}';
  return os.str();
}

}  // namespace platform::foundation
