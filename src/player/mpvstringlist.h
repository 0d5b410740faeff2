#pragma once

#include <QByteArray>
#include <QStringList>
#include <mpv/client.h>
#include <vector>

// A string-list mpv_node built from our own storage, so nothing has to be freed through libmpv.
// Values keep their commas intact, unlike the comma-separated text form of a list option.
class MpvStringList
{
public:
    explicit MpvStringList(const QStringList& items)
    {
        m_bytes.reserve(items.size());
        for (const QString& item : items)
            m_bytes.push_back(item.toUtf8());
        m_items.resize(m_bytes.size());
        for (size_t i = 0; i < m_bytes.size(); ++i) {
            m_items[i].format = MPV_FORMAT_STRING;
            m_items[i].u.string = m_bytes[i].data();
        }
        m_list.num = int(m_items.size());
        m_list.values = m_items.data();
        m_list.keys = nullptr;
        m_node.format = MPV_FORMAT_NODE_ARRAY;
        m_node.u.list = &m_list;
    }
    MpvStringList(const MpvStringList&) = delete;
    MpvStringList& operator=(const MpvStringList&) = delete;

    mpv_node* node() { return &m_node; }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<mpv_node> m_items;
    mpv_node_list m_list{};
    mpv_node m_node{};
};
