#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace shopserver {

class DemoShop;

// Members of the demo shop: the profile the me tab shows, made from the
// "users" table and "member_profiles" (data/demo-member.json: user_id,
// hr_user_id (the id at the bank-card plug-in), phone_mob (a missing one
// takes the user's telephone), email, nickname, gender, birthday, portrait,
// level_name, addressAreas, address).
namespace demomember {

std::optional<QJsonObject> profileOf(const DemoShop& shop, const QString& userId);
// The member's recommendation code: telephone, else e-mail, else id.
QString recommendCode(const QJsonObject& profile);
// What the member's QR code holds: the API base URL with "user_type" "user"
// and "invite_code".
QString inviteText(const DemoShop& shop, const QString& code);
// A QR code of the text as a PNG about `size` pixels square.
QByteArray qrPng(const QString& text, int size);

} // namespace demomember
} // namespace shopserver
