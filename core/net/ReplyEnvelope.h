#pragma once
// How a back end wraps its answers. The main API (and the payment and share hosts) answer with a
// "result" code beside their "data"; the PHP services and the dealer-relations host answer with
// a "code" beside their members; the upload host and a few plain files have no envelope at all.
// A reply is read by the envelope of the back end its request went to, so a main-API reply that
// lost its "result" is no success of some other back end.

namespace app {

enum class ReplyEnvelope { Result, Code, None };

}  // namespace app
