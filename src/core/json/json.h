#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <vector>

// A read-only view of one JSON object with the lenient keyed readers every record is read through.
// A missing key and a null value read the same. Never throws. A view: the JsonDocument it came from
// must outlive it.
class Json
{
public:
    // The shared empty object.
    Json();

    // The value itself when it is an object, else the empty object.
    static Json of(simdjson::dom::element value);
    // A view of an object handed out on its own (streamJsonObjects gives objects, not elements).
    static Json ofObject(simdjson::dom::object object) { return Json(object); }
    // The objects of an array in order, or the object values of an object ordered by their keys read
    // as integers (a key that is not one counts as 0); everything else is skipped.
    static std::vector<Json> listOf(simdjson::dom::element value);

    // The raw value; absent when missing or null.
    std::optional<simdjson::dom::element> operator[](std::string_view key) const;
    bool has(std::string_view key) const;

    std::optional<QString> str(std::string_view key) const;
    QString text(std::string_view key, const QString& fallback = {}) const;
    std::optional<qint64> integer(std::string_view key) const;
    bool boolean(std::string_view key, bool fallback = false) const;
    std::optional<double> decimal(std::string_view key) const;
    // Local time.
    std::optional<QDateTime> dateTime(std::string_view key) const;
    static std::optional<QDateTime> fromEpochSeconds(qint64 n);
    Json object(std::string_view key) const;
    std::vector<Json> objects(std::string_view key) const;
    QStringList strings(std::string_view key) const;
    // `str`, decoded when it looks like base64 of readable UTF-8 text.
    std::optional<QString> base64Text(std::string_view key) const;
    static QString decodeMaybeBase64(const QString& text);

    simdjson::dom::object raw() const { return m_object; }

private:
    explicit Json(simdjson::dom::object object) : m_object(object) {}

    simdjson::dom::object m_object;
};
