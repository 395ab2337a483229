#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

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

} // namespace shopserver
