/*
 * Serves text tables from a cache in front of a JSON reader. table() looks in the shared state
 * first and calls read() on a miss, while setFolder() changes where later misses are read from.
 */
#include "l10n/textcatalog.h"

#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

struct CatalogState
{
    QString folder = TextCatalog::builtInFolder();
    QHash<QString, QHash<QString, QString>> tables;
};

CatalogState& state()
{
    // Built on the first call, which is also when the default folder is filled in.
    static CatalogState s;
    return s;
}

} // namespace

QString TextCatalog::builtInFolder()
{
    return u":/l10n/texts"_s;
}

QHash<QString, QString> TextCatalog::table(const QString& code)
{
    auto& s = state();
    auto it = s.tables.constFind(code);
    // Empty results are stored too, so a missing or broken file is tried, and its warning logged,
    // only once until setFolder() clears the cache.
    if (it == s.tables.cend())
        it = s.tables.insert(code, read(QDir(s.folder).filePath(code + u".json"_s)));
    return *it;
}

QString TextCatalog::folder()
{
    return state().folder;
}

void TextCatalog::setFolder(const QString& folder)
{
    auto& s = state();
    s.folder = folder;
    // Tables are keyed by code alone, so without this the old folder's texts would still be
    // returned.
    s.tables.clear();
}

QHash<QString, QString> TextCatalog::read(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        log().warn(u"l10n"_s, u"Cannot open the text table "_s + path + u": "_s + file.errorString());
        return {};
    }
    const QByteArray bytes = file.readAll();
    // An empty file stands for a language whose texts are still to come.
    if (bytes.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A syntax error leaves the document null, so this one test catches both broken JSON and valid
    // JSON of another shape, such as an array.
    if (!document.isObject()) {
        const QString why =
            error.error == QJsonParseError::NoError ? u"not a JSON object"_s : error.errorString();
        log().warn(u"l10n"_s, u"Ignoring the text table "_s + path + u": "_s + why);
        return {};
    }
    const QJsonObject object = document.object();
    QHash<QString, QString> texts;
    texts.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            texts.insert(it.key(), it.value().toString());
    }
    return texts;
}
