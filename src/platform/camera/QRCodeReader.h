#pragma once
#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>

// Finds the QR codes in a picture. decode() works in a worker, never on the
// UI thread, and answers the codes' texts there while the owner lives.
class QRCodeReader {
public:
    QRCodeReader() = delete;

    static void decode(const QImage& image, QObject* owner, std::function<void(const QStringList& texts)> done);
    // In the calling thread: for workers (and tests).
    static QStringList decodeNow(const QImage& image);
};
