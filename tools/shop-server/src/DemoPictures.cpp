/*
 * Checks uploaded bytes as a picture: the leading bytes pick a kind, the data must end with that
 * kind's closing bytes and decode with its reader, and only then are its extension and content
 * type returned. Also lists the fields holding picture addresses.
 */
#include "DemoPictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace shopserver {

std::optional<UploadedPicture> uploadedPicture(const QByteArray& data)
{
    struct Kind {
        const char* signature;
        const char* format;
        const char* extension;
        QByteArray end; // the bytes every file of the kind ends with
    };
    static const Kind kinds[] = {
        {"\x89PNG\r\n\x1a\n", "png", "png", QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12)},
        {"\xff\xd8\xff", "jpeg", "jpg", QByteArray("\xff\xd9")},
        {"GIF87a", "gif", "gif", QByteArray(";")},
        {"GIF89a", "gif", "gif", QByteArray(";")},
    };
    for (const Kind& kind : kinds) {
        if (!data.startsWith(kind.signature))
            continue;
        // The first matching signature decides: a wrong end refuses at once rather than trying a
        // later kind.
        if (!data.endsWith(kind.end))
            return std::nullopt;
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, kind.format);
        // Keeps the reader from sniffing another format, so what decodes is the kind reported.
        reader.setDecideFormatFromContent(false);
        if (reader.read().isNull())
            return std::nullopt;
        // For the JPEG kind this gives "jpg" and "image/jpeg".
        return UploadedPicture{QString::fromLatin1(kind.extension), QByteArray("image/") + kind.format};
    }
    return std::nullopt;
}

std::span<const PictureField> pictureFields()
{
    // The portrait, an appraisal's photo as uploaded and as attached, and
    // the store's logo as an order took it.
    static const PictureField fields[] = {
        {QLatin1String("member_profiles"), QLatin1String("portrait"), QLatin1String()},
        {QLatin1String("comment_files"), QLatin1String("file"), QLatin1String()},
        {QLatin1String("store_comments"), QLatin1String("attach"), QLatin1String("url")},
        {QLatin1String("orders"), QLatin1String("store_logo"), QLatin1String()},
    };
    // A static array, so the span stays valid after the call.
    return fields;
}

} // namespace shopserver
