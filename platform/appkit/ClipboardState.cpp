#include "platform/appkit/ClipboardState.h"

#include <fcntl.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/X11ClipboardTargets.h"
#include "platform/foundation/Dispatch.h"

namespace platform::appkit {

namespace {

namespace pf = platform::foundation;

std::atomic<double> g_answer_seconds{ClipboardState::kOwnerAnswerSeconds};

// One thread that puts the questions to the clipboard's owner, one at a time: a newer question
// cancels the one still waiting, whose answer would be about an owner that has gone.
class OwnerQuestions {
 public:
  using Answered = std::function<void(uint64_t question, bool has_text, bool answered)>;

  OwnerQuestions(std::string display, Answered answered)
      : display_(std::move(display)), answered_(std::move(answered)) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { run(); });
  }

  ~OwnerQuestions() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      wake();
    }
    changed_.notify_one();
    thread_.join();
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  // Puts the question (its number never 0), dropping any earlier one.
  void ask(uint64_t question) {
    {
      std::lock_guard lock(mutex_);
      wanted_ = question;
      wake();
    }
    changed_.notify_one();
  }

  // Drops the open question, if any.
  void withdraw() {
    std::lock_guard lock(mutex_);
    wanted_ = 0;
    wake();
  }

 private:
  void wake() {
    if (wake_[1] < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
  }

  void run() {
    uint64_t done = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || (wanted_ != 0 && wanted_ != done); });
      if (stop_) return;
      const uint64_t question = wanted_;
      // Only wakings after this point cancel the question.
      char drained[64];
      while (wake_[0] >= 0 && ::read(wake_[0], drained, sizeof drained) > 0) {
      }
      lock.unlock();
      const X11ClipboardTargets answer =
          ask_x11_clipboard_targets(display_, g_answer_seconds.load(), wake_[0]);
      lock.lock();
      if (stop_) return;
      if (wanted_ != question) continue;
      done = question;
      const bool has_text = answer.has_text();
      // An owner that did not answer, or a display we could not reach, says nothing yet: asked
      // again at the next need.
      const bool answered = answer.outcome != X11ClipboardTargets::Outcome::NoAnswer &&
                            answer.outcome != X11ClipboardTargets::Outcome::Failed;
      pf::DispatchQueue::main()->async([answered_ = answered_, question, has_text, answered] {
        answered_(question, has_text, answered);
      });
    }
  }

  const std::string display_;
  const Answered answered_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t wanted_ = 0;  // 0: no question
  bool stop_ = false;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

struct Observer {
  uint64_t token;
  QPointer<QObject> context;
  std::function<void()> handler;
};

struct State {
  QMetaObject::Connection watch;
  // Counts the questions, the clipboard's changes and the resets: an answer to any question but the
  // last, or one that came before a change, is dropped.
  uint64_t question = 0;
  enum class Foreign { Unknown, Asking, Text, NoText } foreign = Foreign::Unknown;
  std::unique_ptr<OwnerQuestions> questions;
  std::vector<Observer> observers;
  uint64_t next_token = 1;
};

State& state() {
  static State s;
  return s;
}

void notify_observers() {
  // A handler may add or remove observers.
  const std::vector<Observer> observers = state().observers;
  for (const Observer& o : observers)
    if (o.context) o.handler();
  auto& list = state().observers;
  std::erase_if(list, [](const Observer& o) { return !o.context; });
}

// Only X11's toolkit clipboard asks another program what it holds; the others know it (the
// offscreen one holds only our own data, Wayland's compositor announces the owner's types).
bool asks_the_owner() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool own_data_has_text() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

void answered(uint64_t question, bool has_text, bool answered) {
  auto& s = state();
  if (question != s.question || s.foreign != State::Foreign::Asking) return;
  s.foreign = !answered  ? State::Foreign::Unknown
              : has_text ? State::Foreign::Text
                         : State::Foreign::NoText;
  if (has_text) notify_observers();
}

void ask_the_owner() {
  auto& s = state();
  if (!s.questions) {
    // The process's statics go after the application object: the thread ends with it, before a
    // late answer could be queued for a main queue that is no more.
    s.questions =
        std::make_unique<OwnerQuestions>(qEnvironmentVariable("DISPLAY").toStdString(), &answered);
    qAddPostRoutine([] { state().questions.reset(); });
  }
  s.foreign = State::Foreign::Asking;
  s.questions->ask(++s.question);
}

void clipboard_changed(QClipboard::Mode mode) {
  if (mode != QClipboard::Clipboard) return;
  auto& s = state();
  ++s.question;
  s.foreign = State::Foreign::Unknown;
  if (!QGuiApplication::clipboard()->ownsClipboard())
    ask_the_owner();
  else if (s.questions)
    s.questions->withdraw();  // the program asked before is no longer the owner
  notify_observers();
}

void watch() {
  auto& s = state();
  if (s.watch) return;
  // The toolkit's notice of a change (XFixes on X11) only says that the owner changed.
  s.watch = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, qApp,
                             &clipboard_changed);
}

}  // namespace

bool ClipboardState::has_text() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  if (!asks_the_owner()) return own_data_has_text();
  watch();
  if (QGuiApplication::clipboard()->ownsClipboard()) return own_data_has_text();
  auto& s = state();
  switch (s.foreign) {
    case State::Foreign::Text:
      return true;
    case State::Foreign::NoText:
    case State::Foreign::Asking:
      return false;
    case State::Foreign::Unknown:
      ask_the_owner();
      return false;
  }
  return false;
}

uint64_t ClipboardState::add_observer(QObject* context, std::function<void()> handler) {
  auto& s = state();
  const uint64_t token = s.next_token++;
  s.observers.push_back(Observer{token, context, std::move(handler)});
  return token;
}

void ClipboardState::remove_observer(uint64_t token) {
  std::erase_if(state().observers, [token](const Observer& o) { return o.token == token; });
}

void ClipboardState::reset_for_testing() {
  auto& s = state();
  // Nothing is asked until the next test needs to know.
  QObject::disconnect(s.watch);
  s.watch = {};
  if (s.questions) s.questions->withdraw();
  ++s.question;
  s.foreign = State::Foreign::Unknown;
  g_answer_seconds = kOwnerAnswerSeconds;
}

void ClipboardState::set_owner_answer_seconds_for_testing(double seconds) {
  g_answer_seconds = seconds;
}

bool ClipboardState::is_asking_for_testing() {
  return state().foreign == State::Foreign::Asking;
}

}  // namespace platform::appkit
