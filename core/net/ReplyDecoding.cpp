#include "core/net/ReplyDecoding.h"

namespace app {

namespace {

using platform::Json;

// Builds the tree as the plain parser does and counts the nesting as it goes: text nested past
// the limit stops the parse at the first level too many, so no second pass over the text is
// needed to guard the stack of whatever walks the tree later.
class BoundedTreeBuilder {
 public:
  explicit BoundedTreeBuilder(Json& root) : tree_(root, /*allow_exceptions=*/false) {}

  bool null() { return tree_.null(); }
  bool boolean(bool value) { return tree_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return tree_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return tree_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) { return tree_.number_float(value, text); }
  bool string(Json::string_t& value) { return tree_.string(value); }
  bool binary(Json::binary_t& value) { return tree_.binary(value); }
  bool key(Json::string_t& name) { return tree_.key(name); }
  bool start_object(std::size_t count) { return deeper() && tree_.start_object(count); }
  bool end_object() {
    --depth_;
    return tree_.end_object();
  }
  bool start_array(std::size_t count) { return deeper() && tree_.start_array(count); }
  bool end_array() {
    --depth_;
    return tree_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    return tree_.parse_error(position, token, error);
  }

 private:
  bool deeper() { return ++depth_ <= platform::kMaxJsonNesting; }

  nlohmann::detail::json_sax_dom_parser<Json> tree_;
  std::size_t depth_ = 0;
};

}  // namespace

std::optional<Json> decodeReplyValue(std::string_view text) {
  Json value;
  BoundedTreeBuilder builder(value);
  if (!Json::sax_parse(text, &builder) || value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<Json> decodeReplyObject(std::string_view text) {
  auto value = decodeReplyValue(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

}  // namespace app
