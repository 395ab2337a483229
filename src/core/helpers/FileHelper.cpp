/*
 * Measures and empties the app's caches folder in megabytes, adding a disk cache reported through
 * two hooks that setImageCacheHooks stores in function-local statics; folderSize and clearCache
 * call each hook only when it is set.
 */
#include "core/helpers/FileHelper.h"
#include "platform/Config.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// A function-local static exists on first call, whatever the order of static initialisation.
std::function<double()>& imageCacheSize()
{
    static std::function<double()> hook;
    return hook;
}

std::function<void()>& imageCacheClean()
{
    static std::function<void()> hook;
    return hook;
}

// Hidden and system entries count too; . and .. are skipped.
constexpr auto kAllEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

} // namespace

QString FileHelper::getCachesPath() { return Config::instance().cachesPath(); }

double FileHelper::fileSizeAtPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    // Bytes to MB: 3145728 bytes gives 3.0.
    return double(info.size()) / 1024.0 / 1024.0;
}

double FileHelper::folderSize()
{
    const QString caches = getCachesPath();
    if (!QFileInfo(caches).isDir())
        return 0;
    double total = 0;
    QDirIterator it(caches, kAllEntries, QDirIterator::Subdirectories);
    // Each entry found at any depth is added as it is visited.
    while (it.hasNext())
        total += fileSizeAtPath(it.next());
    if (imageCacheSize())
        total += imageCacheSize()();
    return total;
}

void FileHelper::clearCache()
{
    const QDir caches(getCachesPath());
    if (caches.exists()) {
        // Only the top level is listed; each folder goes whole.
        for (const QFileInfo& entry : caches.entryInfoList(kAllEntries)) {
            // Links are removed, never followed.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }
    if (imageCacheClean())
        imageCacheClean()();
}

void FileHelper::setImageCacheHooks(std::function<double()> sizeMB, std::function<void()> clean)
{
    imageCacheSize() = std::move(sizeMB);
    imageCacheClean() = std::move(clean);
}
