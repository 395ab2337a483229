#pragma once
#include "core/network/NetRequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Image uploads as a hand-built multipart body (boundary "YY"). Whatever the
// HTTP status, an answer reaches succeed with its body parsed as JSON (null
// when not JSON); a request without an answer (no connection, 60 s
// time-out) or an answer with an empty body reaches fail. No tip and no reply check: callers judge the
// reply. Owner as for NetRequest: callbacks are dropped once it is gone.
class UploadHelper {
public:
    // To "plugins/appapi/index.php?app=member&act=portrait&token=<session token>",
    // the text fields of `parmas` after the file part.
    static void upload(const QString& name, const QString& filename, const QString& mimeType,
                       const QByteArray& data, const QVariantMap& parmas, QObject* owner,
                       NetSuccess succeed, NetFailure fail);

    // One file to "plugins/appapi/index.php?app=member&act=add_comment_image"
    // with "token", "is_file" and "store_id" of `parmas` in the URL; no text
    // parts.
    static void uploadMulti(const QString& name, const QString& filename, const QString& mimeType,
                            const QByteArray& data, const QVariantMap& parmas, QObject* owner,
                            NetSuccess succeed, NetFailure fail);

    // As the two above, with `key` (see WriteKey) as "request_key" in the
    // URL, sent again while the shop's readable word is lost, as
    // NetRequest's keyed writes are (an empty or unreadable body is lost
    // too); no tip here either: unknown when no try was answered and one
    // may have reached the shop (fail when no unknown is given).
    static void upload(const QString& name, const QString& filename, const QString& mimeType,
                       const QByteArray& data, const QVariantMap& parmas, const QString& key, QObject* owner,
                       NetSuccess succeed, NetFailure fail, NetUnknown unknown);
    static void uploadMulti(const QString& name, const QString& filename, const QString& mimeType,
                            const QByteArray& data, const QVariantMap& parmas, const QString& key, QObject* owner,
                            NetSuccess succeed, NetFailure fail, NetUnknown unknown);

    // The request body: the file part, then one part per text field (keys
    // in ascending order), then the closing boundary.
    static QByteArray multipartBody(const QString& name, const QString& filename, const QString& mimeType,
                                    const QByteArray& data, const QVariantMap& textFields);

private:
    static void send(const QString& url, const QByteArray& body, QObject* owner, NetSuccess succeed,
                     NetFailure fail);
};
