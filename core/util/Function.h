// Small helpers the pages of several areas share: the current date as text, the input checks of
// the forms, the size and cleaning of the caches folder, and a few text and date conversions.
// Every check matches the whole text and answers false for no text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Geometry.h"

namespace app {

class Function {
 public:
  Function() = delete;

  // ---- dates (device locale and time zone) ----
  static std::string getStringCurrentDateWithFormate(const std::string& format);
  static std::string getCurrentTimeWithFormate(const std::string& format);
  // "yyyyMMddHHmmss" of now: the same text for every call within one second.
  static std::string getCurrentDataForTimeStamp();

  // ---- input checks ----
  // 11 digits beginning with 13, with 15 and a third digit other than 4, or with 18.
  static bool predicateTel(const std::optional<std::string>& text);
  // 11 digits beginning with 1.
  static bool samplePredicateTel(const std::optional<std::string>& text);
  // A plate without its province character: a letter and five letters or digits.
  static bool predicateCarPlateNumber(const std::optional<std::string>& text);
  // An 18-character identity-card number; false for empty text.
  static bool predicateIdentityNumber(const std::optional<std::string>& text);
  // A 15-character business-licence number; false for empty text.
  static bool predicateLicenseNumber(const std::optional<std::string>& text);
  // Up to three whole digits with one or two decimals, or up to three digits (empty passes).
  static bool verificationCarPrice(const std::optional<std::string>& text);
  // Exactly one digit.
  static bool predicateInteger(const std::optional<std::string>& text);
  // 17 letters and digits, mixed; or 5, 6 or 11 letters or digits.
  static bool predicateMyVIN(const std::optional<std::string>& text);
  // Two to `maxLength` Chinese characters of the basic block.
  static bool predicateHanZi(const std::optional<std::string>& text, std::size_t maxLength);
  // One to sixteen letters or digits.
  static bool predicateEngineNumber(const std::optional<std::string>& text);

  // ---- texts ----
  // True for no text and for text that is empty after trimming white space and line breaks.
  static bool isEmptyOrNull(const std::optional<std::string>& text);
  // The non-zero bytes among the bytes of the text's UTF-16 units: a character below U+0100
  // counts 1, most Chinese characters 2.
  static int32_t charNumber(const std::string& text);
  // "#RRGGBB" (every "#" removed); white when fewer than six characters remain; a pair that is
  // not hexadecimal reads 0.
  static platform::Color hexString(const std::string& text, double alpha = 1);

  // ---- date texts split at "-" ----
  static std::optional<std::string> getYearAndMonthWithSeperatStr(const std::string& date);  // "%@年%@月"
  static std::optional<std::string> getDetailDateWithSeperatStr(const std::string& date);   // "%@年%@月%@"
  static std::optional<std::string> getYearWithSeperatStr(const std::string& date);         // "%@年"
  // "<year>-<month>-01" from "yyyy-MM..." or, without "-", from characters 1-4 and 6-7 (a short
  // text gives what it has).
  static std::string getDateWithFormate(const std::string& format, const std::string& date);

  // ---- the caches folder ----
  // The size the file system reports for the item at the path (a folder: its own entry), not
  // following links; 0 when nothing is there.
  static int64_t fileSizeAtPath(const std::filesystem::path& path);
  // The sum over every item below the caches folder as "%.2fMB"; none when there is no folder.
  static std::optional<std::string> getMemorySizeAtPath();
  // "%.2fMB" of a byte count (1 MB = 2^20 bytes).
  static std::string memorySizeText(uint64_t bytes);
  // Removes every item below the caches folder (errors ignored); the folder itself stays.
  static void removeCachesContents();
  // Empties the caches folder as a task on `queue` (the app passes a global queue of default
  // priority), then calls `success` there. `fail` is accepted and never called.
  static void cleanMemeryWithSuccessBlock(platform::Queue& queue, std::function<void()> success,
                                          std::function<void()> fail);
};

}  // namespace app
