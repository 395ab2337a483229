#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <span>

namespace shopserver {

// An uploaded file taken as a picture: PNG, JPEG or GIF.
struct UploadedPicture {
    QString extension;       // "png", "jpg", "gif"
    QByteArray contentType;  // "image/png", ...
};

// The picture the data is, when all of it decodes as one and nothing follows
// the picture's end; nullopt otherwise. What the first bytes claim is not
// enough: the file is served again under that type.
std::optional<UploadedPicture> uploadedPicture(const QByteArray& data);

// A field of the data that holds the address of one of the server's
// pictures (an upload, or a bundled picture an order took along):
// `key` of each record of `table`, or, with `inner`, that key of each
// element of the array in `key`. Only these fields follow the server to
// another address; any other text is kept as it was typed. An upload that
// none of them refers to is removed at the start (see DemoShop::openState()),
// so a field that comes to hold an upload's address must be listed here.
struct PictureField {
    QLatin1String table;
    QLatin1String key;
    QLatin1String inner;
};
std::span<const PictureField> pictureFields();

} // namespace shopserver
