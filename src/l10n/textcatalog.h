#pragma once

#include <QHash>
#include <QString>

// Reads each language's text table, a flat JSON object of key → text in "<folder>/<code>.json",
// on first use and keeps it, so only the languages actually shown are ever parsed. The folder is
// the compiled-in resource; tests point it at fixtures. Event-loop thread only.
class TextCatalog
{
public:
    // The tables compiled into the program.
    static QString builtInFolder();

    // The table of a language; empty when it has no file or an unreadable one.
    static QHash<QString, QString> table(const QString& code);

    static QString folder();
    // Reads tables from another folder from now on and forgets those read so far.
    static void setFolder(const QString& folder);

    // Parses one table file. Entries whose value is not text are skipped; a missing file gives an
    // empty table, an unreadable one an empty table and a warning in the log.
    static QHash<QString, QString> read(const QString& path);
};
