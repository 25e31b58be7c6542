#pragma once
// The embedded script engine: JavaScriptCore through its C API.
//
// A `VirtualMachine` is one engine (a context group: its own heap, collector and compiled code). A
// `Context` is a global object inside a virtual machine, where scripts are evaluated. A `Value` is
// one engine value held from C++; it keeps its context alive and its value safe from the collector
// while it exists.
//
// Engine exceptions never cross into C++: every call that can throw passes an exception slot to
// the engine, and a thrown value that is not caught goes to the context's exception handler on the
// calling thread (by default a log line); the call then answers `undefined`. Values are converted
// both ways between the engine and `platform::foundation::Value`: nil, booleans, numbers, strings,
// symbols (as strings), arrays, dictionaries (as plain objects) and dates, recursively.
//
// One thread at a time runs in a virtual machine. Each call takes the machine's lock; a caller
// that needs several calls to happen with no other thread's call in between holds `lock()` across
// them (the lock is recursive).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

struct OpaqueJSValue;

namespace platform::js {

namespace pf = platform::foundation;

class Context;

// A script file that cannot be read.
class ScriptFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole text of a script file; throws ScriptFileError when it is missing or unreadable.
std::string read_script_file(const std::string& path);

class VirtualMachine {
 public:
  // Holds the machine for a sequence of calls on this thread; other threads' calls wait. The
  // release by a thread's outermost holder counts as a use of the engine (see EngineMemory.h).
  class Lock {
   public:
    explicit Lock(std::recursive_mutex& mutex);
    Lock(Lock&& other) noexcept = default;
    Lock& operator=(Lock&&) = delete;
    ~Lock();

   private:
    std::unique_lock<std::recursive_mutex> lock_;
  };

  static std::shared_ptr<VirtualMachine> create();
  ~VirtualMachine();
  VirtualMachine(const VirtualMachine&) = delete;
  VirtualMachine& operator=(const VirtualMachine&) = delete;

  Lock lock() const { return Lock(mutex_); }

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  VirtualMachine();
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<Impl> impl_;
};

class Value {
 public:
  // An empty value belongs to no context and reads as undefined.
  Value() = default;
  Value(std::shared_ptr<Context> context, const OpaqueJSValue* value);
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  const std::shared_ptr<Context>& context() const { return context_; }
  const OpaqueJSValue* ref() const { return value_; }

  bool is_undefined() const;
  bool is_null() const;
  bool is_boolean() const;
  bool is_number() const;
  bool is_string() const;
  bool is_object() const;
  bool is_array() const;
  bool is_date() const;
  bool is_function() const;

  // The script's own conversions (String(v), Number(v), Boolean(v)).
  std::string to_string() const;
  // String(v) of a value that may be a long text made of many pieces (a page joined piece by
  // piece): the engine makes such a text whole with a recursion as deep as the thread's stack lets
  // it go, and megabytes of stack once touched stay with the thread for its life. A text is made
  // whole on a short-lived thread with a small stack instead, where the engine goes about it
  // another way; anything else converts as `to_string` does.
  std::string to_long_string() const;
  double to_number() const;
  bool to_bool() const;

  // The whole value converted: undefined and null give nil; numbers with an integral value that
  // fits a double's exact range give integers, other numbers floats; arrays give arrays; dates give
  // dates; functions give nil; other objects give dictionaries of their enumerable properties
  // (function-valued ones left out). An object met again inside itself, or nesting deeper than
  // 512 levels, gives nil at that place.
  pf::Value to_value() const;
  // An array (elements converted as above) for an object with a length; empty otherwise.
  pf::Array to_array() const;
  // A dictionary for an object that is not an array, date or function; nil otherwise.
  pf::Value to_dictionary() const;

  // The value's JSON text (JSON.stringify); nothing for a value without one (undefined, a
  // function) or when stringifying throws (a cycle), which is reported like any exception.
  std::optional<std::string> to_json() const;

  // Property access; a missing property is undefined.
  Value property(std::string_view name) const;
  Value property_at(unsigned index) const;
  void set_property(std::string_view name, const Value& value) const;

  // Calls the value as a function with `this` undefined.
  Value call(const std::vector<Value>& arguments) const;
  // Calls the named method of the value with the value as `this`. A value without such a method
  // throws a TypeError in the engine (handed to the handler like any exception).
  Value invoke_method(std::string_view name, const std::vector<Value>& arguments) const;

 private:
  std::shared_ptr<Context> context_;
  const OpaqueJSValue* value_ = nullptr;
};

class Context : public std::enable_shared_from_this<Context> {
 public:
  using ExceptionHandler = std::function<void(Context& context, const Value& exception)>;

  // A context in a virtual machine of its own.
  static std::shared_ptr<Context> create();
  // A context in the given virtual machine.
  static std::shared_ptr<Context> create(std::shared_ptr<VirtualMachine> machine);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const std::shared_ptr<VirtualMachine>& virtual_machine() const { return machine_; }
  VirtualMachine::Lock lock() const { return machine_->lock(); }

  // Called on the calling thread for every exception a call leaves uncaught. The default handler
  // writes "JavaScript exception: " and the thrown value as one log line. The handler must not
  // throw; if it does, the error is logged and dropped.
  void set_exception_handler(ExceptionHandler handler);

  // Evaluates script text; the source name appears in the engine's stack traces.
  Value evaluate_script(std::string_view script, std::string_view source_name = {});

  Value global_object();
  // The global of that name (undefined when there is none).
  Value global(std::string_view name);
  void set_global(std::string_view name, const Value& value);

  Value undefined();
  Value null();
  // An engine value for a value: nil gives null, symbols give strings, arrays arrays, dictionaries
  // plain objects, dates Date objects, data Uint8Array copies; objects have no engine form and give
  // undefined.
  Value make(const pf::Value& value);
  // An engine string of the text, which is let go (left empty) once the engine holds its own copy:
  // for long texts, whose copy on our side would otherwise stay alive through the call it is
  // handed to.
  Value take_string(std::string&& text);

  // Collects the garbage of the context's machine now and hands the freed memory back to the
  // system, where the engine offers that (a full collection, run on this thread), and otherwise
  // asks the engine to collect soon. For after a run that left much garbage behind: the engine
  // collects by itself only as it allocates again.
  void collect_garbage();
  // Collects the garbage of the objects made since the last collection (the engine's young
  // generation) now, on this thread; nothing where the engine does not offer that. For a long run
  // made of several calls: between them it frees what the calls made and let go, which the engine
  // would otherwise keep until it has allocated a multiple of everything it holds.
  void collect_young_garbage();

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  explicit Context(std::shared_ptr<VirtualMachine> machine);
  std::shared_ptr<VirtualMachine> machine_;
  std::unique_ptr<Impl> impl_;
};

// UTF-8 to UTF-16 and back. Ill-formed input becomes U+FFFD: bad UTF-8 one for each maximal
// subpart (`platform::foundation::text::utf8_decode_at`), an unpaired surrogate one.
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace platform::js
