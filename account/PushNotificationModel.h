// One notice the marketplace sent the dealer, as the notice list serves it. Every field is a
// text; numbers arrive as their texts.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class PushNotificationModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> id;
  std::optional<std::string> messageTitle;    // the list's text; the whole text of a type-1 notice
  std::optional<std::string> messageContent;  // kept, not shown
  std::optional<std::string> sendTime;
  std::optional<std::string> redirectURI;     // opened for a notice whose type is not 1
  std::optional<std::string> longShort;
  std::optional<std::string> isRead;          // integer value 0 (or none): unread
  std::optional<std::string> messageType;     // 1: a text page; anything else: a web page

  bool isUnread() const;
  bool opensAsText() const;
};

}  // namespace app
