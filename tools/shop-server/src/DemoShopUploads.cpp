// DemoShop's uploaded files that nothing refers to any more: a portrait
// replaced goes at once, anything else left over at the next start.
#include "DemoShop.h"

#include "DemoPictures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace shopserver {

namespace {

// The upload an address of the data names, or empty.
QString uploadName(const QString& address)
{
    static const QString folder = QStringLiteral("uploads/");
    // Uses the last "uploads/", so for example "img/uploads/a.jpg" gives "a.jpg".
    const qsizetype at = address.lastIndexOf(folder);
    if (at < 0)
        return {};
    const QString name = address.mid(at + folder.size());
    // A name still holding a slash, as in "uploads/sub/a.jpg", is not an upload name and gives
    // empty.
    return name.contains(u'/') ? QString() : name;
}

} // namespace

QSet<QString> DemoShop::uploadsReferenced(bool heldOnly) const
{
    QSet<QString> names;
    for (const PictureField& field : pictureFields()) {
        // With heldOnly, tables kept on disk are skipped.
        if (heldOnly && ShopState::isKeptOnDisk(field.table))
            continue;
        for (const QJsonValue& row : table(field.table)) {
            const QJsonValue value = row.toObject().value(field.key);
            // An empty inner means the field holds the address itself. Otherwise it holds an array
            // of objects, each carrying the address under inner.
            if (field.inner.isEmpty()) {
                names.insert(uploadName(value.toString()));
                continue;
            }
            for (const QJsonValue& element : value.toArray())
                names.insert(uploadName(element.toObject().value(field.inner).toString()));
        }
    }
    // Drops the empty name that any unrecognised address added.
    names.remove(QString());
    return names;
}

void DemoShop::releaseUpload(const QString& address)
{
    const QString name = uploadName(address);
    // Released only when it is a known upload and no held table refers to it.
    if (name.isEmpty() || !m_uploads.contains(name) || uploadsReferenced(true).contains(name))
        return;
    beginWrite();
    m_state.removeUpload(name);
    m_uploads.remove(name);
    // The file itself is deleted later, by removeReleasedFiles.
    m_releasedFiles << name;
    endWrite();
}

int DemoShop::removeUnreferencedUploads()
{
    const QSet<QString> referenced = uploadsReferenced();
    QStringList unused;
    for (auto it = m_uploads.cbegin(); it != m_uploads.cend(); ++it) {
        if (!referenced.contains(it.key()))
            unused << it.key();
    }
    if (unused.isEmpty())
        return 0;
    beginWrite();
    for (const QString& name : std::as_const(unused)) {
        m_state.removeUpload(name);
        m_uploads.remove(name);
        m_releasedFiles << name;
    }
    endWrite();
    return int(unused.size());
}

void DemoShop::removeReleasedFiles(bool kept)
{
    // The list is emptied even when kept is false, and those files then stay on disk.
    const QStringList names = std::exchange(m_releasedFiles, {});
    if (!kept)
        return;
    const QDir folder(m_state.uploadsFolder());
    for (const QString& name : names)
        QFile::remove(folder.filePath(name));
}

} // namespace shopserver
