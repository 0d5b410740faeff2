#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Answers read from a folder of recorded panel answers, one file per action ("get_live_streams.json",
// "auth.json" for the sign-in, "get_vod_info_<id>.json" for one item), served byte for byte.
class RecordedAnswers
{
public:
    struct LiveChannel
    {
        std::string id;
        std::string name;
        std::string epgId;
        std::string logo;
        std::string group;
    };

    explicit RecordedAnswers(std::string dir);

    // The recorded answer for the action (and the item id, when the folder has one per item).
    std::shared_ptr<const std::string> answer(const std::string& action, const std::string& itemId);
    std::shared_ptr<const std::string> signIn();
    std::vector<LiveChannel> liveChannels();
    std::string nameFor(const std::string& kind, const std::string& id);

private:
    std::shared_ptr<const std::string> file(const std::string& name);
    void indexNames();

    std::string m_dir;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const std::string>> m_files;
    std::mutex m_indexMutex;
    bool m_indexed = false;
    std::vector<LiveChannel> m_live;
    std::map<std::string, std::string> m_names;
};
