#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace shopserver {

class DemoShop;
struct Request;

// Members of the demo shop: the profile the me tab shows, made from the
// "users" table and "member_profiles" (data/demo-member.json: user_id,
// hr_user_id (the id at the bank-card plug-in), phone_mob (a missing one
// takes the user's telephone), email, nickname, gender, birthday, portrait,
// level_name, addressAreas, address).
namespace demomember {

// Its "qrcode" is the address of the member's QR picture, signed with the
// shop's key (ensureQrKey() makes one once).
std::optional<QJsonObject> profileOf(const DemoShop& shop, const QString& userId);
void ensureQrKey(DemoShop& shop);
// Whether the QR picture of "user_id" may be shown: the request carries the
// signature of that member's address, or that member's own "token".
bool mayShowQr(const DemoShop& shop, const Request& request);
// The member's recommendation code: telephone, else e-mail, else id.
QString recommendCode(const QJsonObject& profile);
// What the member's QR code holds: the API base URL with "user_type" "user"
// and "invite_code".
QString inviteText(const DemoShop& shop, const QString& code);
// A QR code of the text as a PNG about `size` pixels square.
QByteArray qrPng(const QString& text, int size);

} // namespace demomember
} // namespace shopserver
