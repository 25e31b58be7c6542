#include "platform/js/JavaScript.h"

#include <JavaScriptCore/JavaScript.h>
#include <jsc/jsc.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/TextRanges.h"
#include "platform/js/EngineMemory.h"

namespace platform::js {

// ---- Text ---------------------------------------------------------------------------------------

namespace {

// Text crosses into and out of the engine at every render; most of it is ASCII, so the
// conversions take sixteen characters at a time while they are ASCII and fall back to one code
// point at a time where they are not. The blocks are GCC vector types (SSE2 on x86-64).
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Units16 = uint16_t __attribute__((vector_size(32)));
constexpr size_t kBlock = 16;

uint64_t load64(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// True when the sixteen bytes at p are all below 0x80.
bool ascii_bytes(const char* p) {
  return ((load64(p) | load64(p + 8)) & 0x8080808080808080ULL) == 0;
}

// True when the sixteen UTF-16 units at p are all below 0x80.
bool ascii_units(const char16_t* p) {
  return ((load64(p) | load64(p + 4) | load64(p + 8) | load64(p + 12)) & 0xFF80FF80FF80FF80ULL) ==
         0;
}

void widen(const char* p, char16_t* out) {
  Bytes16 b;
  std::memcpy(&b, p, sizeof b);
  const Units16 u = __builtin_convertvector(b, Units16);
  std::memcpy(out, &u, sizeof u);
}

// Only for units below 0x100, which keep their value in one byte.
void narrow(const char16_t* p, char* out) {
  Units16 u;
  std::memcpy(&u, p, sizeof u);
  const Bytes16 b = __builtin_convertvector(u, Bytes16);
  std::memcpy(out, &b, sizeof b);
}

bool is_lead_surrogate(uint32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_trail_surrogate(uint32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view s) {
  // Never more units than bytes: the string is made that long and cut to what was written.
  std::u16string out(s.size(), u'\0');
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    if (i + kBlock <= n && ascii_bytes(s.data() + i)) {
      widen(s.data() + i, o);
      o += kBlock;
      i += kBlock;
      continue;
    }
    if (p[i] < 0x80) {
      *o++ = p[i];
      ++i;
      continue;
    }
    // Bytes that are not UTF-8: one U+FFFD for each maximal subpart, as browsers decode.
    const auto decoded = platform::foundation::text::utf8_decode_at(s, i);
    uint32_t cp = decoded.code;
    i += decoded.size;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string utf16_to_utf8(std::u16string_view s) {
  const char16_t* p = s.data();
  const size_t n = s.size();
  // The ASCII run at the start is found first and the rest's length counted, so that the string is
  // made once at its final length: a long page's text is not held twice while it grows.
  size_t i = 0;
  for (; i + kBlock <= n && ascii_units(p + i); i += kBlock) {
  }
  for (; i < n && p[i] < 0x80; ++i) {
  }
  const auto narrow_start = [p, i](char* to) {
    size_t k = 0;
    for (; k + kBlock <= i; k += kBlock)
      narrow(p + k, to + k);
    for (; k < i; ++k)
      to[k] = static_cast<char>(p[k]);
  };
  if (i == n) {
    std::string out(n, '\0');
    narrow_start(out.data());
    return out;
  }

  size_t bytes = i;
  for (size_t k = i; k < n;) {
    if (k + kBlock <= n && ascii_units(p + k)) {
      bytes += kBlock;
      k += kBlock;
      continue;
    }
    const uint32_t u = p[k];
    if (u < 0x80) {
      bytes += 1;
    } else if (u < 0x800) {
      bytes += 2;
    } else if (is_lead_surrogate(u) && k + 1 < n && is_trail_surrogate(p[k + 1])) {
      bytes += 4;
      ++k;
    } else {
      bytes += 3;  // the character itself, or U+FFFD for an unpaired surrogate
    }
    ++k;
  }
  std::string out(bytes, '\0');
  narrow_start(out.data());
  char* o = out.data() + i;
  for (; i < n; ++i) {
    if (i + kBlock <= n && ascii_units(p + i)) {
      narrow(p + i, o);
      o += kBlock;
      i += kBlock - 1;
      continue;
    }
    uint32_t cp = p[i];
    if (cp < 0x80) {
      *o++ = static_cast<char>(cp);
      continue;
    }
    if (is_lead_surrogate(cp) && i + 1 < n && is_trail_surrogate(p[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      *o++ = static_cast<char>(0xC0 | (cp >> 6));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (cp >> 12));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (cp >> 18));
      *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string read_script_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw ScriptFileError("The script file " + path +
                          " couldn't be opened: " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ScriptFileError("The script file " + path + " is not a readable file.");
  }
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw ScriptFileError("The script file " + path + " couldn't be read: " + std::strerror(err));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

namespace {

// True when every byte is between 1 and 127: ASCII text without NUL. For each eight bytes, a byte
// of 0 borrows from its own top bit when one is taken from every byte, and a byte of 0x80 or more
// has its top bit set already; bytes of 1 to 127 do neither and borrow nothing from their
// neighbours.
bool is_plain_ascii(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kTops = 0x8080808080808080ULL;
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  uint64_t outside = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t v = load64(p + i);
    outside |= (v - kOnes) | v;
  }
  outside &= kTops;
  for (; i < n; ++i)
    outside |= static_cast<unsigned char>(static_cast<unsigned char>(p[i]) - 1) & 0x80;
  return outside == 0;
}

// A JSStringRef owned for one scope.
//
// Text crosses into the engine in the cheapest form that gives the same characters: ASCII text
// (most notes, scripts and names) as UTF-8, which the engine keeps at one byte a character, so the
// scripts work on half the memory and the engine's faster one-byte paths; anything else as UTF-16
// from our own conversion, which replaces ill-formed input rather than refusing it. (UTF-16 would
// cross faster, but the engine keeps it at two bytes a character and renders slower on it.) Text
// comes back through the engine's UTF-16 view of its string and our conversion, which replaces
// unpaired surrogates: the engine's own conversion to UTF-8 took several times as long, a good
// part of a small note's render.
class JsString {
 public:
  explicit JsString(const std::string& utf8)
      : ref_(is_plain_ascii(utf8) ? from_ascii(utf8.c_str()) : from_utf16(utf8)) {}
  explicit JsString(std::string_view utf8)
      : ref_(is_plain_ascii(utf8) ? from_ascii(std::string(utf8).c_str()) : from_utf16(utf8)) {}
  explicit JsString(const char* utf8) : JsString(std::string_view(utf8)) {}
  explicit JsString(JSStringRef adopted) : ref_(adopted) {}
  ~JsString() {
    if (ref_) JSStringRelease(ref_);
  }
  JsString(const JsString&) = delete;
  JsString& operator=(const JsString&) = delete;
  JSStringRef get() const { return ref_; }
  std::string utf8() const {
    if (!ref_) return {};
    const size_t length = JSStringGetLength(ref_);
    if (length == 0) return {};
    const auto* chars = reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(ref_));
    return utf16_to_utf8(std::u16string_view(chars, length));
  }

 private:
  static JSStringRef from_ascii(const char* text) { return JSStringCreateWithUTF8CString(text); }
  static JSStringRef from_utf16(std::string_view utf8) {
    const auto u16 = utf8_to_utf16(utf8);
    return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(u16.data()), u16.size());
  }

  JSStringRef ref_ = nullptr;
};

constexpr int kMaxDepth = 512;
// The stack of the thread that makes a long text whole (`Value::to_long_string`).
constexpr size_t kSmallStackBytes = 256 << 10;
// Integers beyond 2^53 are not exact in a double, so they stay floats.
constexpr double kExactIntegerLimit = 9007199254740992.0;

}  // namespace

// ---- Virtual machine ----------------------------------------------------------------------------

struct VirtualMachine::Impl {
  JSContextGroupRef group = nullptr;
};

namespace {

// Engine options, set once before the first engine is made and only where the user has not set
// them through the engine's own JSC_<option> environment variables.
void set_engine_options() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Our engines have small heaps that are collected often while a page is built. With a marker
    // thread per core, each collection wakes threads on other cores and hands work between them,
    // which costs more than the marking itself; one marker builds large pages markedly faster.
    if (!std::getenv("JSC_numberOfGCMarkers")) jsc_options_set_uint("numberOfGCMarkers", 1);
    // Hot functions are compiled on the thread that runs them, not on compiler threads: what the
    // compiler threads' work keeps referenced survives collections, so after a long note hundreds
    // of megabytes of its tokens stayed alive (measured again: a 5 MB note's page left 240 MiB a
    // second later, four times what it found, in three processes of five); and compiler threads
    // compete for the cores with the threads that build pages. Once the code is warm, renders are
    // as fast either way; a fresh process's first pages wait for their compiles (below).
    if (!std::getenv("JSC_useConcurrentJIT")) jsc_options_set_boolean("useConcurrentJIT", FALSE);
    // A function is optimised the first time after ten times the engine's usual count of runs,
    // and made baseline code after a fifth of it. Compiled on the rendering thread at the usual
    // count, a fresh process's first pages waited for about forty optimising compiles at once
    // (35-45 ms: its first 10 KB page took 2-2.5 times node's, 3-4 times after a 1 KB note); at
    // ten times the count the hottest functions are optimised first and the others over the pages
    // that follow (the first page 0.8-1.2 times node's, the longest of a first 200 pages 40 ms
    // instead of 70-80), for the same time over those pages, and as fast once warm. Code the
    // engine had optimised before and let go (a full collection after a long note drops much of
    // it) is optimised again at the engine's own count ("Soon"): at ten times it, the small pages
    // after a long note stayed slower for longer.
    const auto set_count = [](const char* name, int count) {
      if (!std::getenv((std::string("JSC_") + name).c_str())) jsc_options_set_int(name, count);
    };
    set_count("thresholdForOptimizeAfterWarmUp", 10000);
    set_count("thresholdForOptimizeAfterLongWarmUp", 10000);
    set_count("thresholdForJITAfterWarmUp", 100);
    set_count("thresholdForJITSoon", 50);
    // With compiling on the rendering thread, the engine's last tier stalled page builds: its
    // compiles of markdown-it's hottest functions took tens of milliseconds each and kept coming
    // back while pages were built, so a small note's build took 3 to 15 ms on average for a
    // median of 2.5. Without that tier the builds are as fast in the median and have no stalls.
    if (!std::getenv("JSC_useFTLJIT")) jsc_options_set_boolean("useFTLJIT", FALSE);
    engine_memory::take_over_release();
  });
}

// How many machine locks the thread holds, over all machines.
thread_local int locks_held = 0;

}  // namespace

VirtualMachine::Lock::Lock(std::recursive_mutex& mutex) : lock_(mutex) {
  ++locks_held;
}

VirtualMachine::Lock::~Lock() {
  if (!lock_.owns_lock()) return;
  lock_.unlock();
  if (--locks_held == 0) engine_memory::note_use();
}

VirtualMachine::VirtualMachine() : impl_(std::make_unique<Impl>()) {
  set_engine_options();
  impl_->group = JSContextGroupCreate();
}

VirtualMachine::~VirtualMachine() {
  if (impl_->group) JSContextGroupRelease(impl_->group);
}

std::shared_ptr<VirtualMachine> VirtualMachine::create() {
  return std::shared_ptr<VirtualMachine>(new VirtualMachine());
}

// ---- Context ------------------------------------------------------------------------------------

struct Context::Impl {
  JSGlobalContextRef ctx = nullptr;
  ExceptionHandler handler;
};

namespace {

JSContextRef ctx_of(const std::shared_ptr<Context>& c) {
  return c->impl().ctx;
}

// Hands an exception the engine reported to the context's handler; the handler never throws out.
void report(const std::shared_ptr<Context>& context, JSValueRef exception) {
  if (!exception) return;
  Value thrown(context, exception);
  auto& handler = context->impl().handler;
  try {
    if (handler) {
      handler(*context, thrown);
    } else {
      platform::foundation::Log::nslog("JavaScript exception: " + thrown.to_string());
    }
  } catch (const std::exception& e) {
    platform::foundation::Log::nslog(std::string("JavaScript exception handler failed: ") +
                                     e.what());
  } catch (...) {
    platform::foundation::Log::nslog("JavaScript exception handler failed");
  }
}

pf::Value number_value(double d) {
  if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= kExactIntegerLimit)
    return pf::Value(static_cast<int64_t>(d));
  return pf::Value(d);
}

std::string string_value(JSContextRef ctx, JSValueRef v, JSValueRef* exception) {
  JsString s(JSValueToStringCopy(ctx, v, exception));
  return s.utf8();
}

struct Converter {
  std::shared_ptr<Context> context;
  JSContextRef ctx;
  std::vector<JSObjectRef> path;  // objects being converted, to cut cycles

  bool check(JSValueRef exception) {
    if (!exception) return true;
    report(context, exception);
    return false;
  }

  pf::Value convert(JSValueRef v, int depth) {
    switch (JSValueGetType(ctx, v)) {
      case kJSTypeUndefined:
      case kJSTypeNull:
        return pf::Value();
      case kJSTypeBoolean:
        return pf::Value(JSValueToBoolean(ctx, v));
      case kJSTypeNumber: {
        JSValueRef exc = nullptr;
        double d = JSValueToNumber(ctx, v, &exc);
        return check(exc) ? number_value(d) : pf::Value();
      }
      case kJSTypeString: {
        JSValueRef exc = nullptr;
        auto s = string_value(ctx, v, &exc);
        return check(exc) ? pf::Value(std::move(s)) : pf::Value();
      }
      case kJSTypeObject:
        return convert_object(v, depth);
      default:
        return pf::Value();
    }
  }

  pf::Value convert_object(JSValueRef v, int depth) {
    if (depth >= kMaxDepth) return pf::Value();
    JSValueRef exc = nullptr;
    JSObjectRef obj = JSValueToObject(ctx, v, &exc);
    if (!check(exc) || !obj) return pf::Value();
    if (JSObjectIsFunction(ctx, obj)) return pf::Value();
    for (JSObjectRef seen : path)
      if (seen == obj) return pf::Value();
    if (JSValueIsDate(ctx, v)) {
      double ms = JSValueToNumber(ctx, v, &exc);
      if (!check(exc) || !std::isfinite(ms)) return pf::Value();
      return pf::Value(pf::Date(ms / 1000.0));
    }
    if (JSValueGetTypedArrayType(ctx, v, &exc) != kJSTypedArrayTypeNone && check(exc)) {
      JSObjectRef buffer = JSObjectGetTypedArrayBuffer(ctx, obj, &exc);
      if (!check(exc) || !buffer) return pf::Value();
      const size_t offset = JSObjectGetTypedArrayByteOffset(ctx, obj, &exc);
      const size_t length = JSObjectGetTypedArrayByteLength(ctx, obj, &exc);
      const auto* bytes =
          static_cast<const char*>(JSObjectGetArrayBufferBytesPtr(ctx, buffer, &exc));
      if (!check(exc) || !bytes) return pf::Value(pf::Data());
      return pf::Value(pf::Data(std::string(bytes + offset, length)));
    }
    path.push_back(obj);
    pf::Value result =
        JSValueIsArray(ctx, v) ? convert_array(obj, depth) : convert_record(obj, depth);
    path.pop_back();
    return result;
  }

  pf::Value convert_array(JSObjectRef obj, int depth) {
    pf::Array out;
    const size_t n = length_of(obj);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      JSValueRef exc = nullptr;
      JSValueRef item = JSObjectGetPropertyAtIndex(ctx, obj, static_cast<unsigned>(i), &exc);
      out.push_back(check(exc) ? convert(item, depth + 1) : pf::Value());
    }
    return pf::Value(std::move(out));
  }

  pf::Value convert_record(JSObjectRef obj, int depth) {
    pf::Dictionary out;
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(ctx, obj);
    const size_t n = JSPropertyNameArrayGetCount(names);
    for (size_t i = 0; i < n; ++i) {
      JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
      JSValueRef exc = nullptr;
      JSValueRef item = JSObjectGetProperty(ctx, obj, name, &exc);
      if (!check(exc)) continue;
      if (JSValueIsObject(ctx, item) &&
          JSObjectIsFunction(ctx, JSValueToObject(ctx, item, nullptr)))
        continue;
      const auto* chars = reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(name));
      out.set(utf16_to_utf8(std::u16string_view(chars, JSStringGetLength(name))),
              convert(item, depth + 1));
    }
    JSPropertyNameArrayRelease(names);
    return pf::Value(std::move(out));
  }

  size_t length_of(JSObjectRef obj) {
    static JSStringRef length_name = JSStringCreateWithUTF8CString("length");
    JSValueRef exc = nullptr;
    JSValueRef len = JSObjectGetProperty(ctx, obj, length_name, &exc);
    if (!check(exc)) return 0;
    double d = JSValueToNumber(ctx, len, &exc);
    if (!check(exc) || !std::isfinite(d) || d < 0) return 0;
    return static_cast<size_t>(std::min(d, 4294967295.0));
  }
};

// Builds engine values from values; containers are protected while they are filled, since the
// collector only sees what the stack holds.
struct Maker {
  JSContextRef ctx;
  const std::shared_ptr<Context>& context;
  int depth = 0;

  JSValueRef make(const pf::Value& v) {
    using K = pf::Value::Kind;
    switch (v.kind()) {
      case K::Nil:
        return JSValueMakeNull(ctx);
      case K::Boolean:
        return JSValueMakeBoolean(ctx, v.as_bool());
      case K::Integer:
        return JSValueMakeNumber(ctx, static_cast<double>(v.as_integer()));
      case K::Float:
        return JSValueMakeNumber(ctx, v.as_float());
      case K::String:
        return make_string(v.as_string());
      case K::Symbol:
        return make_string(v.as_symbol().name);
      case K::Array:
        return make_array(v.as_array());
      case K::Dictionary:
        return make_object(v.as_dictionary());
      case K::Date: {
        JSValueRef ms = JSValueMakeNumber(ctx, v.as_date().seconds_since_1970() * 1000.0);
        JSValueRef exc = nullptr;
        JSObjectRef date = JSObjectMakeDate(ctx, 1, &ms, &exc);
        report(context, exc);
        return date ? date : JSValueMakeUndefined(ctx);
      }
      case K::Data: {
        const auto& bytes = v.as_data().bytes();
        JSValueRef exc = nullptr;
        JSObjectRef array =
            JSObjectMakeTypedArray(ctx, kJSTypedArrayTypeUint8Array, bytes.size(), &exc);
        if (exc || !array) {
          report(context, exc);
          return JSValueMakeUndefined(ctx);
        }
        if (!bytes.empty()) {
          void* dst = JSObjectGetTypedArrayBytesPtr(ctx, array, &exc);
          if (dst) std::memcpy(dst, bytes.data(), bytes.size());
        }
        return array;
      }
      case K::Object:
        return JSValueMakeUndefined(ctx);
    }
    return JSValueMakeUndefined(ctx);
  }

  JSValueRef make_string(const std::string& s) {
    JsString js(s);
    return JSValueMakeString(ctx, js.get());
  }

  JSValueRef make_array(const pf::Array& items) {
    if (depth >= kMaxDepth) return JSValueMakeNull(ctx);
    JSValueRef exc = nullptr;
    JSObjectRef array = JSObjectMakeArray(ctx, 0, nullptr, &exc);
    if (exc || !array) {
      report(context, exc);
      return JSValueMakeUndefined(ctx);
    }
    JSValueProtect(ctx, array);
    ++depth;
    for (size_t i = 0; i < items.size(); ++i) {
      JSValueRef item = make(items[i]);
      JSObjectSetPropertyAtIndex(ctx, array, static_cast<unsigned>(i), item, &exc);
      report(context, exc);
      exc = nullptr;
    }
    --depth;
    JSValueUnprotect(ctx, array);
    return array;
  }

  JSValueRef make_object(const pf::Dictionary& dict) {
    if (depth >= kMaxDepth) return JSValueMakeNull(ctx);
    JSObjectRef object = JSObjectMake(ctx, nullptr, nullptr);
    JSValueProtect(ctx, object);
    ++depth;
    for (const auto& [key, item] : dict) {
      JSValueRef value = make(item);
      JsString name(key);
      JSValueRef exc = nullptr;
      JSObjectSetProperty(ctx, object, name.get(), value, kJSPropertyAttributeNone, &exc);
      report(context, exc);
    }
    --depth;
    JSValueUnprotect(ctx, object);
    return object;
  }
};

}  // namespace

Context::Context(std::shared_ptr<VirtualMachine> machine)
    : machine_(std::move(machine)), impl_(std::make_unique<Impl>()) {
  impl_->ctx = JSGlobalContextCreateInGroup(machine_->impl().group, nullptr);
}

Context::~Context() {
  auto lock = machine_->lock();
  if (impl_->ctx) JSGlobalContextRelease(impl_->ctx);
}

std::shared_ptr<Context> Context::create() {
  return create(VirtualMachine::create());
}

std::shared_ptr<Context> Context::create(std::shared_ptr<VirtualMachine> machine) {
  return std::shared_ptr<Context>(new Context(std::move(machine)));
}

void Context::set_exception_handler(ExceptionHandler handler) {
  auto lock = this->lock();
  impl_->handler = std::move(handler);
}

Value Context::evaluate_script(std::string_view script, std::string_view source_name) {
  auto lock = this->lock();
  auto self = shared_from_this();
  JsString text(script);
  std::unique_ptr<JsString> source;
  if (!source_name.empty()) source = std::make_unique<JsString>(source_name);
  JSValueRef exc = nullptr;
  JSValueRef result =
      JSEvaluateScript(impl_->ctx, text.get(), nullptr, source ? source->get() : nullptr, 1, &exc);
  if (exc) {
    report(self, exc);
    return undefined();
  }
  return Value(self, result);
}

Value Context::global_object() {
  auto lock = this->lock();
  return Value(shared_from_this(), JSContextGetGlobalObject(impl_->ctx));
}

Value Context::global(std::string_view name) {
  return global_object().property(name);
}

void Context::set_global(std::string_view name, const Value& value) {
  global_object().set_property(name, value);
}

Value Context::undefined() {
  auto lock = this->lock();
  return Value(shared_from_this(), JSValueMakeUndefined(impl_->ctx));
}

Value Context::null() {
  auto lock = this->lock();
  return Value(shared_from_this(), JSValueMakeNull(impl_->ctx));
}

void Context::collect_garbage() {
  // A full collection on demand is not part of the engine's public interface (its own tests use
  // it); it is looked up once. Where it is missing, the public request for a collection stands
  // in, and the free pages go back in their own time.
  using Collect = void (*)(JSContextRef);
  static const Collect collect_now =
      reinterpret_cast<Collect>(::dlsym(RTLD_DEFAULT, "JSSynchronousGarbageCollectForDebugging"));
  auto lock = this->lock();
  if (!collect_now) {
    JSGarbageCollect(impl_->ctx);
    return;
  }
  collect_now(impl_->ctx);
  engine_memory::release_now();
}

void Context::collect_young_garbage() {
  // Like the full collection above, not part of the engine's public interface; looked up once.
  using Collect = void (*)(JSContextRef);
  static const Collect collect_young =
      reinterpret_cast<Collect>(::dlsym(RTLD_DEFAULT, "JSSynchronousEdenCollectForDebugging"));
  if (!collect_young) return;
  auto lock = this->lock();
  collect_young(impl_->ctx);
}

Value Context::take_string(std::string&& text) {
  auto lock = this->lock();
  JSValueRef made = nullptr;
  {
    const std::string owned = std::move(text);
    JsString js(owned);
    made = JSValueMakeString(impl_->ctx, js.get());
  }
  return Value(shared_from_this(), made);
}

Value Context::make(const pf::Value& value) {
  auto lock = this->lock();
  auto self = shared_from_this();
  Maker maker{impl_->ctx, self};
  return Value(self, maker.make(value));
}

// ---- Value --------------------------------------------------------------------------------------

Value::Value(std::shared_ptr<Context> context, const OpaqueJSValue* value)
    : context_(std::move(context)), value_(value) {
  if (context_ && value_) JSValueProtect(ctx_of(context_), value_);
}

Value::Value(const Value& other) : context_(other.context_), value_(other.value_) {
  if (context_ && value_) JSValueProtect(ctx_of(context_), value_);
}

Value::Value(Value&& other) noexcept
    : context_(std::move(other.context_)), value_(std::exchange(other.value_, nullptr)) {}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    if (context_ && value_) JSValueUnprotect(ctx_of(context_), value_);
    context_ = std::move(other.context_);
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

Value::~Value() {
  if (context_ && value_) JSValueUnprotect(ctx_of(context_), value_);
}

#define RADODORA_JS_TYPE_TEST(method, test) \
  bool Value::method() const {              \
    if (!context_ || !value_) return false; \
    auto lock = context_->lock();           \
    return test(ctx_of(context_), value_);  \
  }
RADODORA_JS_TYPE_TEST(is_null, JSValueIsNull)
RADODORA_JS_TYPE_TEST(is_boolean, JSValueIsBoolean)
RADODORA_JS_TYPE_TEST(is_number, JSValueIsNumber)
RADODORA_JS_TYPE_TEST(is_string, JSValueIsString)
RADODORA_JS_TYPE_TEST(is_object, JSValueIsObject)
RADODORA_JS_TYPE_TEST(is_array, JSValueIsArray)
RADODORA_JS_TYPE_TEST(is_date, JSValueIsDate)
#undef RADODORA_JS_TYPE_TEST

bool Value::is_undefined() const {
  if (!context_ || !value_) return true;
  auto lock = context_->lock();
  return JSValueIsUndefined(ctx_of(context_), value_);
}

bool Value::is_function() const {
  if (!context_ || !value_) return false;
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  return JSValueIsObject(ctx, value_) &&
         JSObjectIsFunction(ctx, JSValueToObject(ctx, value_, nullptr));
}

std::string Value::to_string() const {
  if (!context_ || !value_) return "undefined";
  auto lock = context_->lock();
  JSValueRef exc = nullptr;
  auto s = string_value(ctx_of(context_), value_, &exc);
  if (exc) {
    report(context_, exc);
    return {};
  }
  return s;
}

namespace {

// Runs `work` on a thread of its own with a stack of `stack_bytes`, and waits for it; on the
// calling thread when no such thread can be made.
void run_on_small_stack(size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return work();
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const bool started =
      ::pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
      ::pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)) == 0;
  ::pthread_attr_destroy(&attributes);
  if (!started) return work();
  ::pthread_join(thread, nullptr);
}

}  // namespace

std::string Value::to_long_string() const {
  if (!context_ || !value_) return "undefined";
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  // Only a text: making anything else a text may run scripts, which want the deeper stack.
  if (!JSValueIsString(ctx, value_)) return to_string();
  JSStringRef whole = nullptr;
  run_on_small_stack(kSmallStackBytes, [&] { whole = JSValueToStringCopy(ctx, value_, nullptr); });
  if (!whole) return to_string();
  return JsString(whole).utf8();
}

double Value::to_number() const {
  if (!context_ || !value_) return std::nan("");
  auto lock = context_->lock();
  JSValueRef exc = nullptr;
  double d = JSValueToNumber(ctx_of(context_), value_, &exc);
  report(context_, exc);
  return d;
}

bool Value::to_bool() const {
  if (!context_ || !value_) return false;
  auto lock = context_->lock();
  return JSValueToBoolean(ctx_of(context_), value_);
}

pf::Value Value::to_value() const {
  if (!context_ || !value_) return pf::Value();
  auto lock = context_->lock();
  Converter c{context_, ctx_of(context_), {}};
  return c.convert(value_, 0);
}

pf::Array Value::to_array() const {
  if (!context_ || !value_) return {};
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  if (!JSValueIsObject(ctx, value_)) return {};
  Converter c{context_, ctx, {}};
  JSObjectRef obj = JSValueToObject(ctx, value_, nullptr);
  c.path.push_back(obj);
  auto v = c.convert_array(obj, 0);
  return v.as_array();
}

pf::Value Value::to_dictionary() const {
  if (!context_ || !value_) return pf::Value();
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  if (!JSValueIsObject(ctx, value_) || JSValueIsArray(ctx, value_) || JSValueIsDate(ctx, value_))
    return pf::Value();
  auto v = to_value();
  return v.is_dictionary() ? v : pf::Value();
}

std::optional<std::string> Value::to_json() const {
  if (!context_ || !value_) return std::nullopt;
  auto lock = context_->lock();
  JSValueRef exc = nullptr;
  JSStringRef json = JSValueCreateJSONString(ctx_of(context_), value_, 0, &exc);
  if (exc || !json) {
    report(context_, exc);
    if (json) JSStringRelease(json);
    return std::nullopt;
  }
  JsString owned(json);
  return owned.utf8();
}

Value Value::property(std::string_view name) const {
  if (!context_ || !value_) return Value();
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  JSValueRef exc = nullptr;
  JSObjectRef obj = JSValueToObject(ctx, value_, &exc);
  if (exc || !obj) {
    report(context_, exc);
    return context_->undefined();
  }
  JsString key(name);
  JSValueRef result = JSObjectGetProperty(ctx, obj, key.get(), &exc);
  if (exc) {
    report(context_, exc);
    return context_->undefined();
  }
  return Value(context_, result);
}

Value Value::property_at(unsigned index) const {
  if (!context_ || !value_) return Value();
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  JSValueRef exc = nullptr;
  JSObjectRef obj = JSValueToObject(ctx, value_, &exc);
  if (exc || !obj) {
    report(context_, exc);
    return context_->undefined();
  }
  JSValueRef result = JSObjectGetPropertyAtIndex(ctx, obj, index, &exc);
  if (exc) {
    report(context_, exc);
    return context_->undefined();
  }
  return Value(context_, result);
}

void Value::set_property(std::string_view name, const Value& value) const {
  if (!context_ || !value_) return;
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  JSValueRef exc = nullptr;
  JSObjectRef obj = JSValueToObject(ctx, value_, &exc);
  if (exc || !obj) {
    report(context_, exc);
    return;
  }
  JsString key(name);
  JSValueRef v = value.value_ ? value.value_ : JSValueMakeUndefined(ctx);
  JSObjectSetProperty(ctx, obj, key.get(), v, kJSPropertyAttributeNone, &exc);
  report(context_, exc);
}

namespace {

Value call_function(const std::shared_ptr<Context>& context, JSObjectRef function, JSObjectRef self,
                    const std::vector<Value>& arguments) {
  JSContextRef ctx = ctx_of(context);
  std::vector<JSValueRef> argv;
  argv.reserve(arguments.size());
  for (const auto& a : arguments)
    argv.push_back(a.ref() && a.context() == context ? a.ref() : JSValueMakeUndefined(ctx));
  JSValueRef exc = nullptr;
  JSValueRef result = JSObjectCallAsFunction(ctx, function, self, argv.size(),
                                             argv.empty() ? nullptr : argv.data(), &exc);
  if (exc) {
    report(context, exc);
    return context->undefined();
  }
  return Value(context, result);
}

void throw_type_error(const std::shared_ptr<Context>& context, const std::string& message) {
  JSContextRef ctx = ctx_of(context);
  JsString text(message);
  JSValueRef arg = JSValueMakeString(ctx, text.get());
  JSValueRef exc = nullptr;
  JSObjectRef error = JSObjectMakeError(ctx, 1, &arg, &exc);
  if (error) {
    // Give it the TypeError's name, as the engine's own failed call would.
    JsString name("name");
    JsString type("TypeError");
    JSObjectSetProperty(ctx, error, name.get(), JSValueMakeString(ctx, type.get()),
                        kJSPropertyAttributeDontEnum, nullptr);
  }
  report(context, error ? error : exc);
}

}  // namespace

Value Value::call(const std::vector<Value>& arguments) const {
  if (!context_ || !value_) return Value();
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  JSObjectRef fn = JSValueIsObject(ctx, value_) ? JSValueToObject(ctx, value_, nullptr) : nullptr;
  if (!fn || !JSObjectIsFunction(ctx, fn)) {
    throw_type_error(context_, to_string() + " is not a function");
    return context_->undefined();
  }
  return call_function(context_, fn, nullptr, arguments);
}

Value Value::invoke_method(std::string_view name, const std::vector<Value>& arguments) const {
  if (!context_ || !value_) return Value();
  auto lock = context_->lock();
  JSContextRef ctx = ctx_of(context_);
  JSValueRef exc = nullptr;
  JSObjectRef self = JSValueToObject(ctx, value_, &exc);
  if (exc || !self) {
    report(context_, exc);
    return context_->undefined();
  }
  JsString key(name);
  JSValueRef method = JSObjectGetProperty(ctx, self, key.get(), &exc);
  if (exc) {
    report(context_, exc);
    return context_->undefined();
  }
  JSObjectRef fn = JSValueIsObject(ctx, method) ? JSValueToObject(ctx, method, nullptr) : nullptr;
  if (!fn || !JSObjectIsFunction(ctx, fn)) {
    throw_type_error(context_, std::string(name) + " is not a function");
    return context_->undefined();
  }
  return call_function(context_, fn, self, arguments);
}

}  // namespace platform::js
