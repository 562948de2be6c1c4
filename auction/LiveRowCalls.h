// Calls an operation on a row of the car page's bidding area when the row's class has it. The
// area shows rows of several kinds (tender, waiting, bidding, results); the live session tells
// each what it answers to and leaves the others alone, as a message to a row that does not answer
// it would.
#pragma once

#include <type_traits>

namespace app {

// `call` is a generic lambda whose return type names the operation, e.g.
//   [&](auto& row) -> decltype(row.updateLeftTimeWith(text)) { return row.updateLeftTimeWith(text); }
// so that a row without it is not a match.
template <class Row, class Call>
void ifRowAnswers(Row* row, Call&& call) {
  if constexpr (std::is_invocable_v<Call, Row&>) {
    if (row) call(*row);
  }
}

}  // namespace app
