#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

// The phone's photo album, for saving a picture. On the desktop the album is
// a folder (the user's pictures folder unless set); each picture becomes a
// new PNG file there. Encoding and writing run in a worker; the answer comes
// on the UI thread, and only while `owner` is alive.
class PhotoAlbum {
public:
    // ok is false when the picture is null or could not be written (the
    // album is not reachable or not writable: the desktop's "access denied").
    static void saveImage(const QImage& image, QObject* owner, std::function<void(bool ok)> done);

    static QString folder();
    // An empty folder restores the pictures folder.
    static void setFolder(const QString& folder);

    PhotoAlbum() = delete;
};
