#include "common/vezodazi_zazivu/categories/Pathname.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

std::vector<std::string> names_of(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) out.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::string joined(bool absolute, const std::vector<std::string>& names) {
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '/';
    out += names[i];
  }
  if (out.empty()) out = ".";
  return out;
}

}  // namespace

Pathname::Pathname(std::string path) : path_(std::move(path)) {
  if (path_.find('\0') != std::string::npos)
    throw std::invalid_argument("pathname contains \\0: " + inspect(path_));
}

std::string Pathname::inspect(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

Pathname Pathname::dirname() const {
  std::string p = path_;
  while (p.size() > 1 && p.back() == '/')
    p.pop_back();
  const auto slash = p.rfind('/');
  if (slash == std::string::npos) return Pathname(".");
  std::string dir = p.substr(0, slash);
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  return Pathname(dir.empty() ? "/" : dir);
}

Pathname Pathname::cleanpath() const {
  std::vector<std::string> out;
  for (auto& name : names_of(path_)) {
    if (name == ".") continue;
    if (name == "..") {
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
        continue;
      }
      if (is_absolute()) continue;  // nothing is above "/"
    }
    out.push_back(std::move(name));
  }
  return Pathname(joined(is_absolute(), out));
}

Pathname Pathname::relative_path_from(const Pathname& base) const {
  const Pathname dest = cleanpath();
  const Pathname from = base.cleanpath();
  if (dest.is_absolute() != from.is_absolute())
    throw std::invalid_argument("different prefix: " + inspect(dest.path_) + " and " +
                                inspect(from.path_));
  std::vector<std::string> dest_names = names_of(dest.path_);
  std::vector<std::string> base_names = names_of(from.path_);
  if (dest_names.size() == 1 && dest_names[0] == ".") dest_names.clear();
  if (base_names.size() == 1 && base_names[0] == ".") base_names.clear();
  size_t common = 0;
  while (common < dest_names.size() && common < base_names.size() &&
         dest_names[common] == base_names[common])
    ++common;
  std::vector<std::string> result;
  for (size_t i = common; i < base_names.size(); ++i) {
    if (base_names[i] == "..")
      throw std::invalid_argument("base_directory has ..: " + inspect(from.path_));
    result.emplace_back("..");
  }
  for (size_t i = common; i < dest_names.size(); ++i)
    result.push_back(dest_names[i]);
  return Pathname(joined(false, result));
}

Pathname Pathname::join(std::string_view other) const {
  if (!other.empty() && other[0] == '/') return Pathname(std::string(other));
  if (path_.empty() || path_ == ".") return Pathname(std::string(other));
  std::string out = path_;
  if (out.back() != '/') out += '/';
  return Pathname(out + std::string(other));
}
