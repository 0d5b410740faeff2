#pragma once

#include "data/accountinfo.h"
#include "data/models/category.h"
#include "data/models/channelguide.h"

#include <QList>
#include <simdjson.h>

// Reads a panel's JSON answers into records. Pure; the document the element belongs to must outlive
// the call only.
namespace XtreamAnswers {

// The account from the sign-in answer's user_info and the panel's clock from its server_info (a
// missing or odd one reads as empty).
AccountInfo account(simdjson::dom::element answer);
// Elements without an id and a name are skipped; order as received.
QList<Category> categories(simdjson::dom::element answer, MediaKind kind);
// A bare list, or an object's epg_listings; entries that are not usable are dropped.
ChannelGuide guide(simdjson::dom::element answer, const QString& streamId);

} // namespace XtreamAnswers
