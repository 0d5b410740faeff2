#pragma once

#include "data/models/titletags.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// The language prefixes of a listing's titles, numbered as they first turn up and counted, so the
// filter can test a title's prefix by number instead of comparing texts.
class PrefixTable
{
public:
    void clear()
    {
        m_prefixes.clear();
        m_counts.clear();
        m_numbers.clear();
    }

    // The prefix's number, counting one more title that carries it.
    int add(const QString& prefix)
    {
        auto found = m_numbers.constFind(prefix);
        if (found == m_numbers.cend()) {
            found = m_numbers.insert(prefix, int(m_prefixes.size()));
            m_prefixes.append(prefix);
            m_counts.push_back(0);
        }
        ++m_counts[std::size_t(*found)];
        return *found;
    }

    // Every title is counted: the lookup is not needed any more.
    void finish() { m_numbers.clear(); }

    // The languages the filter sheet offers, by the rules of TitleTags::choicesFrom.
    QList<LanguageTagCount> languages() const
    {
        QHash<QString, int> counts;
        for (qsizetype i = 0; i < m_prefixes.size(); ++i)
            counts.insert(m_prefixes[i], m_counts[std::size_t(i)]);
        return TitleTags::choicesFrom(counts);
    }

    // For each prefix number, whether a filter on `languages` lets it through.
    std::vector<char> allowed(const QSet<QString>& languages) const
    {
        std::vector<char> allowed(std::size_t(m_prefixes.size()), 0);
        for (qsizetype i = 0; i < m_prefixes.size(); ++i)
            allowed[std::size_t(i)] = languages.contains(m_prefixes[i]) ? 1 : 0;
        return allowed;
    }

private:
    QStringList m_prefixes;
    std::vector<int> m_counts;
    QHash<QString, int> m_numbers;
};
