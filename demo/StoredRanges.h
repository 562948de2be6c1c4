// Every value the demo marketplace keeps in its state file, each with the range it may hold: the
// members of every stored record and of every part's own text, named once here by where they
// stand in their part (a JSON pointer whose "*" stands for any record of a list or any key of a
// map). The store checks each part against it before the part reads it back (MarketStore::restore),
// so no stored value is read without its range, whichever record keeps it: a value outside is
// refused with std::out_of_range naming it, before anything is taken from the file.
//
//   snapshot::StoredMember::check("money", state);   // throws for the first value out of range
//
// A member the table does not list is read as its record reads it (its type checked); the
// marketplace's tests walk every member of a file it wrote and ask the table for each, so a member
// added to a record without a range here fails them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace demo::snapshot {

struct StoredMember {
  // What one stored value may be.
  struct Range {
    enum class Form { Text, Flag, Whole, Word, Number, Kinds, Texts, Yuan, TextOrWhole, WholeText, DecimalText, Hex, Day, Schedule };
    Form form = Form::Text;
    long long low = 0, high = 0;  // Whole, TextOrWhole, WholeText; the most fen of Yuan either way,
                                  // the most hundredths of DecimalText
    double lowNumber = 0, highNumber = 0;  // Number
    std::vector<long long> kinds;   // Kinds
    std::vector<std::string> texts;  // Texts
    bool orNone = false;            // null stands for none
    bool orEmpty = false;           // WholeText, DecimalText, Yuan: "" stands for none

    // Any text.
    static Range text();
    // true or false.
    static Range flag();
    // A whole number (written whole: 1.5 is not one) from `low` to `high`.
    static Range whole(long long low, long long high);
    // Any number from `low` to `high`.
    static Range number(double low, double high);
    // Any whole number from 0 that 64 bits hold (a seed).
    static Range word();
    // One of the whole numbers that name a kind or a state.
    static Range oneOf(std::initializer_list<long long> kinds);
    // One of the texts that name a kind or a state.
    static Range oneOf(std::initializer_list<const char*> texts);
    // An id or a number as a reply carries it: any text, or a whole number from `low` to `high`.
    static Range textOrWhole(long long low, long long high);
    // An id its readers take as a number: a text of digits ("41001", no sign, no leading zero)
    // whose number is from `low` to `high`.
    static Range wholeText(long long low, long long high);
    // A figure its readers take as a number: a text of digits with at most two decimals ("7.60",
    // "9.8", "300"), of at most `mostHundredths` hundredths.
    static Range decimalText(long long mostHundredths);
    // Yuan written as text ("-280", "1234.5"), at most `mostFen` fen either way.
    static Range yuan(long long mostFen);
    // Bytes as lower-case hex text (a stored picture).
    static Range hex();
    // A day of the calendar, "2026-12-16", or "" for none.
    static Range dayOrNone();
    // The rivals' schedule as its generator writes it: 624 words within 32 bits and its place.
    static Range schedule();
    // The same, or null for none.
    Range orNull() const;
    // The same, or "" for none (WholeText, DecimalText).
    Range orEmptyText() const;

    bool takes(const nlohmann::json& value) const;
  };

  std::string part;
  std::string at;    // e.g. "/lots/*/phase"
  std::string name;  // as a refusal names it: "a stored <name> is out of range"
  Range range;
  // For a value whose range is read with another's too (the wall at the save, no later than the
  // save; the clock, which runs on from it): what it is read with. The part's own check refuses
  // a value the other does not allow.
  const char* alongside = nullptr;

  // Every stored member, in the order of the parts.
  static const std::vector<StoredMember>& all();
  // The member standing at `pointer` (a concrete JSON pointer) of `part`; null when none is listed.
  static const StoredMember* listedAt(const std::string& part, const std::string& pointer);
  // Throws std::out_of_range naming the first member of `state` (the part `part` as the file holds
  // it, its lists kept in rows put back) that its range refuses.
  static void check(const std::string& part, const nlohmann::json& state);
};

}  // namespace demo::snapshot
