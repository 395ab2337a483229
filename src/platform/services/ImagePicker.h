#pragma once
#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

// The phone's photo picker: the photo library or the camera hands back one
// picture. On the desktop the library is a file dialog on the pictures
// folder; the camera is a capture screen over the key window, and exists
// only where Qt Multimedia finds one (isSourceAvailable).
//
// The answer comes on the UI thread, and only while `owner` is alive; a
// cancelled pick answers a null image. Files and camera frames are decoded,
// and pictures cropped, in a worker, never on the UI thread.
class ImagePicker {
public:
    enum class Source { PhotoLibrary, Camera };

    static bool isSourceAvailable(Source source);

    // `edited` crops the picture to a centred square (the avatar's form);
    // otherwise the picture comes as picked.
    static void pick(QObject* owner, Source source, bool edited,
                     std::function<void(const QImage& image)> done);

    // The library's several-at-once choice: the pictures in the order
    // chosen, at most `maxCount` of them; `overLimit` is how many more were
    // chosen (a desktop dialog cannot stop at the limit). Files that cannot
    // be read are passed over; a cancel answers an empty list.
    static void pickSeveral(QObject* owner, int maxCount,
                            std::function<void(const QList<QImage>& images, int overLimit)> done);

    // Tests: the next picks answer these without any dialog (a null image
    // is a cancel), in order; a several-at-once pick takes all that are
    // left as its choice. Reset with an empty list.
    static void setScriptedPicks(const QList<QImage>& images);

    // Tests: the next library picks take these files instead of asking the
    // dialog, in order (a several-at-once pick takes all of them); they are
    // read and decoded as a chosen file is.
    static void setScriptedFiles(const QStringList& files);

    // The square crop that `edited` applies.
    static QImage squareCrop(const QImage& image);

    ImagePicker() = delete;
};
