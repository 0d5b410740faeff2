#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// gzip forms of recently sent bodies, so a 300k listing is compressed once however often it is asked
// for. Shared by all request threads.
class GzipCache
{
public:
    std::shared_ptr<const std::string> compressed(const std::shared_ptr<const std::string>& plain);
    static std::string gzip(std::string_view data);

private:
    struct Item
    {
        std::shared_ptr<const std::string> plain;
        std::shared_ptr<const std::string> packed;
    };
    std::mutex m_mutex;
    std::vector<Item> m_items;
};
