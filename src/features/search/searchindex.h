#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// The lower-cased names of one listing in a single UTF-8 buffer, each ended by a NUL, so one search
// for the lower-cased query over the buffer finds the items in listing order and no match spans two
// names. Built once per listing; a keystroke then costs one scan that stops at the limit.
class SearchIndex
{
public:
    // The name of item i, for i in [0, count).
    void build(std::size_t count, const std::function<QString(std::size_t)>& nameOf);
    // The same from names already lower-cased, in UTF-8, each ended by a NUL and holding none, with
    // where each name starts.
    void assign(QByteArray endedNames, std::vector<qsizetype> starts);
    std::size_t size() const { return m_starts.size(); }

    // Indexes of the items whose lower-cased name contains the lower-cased query, in listing order,
    // skipping those `skip` rejects, at most `limit` of them. An empty query matches nothing.
    std::vector<std::size_t> find(const QString& query, std::size_t limit,
                                  const std::function<bool(std::size_t)>& skip = {}) const;

private:
    QByteArray m_names;
    // Where each name starts in m_names.
    std::vector<qsizetype> m_starts;
};
