/*
 * Runs the client as a child program and drives it through text. Commands are written to its
 * input, and an answer is recognised by a new prompt in its collected output. The last screen in
 * that output is searched for the handle printed before a given text. start() must come before any
 * command, since it creates the program the others use; tap() and type() both go through act(),
 * which waits, sends and tries again.
 */
#include "tests/roads/Console.h"

#include <regex>
#include <sstream>
#include <vector>

namespace app::roads {
namespace {

constexpr char kScreenStart[] = "---- screen ----\n";
// How long one command may take to be answered (a tap waits for the page to settle).
constexpr double kCommandSeconds = 60;

// The prompts "> " the console printed at the start of a line.
std::size_t countPrompts(const std::string& out) {
  // Only a prompt at the start of a line counts: "> a > b" followed by a new line and "> " gives
  // 2, not 3.
  std::size_t count = 0;
  for (std::size_t at = out.find("> "); at != std::string::npos; at = out.find("> ", at + 2))
    if (at == 0 || out[at - 1] == '\n') ++count;
  return count;
}

}  // namespace

Console::Console(std::string dataDir, std::string display) : dataDir_(std::move(dataDir)), display_(std::move(display)) {}

Console::~Console() {
  // Also runs after quit(), because program_ stays set then.
  if (program_) program_->stop();
}

bool Console::start(std::string* error) {
  std::vector<std::string> arguments{"--data-dir", dataDir_};
  // Without a display the client is told to run in the console alone; with one it gets its window
  // through the DISPLAY variable set below.
  if (display_.empty()) arguments.push_back("--console");
  program_ = std::make_unique<Program>(KDM_DEALER, arguments,
                                       std::map<std::string, std::string>{{"ASAN_OPTIONS", "detect_leaks=0"},
                                                                          {"DISPLAY", display_},
                                                                          {"WAYLAND_DISPLAY", ""}});
  // The first screen and its prompt.
  const bool shown = program_->awaitOutput(120, [](const std::string& out) { return countPrompts(out) >= 1; });
  if (!shown && error) *error = "the client did not show its first screen:\n" + program_->output();
  return shown;
}

int Console::quit() {
  if (!program_) return -1;
  program_->write("quit\n");
  // Closing the input after the command means that a client still reading finds the end of its
  // input.
  program_->closeInput();
  if (!holdsWithin(30, [&] { return !program_->running(); })) return program_->stop();
  return program_->stop();
}

std::string Console::command(const std::string& line) {
  // Taken before the command is written: its prompts are the ones not to count as an answer, and
  // its length marks where the new output begins.
  const std::string before = program_->output();
  const std::size_t asked = countPrompts(before);
  program_->write(line + "\n");
  // The outcome is not looked at, so after 60 seconds without a prompt the caller gets whatever
  // was printed, possibly nothing.
  program_->awaitOutput(kCommandSeconds, [&](const std::string& out) { return countPrompts(out) > asked; });
  return program_->output().substr(before.size());
}

std::string Console::screen() const {
  const std::string out = program_->output();
  const auto start = out.rfind(kScreenStart);
  if (start == std::string::npos) return {};
  // The search starts behind the opening marker; the 1 taken off is the literal's closing null
  // character. If the end line has not been printed yet, the rest of the output is returned.
  const auto end = out.find("----------------\n", start + sizeof kScreenStart - 1);
  return out.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool Console::awaitScreen(const std::function<bool(const std::string&)>& holds, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is checked before the clock, so a screen that already fits succeeds even with no
  // time left. The clock is read between commands, so a slow command can overrun the limit.
  while (!holds(screen())) {
    if (std::chrono::steady_clock::now() > end || !program_->running()) return false;
    command("wait 0.25");
  }
  return true;
}

bool Console::awaitText(const std::string& text, double seconds) {
  return awaitScreen([&](const std::string& s) { return s.find(text) != std::string::npos; }, seconds);
}

std::vector<std::string> Console::handles(const std::string& text) const {
  static const std::regex handleOnLine(R"(\[([a-z][0-9]+)\])");
  std::vector<std::string> found;
  std::istringstream lines(screen());
  for (std::string line; std::getline(lines, line);) {
    // Only the first occurrence of the text in a line is considered.
    const auto at = line.find(text);
    if (at == std::string::npos) continue;
    // A line may hold several controls (a bar's buttons beside its title): the handle is the last
    // one that starts before the text.
    std::string last;
    // For "[b1] Back [b2] Save", "Save" gives b2 and "Back" gives b1, since b2 starts after it.
    for (auto m = std::sregex_iterator(line.begin(), line.end(), handleOnLine); m != std::sregex_iterator(); ++m)
      if (static_cast<std::size_t>(m->position(0)) <= at) last = (*m)[1];
    if (!last.empty()) found.push_back(last);
  }
  return found;
}

std::string Console::handle(const std::string& text) const {
  const auto found = handles(text);
  return found.empty() ? std::string() : found.front();
}

void Console::closeDaysPopUp() {
  // Both texts must be on the screen, so a close button standing alone is left untouched.
  if (!handle("(去看看)").empty() && !handle("(关闭)").empty()) command("tap " + handle("(关闭)"));
}

bool Console::act(const std::string& verb, const std::string& text, const std::string& value, double seconds) {
  // One deadline for all attempts: each new wait gets only the time still left.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
    const auto reached = [&](const std::string&) {
      if (!handle(text).empty()) return true;
      // Returns false after this, so awaitScreen() looks again at the screen printed once the
      // pop-up was tapped.
      closeDaysPopUp();
      return false;
    };
    if (left <= 0 || !awaitScreen(reached, left)) return false;
    // The handle is looked up anew for the command, as closing the pop-up or waiting may have
    // printed another screen.
    const std::string answer = command(verb + " " + handle(text) + (value.empty() ? "" : " " + value));
    // Beside a window the handles are given anew whenever the window's panel prints the screen:
    // a handle gone since is looked for again on the screen printed now.
    if (answer.find("no element ") == std::string::npos && answer.find("is no longer on the screen") == std::string::npos &&
        answer.find("the rows changed since") == std::string::npos)
      return true;
    // Prints the screen afresh, so the next attempt does not find the same outdated handle.
    command("screen");
  }
}

bool Console::tap(const std::string& text, double seconds) { return act("tap", text, {}, seconds); }

bool Console::type(const std::string& text, const std::string& value, double seconds) {
  return act("type", text, value, seconds);
}

std::string Console::output() const { return program_ ? program_->output() : std::string(); }

}  // namespace app::roads
