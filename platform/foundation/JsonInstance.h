#pragma once
// The JSON value type, compiled once. Nearly every file handles JSON, and each used to generate
// (and, in the sanitizer build, instrument) its own copy of the value type's functions, about a
// quarter of a page file's object code. The precompiled headers carry this declaration, so those
// files call the one copy that JsonInstance.cpp makes instead. Member templates (get<T>(),
// value()) are still made where they are used.

#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;
