/*
 * Maps the served notices onto their model and builds the parameters of the read report. The list
 * response fills the models through the field table, and the two predicates then turn the served
 * texts into the choices the notice list makes.
 */
#include "account/KDMGetPushNotificationListAPI.h"
#include "account/KDMPushNotificationLongIsReadAPI.h"
#include "account/PushNotificationModel.h"
#include "platform/foundation/Text.h"

namespace app {

// The table is built on the first call and shared by all notices; it starts from the base model's
// fields, so those are still filled.
const ModelFields& PushNotificationModel::fields() const {
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("id", &PushNotificationModel::id)
                                       .text("messageTitle", &PushNotificationModel::messageTitle)
                                       .text("messageContent", &PushNotificationModel::messageContent)
                                       .text("sendTime", &PushNotificationModel::sendTime)
                                       .text("redirectURI", &PushNotificationModel::redirectURI)
                                       .text("longShort", &PushNotificationModel::longShort)
                                       .text("isRead", &PushNotificationModel::isRead)
                                       .text("messageType", &PushNotificationModel::messageType);
  return table;
}

// "0" or a missing value counts as unread, "1" as read.
bool PushNotificationModel::isUnread() const { return platform::integerValue(isRead.value_or("")) == 0; }

// A missing type is not 1, so such a notice takes the web path.
bool PushNotificationModel::opensAsText() const { return platform::integerValue(messageType.value_or("")) == 1; }

void KDMGetPushNotificationListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // Cleared first, so a reply without a list leaves no notices from an earlier fill.
  list_.clear();
  if (const auto* notices = requiredList(dictionary, "list")) {
    list_ = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<PushNotificationModel>(*notices);
  }
}

KDMParams KDMPushNotificationLongIsReadAPI::params() const {
  // The id travels as JSON text inside the req parameter: id "7" gives {"pushnotificationid":"7"}.
  // A missing id or session id is sent as an empty text.
  const platform::Json req = {{"pushnotificationid", pushnotificationid_.value_or("")}};
  return {{"sessionid", sessionId_.value_or("")}, {"req", platform::convertJsonToString(req)}};
}

}  // namespace app
