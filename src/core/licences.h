#pragma once

#include <QList>
#include <QString>
#include <functional>

// One entry of the licence page: a package label and the licence text shown under it.
struct LicenceEntry
{
    QString packageLabel;
    QString text;
};

// The application's licence registry: sources added at start-up, listed by the licence page in the
// order they were added.
class LicenceRegistry
{
public:
    using Source = std::function<QList<LicenceEntry>()>;

    static LicenceRegistry& instance();
    void addSource(Source source);
    QList<LicenceEntry> entries() const;
    void clearForTests() { m_sources.clear(); }

private:
    QList<Source> m_sources;
};

// Adds the program's own licence, then those of the native media libraries it links as the system
// provides them: libmpv, then FFmpeg.
void registerNativeLicenses();
