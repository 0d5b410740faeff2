#pragma once

#include "scenario.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class TsLoop;

// Media and artwork made with ffmpeg and ImageMagick on first use and kept in the cache folder (as
// files written under a temporary name and renamed, so parallel panels can share the folder).
// Each item is made once even when many requests ask for it at the same time. Thread-safe.
class MediaStore
{
public:
    MediaStore(std::string cacheDir, Scenario::Media media);

    // A live loop showing the channel's name and a running clock; null when it cannot be made.
    std::shared_ptr<const TsLoop> liveLoop(const std::string& title);
    // A film or episode file of the given length in the container the extension names, with two
    // audio tracks (eng, fra) and, where the container allows, English subtitles. Empty on failure.
    std::string film(const std::string& title, const std::string& extension, int seconds);
    // A PNG bearing the text; kind picks the size (logo, poster, cover, backdrop, still).
    std::string image(const std::string& kind, const std::string& text);

    static std::string contentTypeFor(const std::string& extension);

private:
    std::string ensure(const std::string& fileName, const std::function<bool(const std::string&)>& make);
    std::string tempFile(const std::string& tag, const std::string& content) const;

    std::string m_dir;
    Scenario::Media m_media;
    std::mutex m_mutex;
    std::condition_variable m_made;
    std::map<std::string, bool> m_making;
    std::map<std::string, std::shared_ptr<const TsLoop>> m_loops;
};
