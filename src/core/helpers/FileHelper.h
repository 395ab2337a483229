#pragma once
#include <QString>
#include <functional>

// Size and clearing of the app's caches folder (the settings screen's cache line).
class FileHelper {
public:
    static QString getCachesPath();
    // Size in MB of the item at the path, 0 when it does not exist.
    static double fileSizeAtPath(const QString& path);
    // MB under the caches folder (deep) plus the image loader's disk cache;
    // 0 when the caches folder does not exist.
    static double folderSize();
    // Empties the caches folder (errors ignored), then the image loader's disk cache.
    static void clearCache();

    // The remote-image loader registers how to measure (MB) and clean its
    // disk cache; empty functions unregister.
    static void setImageCacheHooks(std::function<double()> sizeMB, std::function<void()> clean);
};
