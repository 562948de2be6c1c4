// What the app asks of the device and the process: the wall clock, a random source, the OS
// version, the screen, the bundle's information, the app's folders, opening URLs and quitting.
// Every piece is injectable so tests can script it; reset() puts all of them back to defaults.
// All members are thread-safe. Injected callbacks run on the caller's thread, outside any lock.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Seconds since 1970-01-01 00:00:00 UTC.
using TimeInterval = double;

struct ScreenMetrics {
  double width = 375;   // points
  double height = 667;  // points
  double scale = 2;     // pixels per point
};

// Compares dotted version texts number by number ("8.3" > "8.0", "10.0" > "9.3", "8" == "8.0").
// A piece that is not a number counts as 0. Returns <0, 0 or >0.
int compareVersions(const std::string& a, const std::string& b);

// True when `text` parses whole as a URL: a scheme (a letter, then letters, digits, '+', '-' or
// '.') and ':' followed by at least one character, with only URL characters (no white space, no
// bytes outside ASCII, every '%' followed by two hexadecimal digits).
bool isParsableURL(const std::string& text);

class Environment {
 public:
  Environment();
  // Every setting back to its default; recorded URLs are forgotten.
  void reset();

  // --- clock ---
  TimeInterval now() const;
  void setNow(TimeInterval fixed);                         // a clock that stands still
  void setNowProvider(std::function<TimeInterval()> provider);
  void useRealClock();

  // --- random numbers ---
  std::uint32_t random32();  // uniform over the whole 32-bit range
  void setRandomSource(std::function<std::uint32_t()> source);
  // Scripted numbers, handed out in order; after the last one the script starts over.
  void setRandomScript(std::vector<std::uint32_t> numbers);

  // --- device ---
  std::string systemVersion() const;  // default "9.3"
  void setSystemVersion(std::string version);
  // True when the OS version is at least `version` by compareVersions.
  bool systemVersionAtLeast(const std::string& version) const;
  ScreenMetrics screen() const;
  void setScreen(ScreenMetrics metrics);

  // --- bundle information ("CFBundleShortVersionString", "CFBundleVersion",
  //     "CFBundleIdentifier", "CFBundleDisplayName", "CFBundleName") ---
  std::optional<std::string> infoValue(const std::string& key) const;
  void setInfoValue(const std::string& key, std::string value);

  // --- folders, all under one data directory given at start; each is made when asked for ---
  void setDataDirectory(std::filesystem::path dir);
  std::filesystem::path dataDirectory() const;       // the app's home
  std::filesystem::path documentsDirectory() const;  // <home>/Documents
  std::filesystem::path libraryDirectory() const;    // <home>/Library
  std::filesystem::path cachesDirectory() const;     // <home>/Library/Caches
  std::filesystem::path tmpDirectory() const;        // <home>/tmp

  // --- the data folder's storage, as the app's file writers see it ---
  // Normal: the disk decides. Full: a write that needs new room (a new file, a file that grows)
  // fails with ENOSPC, while rewriting what a file already holds still works, as on a full disk.
  // ReadOnly: every change fails with EROFS. Honoured by the writers of FileWrite.h.
  enum class Storage { Normal, Full, ReadOnly };
  void setStorage(Storage storage);
  Storage storage() const;

  // --- opening URLs (telephone, install links, web pages) ---
  // How many of the most recent URLs are remembered; older ones are let go.
  static constexpr std::size_t kKeptOpenedURLs = 1000;
  // Records `url` and answers the installed handler's verdict; by default true exactly when the
  // text parses as a URL.
  bool openURL(const std::string& url);
  void setOpenURLHandler(std::function<bool(const std::string&)> handler);
  std::function<bool(const std::string&)> openURLHandler() const;
  std::vector<std::string> openedURLs() const;

  // --- quitting the process ---
  // Calls the exit handler; the default one calls std::exit(status). A test installs a recorder,
  // and then this call returns and the caller carries on.
  void exitProcess(int status);
  void setExitHandler(std::function<void(int status)> handler);

 private:
  std::filesystem::path folder(const std::filesystem::path& relative) const;

  mutable std::mutex mutex_;
  std::function<TimeInterval()> nowProvider_;
  std::function<std::uint32_t()> randomSource_;
  std::string systemVersion_;
  ScreenMetrics screen_;
  std::map<std::string, std::string> info_;
  std::filesystem::path dataDirectory_;
  std::function<bool(const std::string&)> openURLHandler_;
  Storage storage_ = Storage::Normal;
  std::deque<std::string> openedURLs_;
  std::function<void(int)> exitHandler_;
};

// The process-wide environment.
Environment& environment();

}  // namespace platform
