#pragma once

#include "data/xmltv/xmltvrecords.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <string>
#include <vector>

// Reads an XMLTV guide as its bytes arrive, handing out each channel and programme as soon as its
// element is complete, so memory stays bounded by the largest single element however big the guide.
// A byte scanner rather than a general XML parser (guides run to hundreds of megabytes): it knows
// elements, attributes in either quote, entities and character references, CDATA, comments,
// processing instructions and the DOCTYPE, and stops at the first thing that is not well-formed.
// UTF-8, or Latin-1 when the declaration names it.
class XmltvReader
{
public:
    struct Handler
    {
        std::function<void(XmltvChannel&&)> channel;
        std::function<void(XmltvProgramme&&)> programme;
    };

    // `language`: the interface language ("de", "pt-BR"); texts in it win over the first one given.
    explicit XmltvReader(Handler handler, QString language = {});

    // False once the guide turned out malformed; later calls do nothing.
    bool feed(QByteArrayView bytes);
    // The bytes are over: false when the guide is malformed or incomplete.
    bool finish();

    bool failed() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    qint64 channels() const { return m_channels; }
    qint64 programmes() const { return m_programmes; }
    // Programmes left out for want of a readable start or a channel.
    qint64 skipped() const { return m_skipped; }

private:
    enum class Step { done, needMore, failed };
    enum class Content { ok, incomplete, malformed };

    // How far the markup starting at `at` has been scanned for its end, so one that arrives in many
    // small pieces is read once, not once a piece.
    struct MarkupScan
    {
        qsizetype at = -1;
        qsizetype next = 0;
        char quote = 0;
        int brackets = 0;
    };

    void process(bool atEnd);
    Step atMarkup(qsizetype at, bool atEnd);
    Step startTag(qsizetype at, qsizetype tagEnd);
    Content element(QByteArrayView name, QByteArrayView attributes, QByteArrayView content);
    bool fail(const QString& why);
    void readDeclaration(QByteArrayView declaration);

    Handler m_handler;
    QByteArray m_language;
    std::string m_buffer;
    qsizetype m_pos = 0;
    // Where to go on looking for the end tag of the element starting at m_pos.
    qsizetype m_searchFrom = 0;
    MarkupScan m_scan;
    std::vector<std::string> m_open;
    bool m_rootSeen = false;
    bool m_rootClosed = false;
    bool m_latin1 = false;
    bool m_started = false;
    QString m_error;
    qint64 m_channels = 0;
    qint64 m_programmes = 0;
    qint64 m_skipped = 0;
    std::string m_scratch;
    std::string m_lastChannelRaw;
    QString m_lastChannel;
};
