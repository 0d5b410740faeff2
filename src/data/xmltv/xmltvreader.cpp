/*
 * Parses an XMLTV guide that arrives in pieces of whatever size and passes its channels and
 * programmes to the handler one by one. feed appends to m_buffer and process moves m_pos through
 * it, one piece of markup at a time by atMarkup; startTag waits until a whole channel or programme
 * is there and gives it to element, which decodes it and calls the handler. When the bytes run
 * out, m_pos stays put, and m_scan and m_searchFrom remember how far the search got. finish must
 * follow the last piece, as only it can tell a cut-off guide. The first failure is final.
 */
#include "data/xmltv/xmltvreader.h"

#include "data/xmltv/xmltvtime.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

using Bytes = QByteArrayView;

// One element may not grow past this while its end is awaited: a guide that never closes a
// programme must not take the whole memory.
constexpr qsizetype largestElement = 64 * 1024 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isNameStart(char c)
{
    // Every byte above ASCII counts as a name character, so names in UTF-8 or Latin-1 pass without
    // being decoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c & 0x80);
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool allSpace(Bytes text)
{
    for (char c : text) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

bool startsWith(Bytes text, Bytes prefix)
{
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), size_t(prefix.size())) == 0;
}

qsizetype find(Bytes text, Bytes needle, qsizetype from)
{
    // Also keeps the length passed to memmem from going negative. A hit is counted from the start
    // of the text, not from where the search began.
    if (from >= text.size())
        return -1;
    const void* hit = memmem(text.data() + from, size_t(text.size() - from), needle.data(), size_t(needle.size()));
    return hit ? static_cast<const char*>(hit) - text.data() : -1;
}

// The ">" that ends a tag, looked for from `next` on, skipping quoted attribute values; -1 when it
// is not in `text` yet, with `next` and `quote` where to go on.
qsizetype tagEnd(Bytes text, qsizetype& next, char& quote)
{
    // The quote state is kept by the caller, so a ">" inside a value stays hidden even when the
    // value is split over two pieces: after "<a t='x" the next piece may begin with ">y'>" and
    // only its last character ends the tag. A "<" outside quotes gives -2, which no further bytes
    // can mend.
    for (qsizetype i = next; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            next = i;
            return i;
        } else if (c == '<') {
            return -2;
        }
    }
    next = text.size();
    return -1;
}

// The end of a declaration such as DOCTYPE, which may hold an internal subset in brackets.
qsizetype declarationEnd(Bytes text, qsizetype& next, char& quote, int& brackets)
{
    // In "<!DOCTYPE tv [<!ENTITY a 'b'>]>" the "[" raises the count to 1, so the ">" of the entity
    // is passed over; the "]" brings it back to 0 and the last ">" ends the declaration.
    for (qsizetype i = next; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            next = i;
            return i;
        }
    }
    next = text.size();
    return -1;
}

// `needle` in `text` from `next` on; -1 when it is not there yet, with `next` moved on past what was read.
qsizetype findEnd(Bytes text, Bytes needle, qsizetype& next)
{
    const qsizetype hit = find(text, needle, next);
    // The last bytes may be the beginning of the needle, so they are read again next time. With
    // 100 bytes and "-->", the search goes on from 98, in case the text ends in "--".
    if (hit < 0)
        next = std::max(next, text.size() - needle.size() + 1);
    return hit;
}

// The result is empty when the tag doesn't begin with a name character, which callers have to
// check.
Bytes nameAt(Bytes tag)
{
    qsizetype i = 0;
    while (i < tag.size() && isNameChar(tag[i]))
        ++i;
    return tag.first(i);
}

void appendUtf8(std::string& out, char32_t code)
{
    // NUL, surrogates and values past U+10FFFF are not legal XML characters, so a reference to one
    // gives the replacement character.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        // U+00E9 becomes C3 A9 here: its upper bits are 3, giving C0 | 03, and its lower six are
        // 29, giving 80 | 29.
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// Raw bytes (text or CDATA) onto `out`, which is always UTF-8.
void appendRaw(std::string& out, Bytes raw, bool latin1)
{
    if (!latin1) {
        // UTF-8 is copied unchecked; invalid sequences are replaced later, when QString::fromUtf8
        // converts the collected text.
        out.append(raw.data(), size_t(raw.size()));
        return;
    }
    for (char c : raw) {
        if (static_cast<unsigned char>(c) < 0x80)
            out.push_back(c);
        else
            appendUtf8(out, static_cast<unsigned char>(c));
    }
}

// Text with its entities and character references replaced. An unknown entity stays as written:
// guides are not validated against a DTD, and a stray "&" is more often a typo than an attack.
void appendText(std::string& out, Bytes text, bool latin1)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const void* amp = std::memchr(text.data() + i, '&', size_t(text.size() - i));
        const qsizetype at = amp ? static_cast<const char*>(amp) - text.data() : text.size();
        appendRaw(out, text.sliced(i, at - i), latin1);
        if (at >= text.size())
            return;
        // The semicolon must lie within twelve bytes counted from the "&", which is enough for
        // "&#x10FFFF;" and stops a stray "&" from pairing with a semicolon far along the text.
        const void* semi = std::memchr(text.data() + at, ';', size_t(std::min<qsizetype>(text.size() - at, 12)));
        if (!semi) {
            out.push_back('&');
            i = at + 1;
            continue;
        }
        const qsizetype end = static_cast<const char*>(semi) - text.data();
        const Bytes name = text.sliced(at + 1, end - at - 1);
        bool known = true;
        if (name == "amp")
            out.push_back('&');
        else if (name == "lt")
            out.push_back('<');
        else if (name == "gt")
            out.push_back('>');
        else if (name == "quot")
            out.push_back('"');
        else if (name == "apos")
            out.push_back('\'');
        else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const Bytes digits = name.sliced(hex ? 2 : 1);
            char32_t code = 0;
            // "&#;" and "&#x;" have no digits and stay as written.
            known = !digits.isEmpty();
            for (char c : digits) {
                int value = -1;
                if (c >= '0' && c <= '9')
                    value = c - '0';
                else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                    value = (c | 0x20) - 'a' + 10;
                // The range is checked before the multiplication, so the value can't wrap round:
                // at most 0x10FFFF * 16 + 15 is reached, which fits in 32 bits. A result past the
                // range still goes to appendUtf8, which replaces it.
                if (value < 0 || code > 0x10FFFF) {
                    known = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + char32_t(value);
            }
            if (known)
                appendUtf8(out, code);
        } else {
            known = false;
        }
        if (known) {
            i = end + 1;
        } else {
            // Only the "&" is written and reading goes on right behind it, so a real reference
            // further on is still found: "&x&lt;" becomes "&x<".
            out.push_back('&');
            i = at + 1;
        }
    }
}

// Calls `take(name, raw value)` for each attribute; false when they are not well-formed.
template <typename Take>
bool forEachAttribute(Bytes text, Take take)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && isSpace(text[i]))
            ++i;
        // A "/" is accepted only as the very last byte, where it belongs to a self-closing tag.
        if (i >= n || (text[i] == '/' && i == n - 1))
            return true;
        const qsizetype nameFrom = i;
        while (i < n && isNameChar(text[i]))
            ++i;
        if (i == nameFrom)
            return false;
        const Bytes name = text.sliced(nameFrom, i - nameFrom);
        while (i < n && isSpace(text[i]))
            ++i;
        if (i >= n || text[i] != '=')
            return false;
        ++i;
        while (i < n && isSpace(text[i]))
            ++i;
        if (i >= n || (text[i] != '"' && text[i] != '\''))
            return false;
        const char quote = text[i++];
        const qsizetype valueFrom = i;
        while (i < n && text[i] != quote)
            ++i;
        if (i >= n)
            return false;
        // The value is still raw, with its entities in place. Attributes before a malformed one
        // have already been handed over by the time false is returned, so callers must check the
        // result before using them.
        take(name, text.sliced(valueFrom, i - valueFrom));
        ++i;
    }
}

// The UTF-8 text without the white space XML allows around it.
QString trimmedText(const std::string& text)
{
    size_t from = 0;
    size_t to = text.size();
    // Bytes of a multi-byte UTF-8 character are all above ASCII, so trimming never cuts into one.
    while (from < to && isSpace(text[from]))
        ++from;
    while (to > from && isSpace(text[to - 1]))
        --to;
    return QString::fromUtf8(text.data() + from, qsizetype(to - from));
}

// A text that may come in several languages: the first given and the one in the wanted language.
struct Choice
{
    std::optional<QString> first;
    std::optional<QString> wanted;

    void offer(QString text, bool inWanted)
    {
        if (text.isEmpty())
            return;
        // With "Nachrichten" in German and then "News" in English, a reader set to English gets
        // "News", and one set to French falls back to "Nachrichten". Within one language the first
        // non-empty text wins.
        if (inWanted && !wanted)
            wanted = text;
        if (!first)
            first = std::move(text);
    }
    std::optional<QString> best() const { return wanted ? wanted : first; }
};

// "2 . 9 . 0/1" (zero-based season, episode, part) → "S3E10"; nothing when neither number is there.
std::optional<QString> fromXmltvNs(const QString& text)
{
    const QStringList parts = text.split(u'.');
    auto number = [&parts](int at) -> std::optional<int> {
        if (at >= parts.size())
            return std::nullopt;
        // A part may carry a total after a slash, which is cut off: "1/20 . 4 ." gives "S2E5". An
        // empty part gives no number, so " . 9 . " becomes "E10".
        const QString value = parts[at].section(u'/', 0, 0).trimmed();
        bool ok = false;
        const int n = value.toInt(&ok);
        // Counted from zero; a number past any real season or episode is not read (its + 1 would overflow).
        return ok && n >= 0 && n < 1'000'000 ? std::optional<int>(n + 1) : std::nullopt;
    };
    const std::optional<int> season = number(0);
    const std::optional<int> episode = number(1);
    if (!season && !episode)
        return std::nullopt;
    QString out;
    if (season)
        out += u"S%1"_s.arg(*season);
    if (episode)
        out += u"E%1"_s.arg(*episode);
    return out;
}

} // namespace

// Only the main part of the language is kept, in lower case: "en-GB" and "en_US" both become "en".
// inWanted relies on this form.
XmltvReader::XmltvReader(Handler handler, QString language)
    : m_handler(std::move(handler)), m_language(language.section(u'-', 0, 0).section(u'_', 0, 0).toLower().toUtf8())
{
}

bool XmltvReader::fail(const QString& why)
{
    // The first reason is kept, as anything that fails after it is only a consequence. Emptying
    // the buffer leaves every view into it dangling, so callers must return at once without
    // touching their names or slices again.
    if (m_error.isEmpty())
        m_error = why;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_pos = 0;
    return false;
}

bool XmltvReader::feed(QByteArrayView bytes)
{
    if (failed())
        return false;
    m_buffer.append(bytes.data(), size_t(bytes.size()));
    if (!m_started) {
        // The byte order mark may arrive split over the first pieces: wait until it is whole or
        // plainly absent.
        constexpr Bytes bom = "\xEF\xBB\xBF";
        const Bytes head(m_buffer.data(), std::min<qsizetype>(qsizetype(m_buffer.size()), bom.size()));
        if (head == bom.first(head.size())) {
            // Everything so far matches the mark but it isn't whole, so nothing is parsed yet and
            // the bytes wait in the buffer. An empty first piece ends up here too.
            if (head.size() < bom.size())
                return true;
            m_buffer.erase(0, size_t(bom.size()));
        }
        m_started = true;
    }
    process(false);
    return !failed();
}

bool XmltvReader::finish()
{
    if (failed())
        return false;
    // Bytes held back for want of more are now judged as they stand.
    process(true);
    if (failed())
        return false;
    if (!m_rootSeen)
        return fail(m_buffer.empty() && m_pos == 0 ? u"The guide is empty."_s : u"This is not an XMLTV guide."_s);
    // Catches a guide cut off between two elements, where nothing is left half read in the buffer
    // but the root is still open.
    if (!m_rootClosed)
        return fail(u"The guide ends before its last element is closed."_s);
    return true;
}

void XmltvReader::process(bool atEnd)
{
    // This view stays good through the loop because the buffer is neither extended nor shortened
    // before the end of the method, except by fail, after which the loop is left.
    const Bytes all(m_buffer.data(), qsizetype(m_buffer.size()));
    while (m_pos < all.size() && !failed()) {
        if (all[m_pos] != '<') {
            const void* lt = std::memchr(all.data() + m_pos, '<', size_t(all.size() - m_pos));
            const qsizetype end = lt ? static_cast<const char*>(lt) - all.data() : all.size();
            // Before the root only white space may appear, which turns away files that aren't XML
            // at their first text. Text between elements after that carries nothing the handler
            // gets and is skipped.
            if (!m_rootSeen && !allSpace(all.sliced(m_pos, end - m_pos))) {
                fail(u"This is not an XMLTV guide."_s);
                return;
            }
            m_pos = end;
            continue;
        }
        // A step that is done has moved m_pos past its markup. One that needs more leaves m_pos on
        // the "<", so the next call begins again at the same element.
        const Step step = atMarkup(m_pos, atEnd);
        if (step == Step::failed)
            return;
        if (step == Step::needMore) {
            if (atEnd) {
                fail(u"The guide ends inside an element."_s);
                return;
            }
            // The size is looked at only while an element is unfinished, so text and elements
            // already read don't count towards it.
            if (all.size() - m_pos > largestElement) {
                fail(u"An element of the guide is too large."_s);
                return;
            }
            break;
        }
    }
    if (failed())
        return;
    // Keep only the unfinished element; moving it down once it is at least half the buffer keeps
    // the copying linear in the guide's size.
    if (m_pos > 0 && (m_pos >= qsizetype(m_buffer.size()) || m_pos * 2 >= qsizetype(m_buffer.size()))) {
        m_buffer.erase(0, size_t(m_pos));
        // The remembered positions count from the start of the buffer and must move down with the
        // bytes. If 700 of 1000 bytes go and the search had reached 990, it goes on from 290. A
        // scan that belongs to an element already passed is reset.
        m_searchFrom = std::max<qsizetype>(0, m_searchFrom - m_pos);
        m_scan = m_scan.at == m_pos ? MarkupScan{0, m_scan.next - m_pos, m_scan.quote, m_scan.brackets}
                                    : MarkupScan{};
        m_pos = 0;
    }
}

XmltvReader::Step XmltvReader::atMarkup(qsizetype at, bool atEnd)
{
    const Bytes all(m_buffer.data(), qsizetype(m_buffer.size()));
    const Bytes rest = all.sliced(at);
    // The character behind "<" decides the kind of markup, so nothing can be said without it.
    if (rest.size() < 2)
        return Step::needMore;
    const char kind = rest[1];
    // The scan belongs to one position. On a return to the same "<" it is kept, so a long tag or
    // comment is searched once and not from its start with each new piece.
    if (m_scan.at != at) {
        m_scan = MarkupScan{at};
        m_scan.next = at + (kind == '?' ? 2 : 1);
    }
    if (kind == '?') {
        const qsizetype end = findEnd(all, "?>", m_scan.next);
        if (end < 0)
            return Step::needMore;
        // The encoding has to be known before the first text is decoded, and the declaration can
        // only stand ahead of the root. The slice begins behind "<?xml".
        if (!m_rootSeen && startsWith(rest, "<?xml"))
            readDeclaration(all.sliced(at + 5, end - at - 5));
        m_pos = end + 2;
        return Step::done;
    }
    if (kind == '!') {
        // Nine bytes are needed to recognise "<![CDATA[". With fewer, a piece that ends early
        // could be taken for a declaration. At the end of the guide no more will come, so what is
        // there has to do.
        if (rest.size() < 9 && !atEnd)
            return Step::needMore;
        qsizetype end = -1;
        if (startsWith(rest, "<!--")) {
            // Begins behind the opening dashes, so that "<!-->" doesn't use them a second time as
            // its own end.
            m_scan.next = std::max(m_scan.next, at + 4);
            end = findEnd(all, "-->", m_scan.next);
            if (end >= 0)
                end += 3;
        } else if (startsWith(rest, "<![CDATA[")) {
            // CDATA is text, and text other than white space isn't allowed ahead of the root.
            if (!m_rootSeen)
                return fail(u"This is not an XMLTV guide."_s), Step::failed;
            m_scan.next = std::max(m_scan.next, at + 9);
            end = findEnd(all, "]]>", m_scan.next);
            if (end >= 0)
                end += 3;
        } else {
            if (m_rootSeen)
                return fail(u"The guide has a declaration inside its content."_s), Step::failed;
            m_scan.next = std::max(m_scan.next, at + 2);
            end = declarationEnd(all, m_scan.next, m_scan.quote, m_scan.brackets);
            if (end >= 0)
                end += 1;
        }
        if (end < 0)
            return Step::needMore;
        m_pos = end;
        return Step::done;
    }
    const qsizetype end = tagEnd(all, m_scan.next, m_scan.quote);
    if (end == -2)
        return fail(u"The guide has a malformed tag."_s), Step::failed;
    if (end < 0)
        return Step::needMore;
    if (kind == '/') {
        const Bytes name = nameAt(all.sliced(at + 2, end - at - 2));
        if (name.isEmpty() || !allSpace(all.sliced(at + 2 + name.size(), end - at - 2 - name.size())))
            return fail(u"The guide has a malformed end tag."_s), Step::failed;
        // The stack holds the root and the open elements other than channel and programme, which
        // startTag takes whole and never puts on it.
        if (m_open.empty() || Bytes(m_open.back().data(), qsizetype(m_open.back().size())) != name)
            return fail(u"The guide closes an element it did not open."_s), Step::failed;
        m_open.pop_back();
        // An empty stack after an end tag means that the root itself was closed; finish asks for
        // this.
        if (m_open.empty())
            m_rootClosed = true;
        m_pos = end + 1;
        return Step::done;
    }
    return startTag(at, end);
}

XmltvReader::Step XmltvReader::startTag(qsizetype at, qsizetype end)
{
    const Bytes all(m_buffer.data(), qsizetype(m_buffer.size()));
    if (!isNameStart(all[at + 1]))
        return fail(u"The guide has a malformed tag."_s), Step::failed;
    const Bytes name = nameAt(all.sliced(at + 1, end - at - 1));
    const bool selfClosing = all[end - 1] == '/';
    const Bytes attributes = all.sliced(at + 1 + name.size(), end - at - 1 - name.size());
    // Behind the name comes white space, the "/" of a self-closing tag or nothing. Anything else,
    // such as a quote directly after the name, is malformed.
    if (!attributes.isEmpty() && !isSpace(attributes[0]) && attributes != "/")
        return fail(u"The guide has a malformed tag."_s), Step::failed;

    // With nothing open, this tag can only be the root, which must be "tv" and may come only once.
    if (m_open.empty()) {
        if (m_rootClosed)
            return fail(u"The guide has a second root element."_s), Step::failed;
        if (name != "tv")
            return fail(u"This is not an XMLTV guide."_s), Step::failed;
        m_rootSeen = true;
        if (selfClosing)
            m_rootClosed = true;
        else
            m_open.emplace_back("tv");
        m_pos = end + 1;
        return Step::done;
    }

    // These two are read as a whole, wherever below the root they stand, so element can work on
    // one unbroken slice. The names are compared in full, so "programmes" is an ordinary element.
    if (name == "programme" || name == "channel") {
        Bytes content;
        qsizetype next = end + 1;
        if (!selfClosing) {
            // The end tag is looked for as bytes; a CDATA section or comment that happens to hold
            // it makes the content incomplete, and the search goes on past it.
            const QByteArray close = "</" + name.toByteArray();
            qsizetype from = std::max(end + 1, m_searchFrom);
            while (true) {
                const qsizetype hit = find(all, close, from);
                if (hit < 0) {
                    // Nothing up to here holds the end tag, apart from a part of it that may be
                    // split at the end of the buffer. Stepping back by its length finds that part
                    // again without searching the whole content anew.
                    m_searchFrom = std::max(end + 1, all.size() - close.size());
                    return Step::needMore;
                }
                const qsizetype after = hit + close.size();
                // The end tag's name is there but not the character behind it, so it might yet
                // turn out to be a longer name. The hit is remembered and looked at again with
                // more bytes.
                if (after >= all.size()) {
                    m_searchFrom = hit;
                    return Step::needMore;
                }
                // The name goes on, as in "</channels>" when "</channel" was looked for, so this
                // is another element's end tag.
                if (all[after] != '>' && !isSpace(all[after])) {
                    from = after;
                    continue;
                }
                const void* gt = std::memchr(all.data() + after, '>', size_t(all.size() - after));
                if (!gt) {
                    m_searchFrom = hit;
                    return Step::needMore;
                }
                const qsizetype closeEnd = static_cast<const char*>(gt) - all.data();
                if (!allSpace(all.sliced(after, closeEnd - after)))
                    return fail(u"The guide has a malformed end tag."_s), Step::failed;
                // The content runs from behind the start tag to this end tag. It may be parsed
                // several times if end tags turn up inside comments or CDATA, which does no harm
                // because element calls the handler only once its content has proved whole.
                const Content read = element(name, attributes, all.sliced(end + 1, hit - end - 1));
                if (read == Content::malformed)
                    return Step::failed;
                if (read == Content::incomplete) {
                    from = after;
                    continue;
                }
                next = closeEnd + 1;
                break;
            }
        } else if (element(name, attributes, content) == Content::malformed) {
            return Step::failed;
        }
        // The next element must not inherit this one's search position, or it could miss its own
        // end tag.
        m_searchFrom = 0;
        m_pos = next;
        return Step::done;
    }

    // The values aren't needed; the pass only checks that the attributes are well-formed. The
    // children of such an element are then read by the main loop like any others.
    if (!forEachAttribute(attributes, [](Bytes, Bytes) {}))
        return fail(u"The guide has a malformed attribute."_s), Step::failed;
    if (!selfClosing)
        m_open.emplace_back(name.data(), size_t(name.size()));
    m_pos = end + 1;
    return Step::done;
}

void XmltvReader::readDeclaration(QByteArrayView declaration)
{
    forEachAttribute(declaration, [this](Bytes name, Bytes value) {
        if (name != "encoding")
            return;
        // Lower case makes "ISO-8859-1" match as well. With any encoding not listed, the bytes are
        // passed on as UTF-8.
        const QByteArray encoding = value.toByteArray().toLower();
        m_latin1 = encoding == "iso-8859-1" || encoding == "latin1" || encoding == "latin-1"
                   || encoding == "iso8859-1" || encoding == "windows-1252" || encoding == "cp1252"
                   || encoding == "iso-8859-15";
    });
}

XmltvReader::Content XmltvReader::element(QByteArrayView name, QByteArrayView attributes, QByteArrayView content)
{
    const bool programme = name == "programme";
    auto decode = [this](Bytes raw) {
        // The scratch string is shared by all calls to save allocations, so it has to be emptied
        // before each one.
        m_scratch.clear();
        appendText(m_scratch, raw, m_latin1);
        return trimmedText(m_scratch);
    };
    auto inWanted = [this](Bytes lang) {
        // An empty wish matches nothing, so Choice falls back to the first text. A wish for "en"
        // accepts "en", "EN" and "en-GB", but not "eng", because only a "-" or "_" may follow the
        // matched part. Setting bit 0x20 lowers ASCII letters.
        if (m_language.isEmpty() || lang.size() < m_language.size())
            return false;
        for (qsizetype i = 0; i < m_language.size(); ++i) {
            if ((lang[i] | 0x20) != m_language[i])
                return false;
        }
        return lang.size() == m_language.size() || lang[m_language.size()] == '-' || lang[m_language.size()] == '_';
    };

    XmltvChannel channel;
    XmltvProgramme entry;
    Bytes start, stop, channelRef;
    // The values are views into the buffer and stay raw; they are decoded only at the end, when
    // the record is known to be whole.
    bool attributesOk = forEachAttribute(attributes, [&](Bytes key, Bytes value) {
        if (programme) {
            if (key == "start")
                start = value;
            else if (key == "stop")
                stop = value;
            else if (key == "channel")
                channelRef = value;
        } else if (key == "id") {
            channelRef = value;
        }
    });
    if (!attributesOk)
        return fail(u"The guide has a malformed attribute."_s), Content::malformed;

    enum class Field { none, title, subTitle, description, category, episode, displayName };
    Choice title, subTitle, description;
    QStringList categories, wantedCategories;
    std::optional<QString> onScreen, xmltvNs, otherEpisode;
    Field field = Field::none;
    bool fieldInWanted = false;
    Bytes fieldSystem;
    std::string text;
    int depth = 0;
    Bytes open[32];

    qsizetype i = 0;
    const qsizetype n = content.size();
    while (i < n) {
        const void* lt = std::memchr(content.data() + i, '<', size_t(n - i));
        const qsizetype at = lt ? static_cast<const char*>(lt) - content.data() : n;
        // Only text directly inside a field counts. In "<title>a<b>c</b>d</title>" the "c" lies at
        // depth 2 and is left out, which gives "ad".
        if (field != Field::none && depth == 1)
            appendText(text, content.sliced(i, at - i), m_latin1);
        if (at >= n)
            break;
        const Bytes rest = content.sliced(at);
        if (startsWith(rest, "<!--")) {
            const qsizetype end = find(content, "-->", at + 4);
            // No end of the comment in this slice means that the end tag startTag found lies
            // inside it. Incomplete sends startTag on to the next one.
            if (end < 0)
                return Content::incomplete;
            i = end + 3;
            continue;
        }
        if (startsWith(rest, "<![CDATA[")) {
            const qsizetype end = find(content, "]]>", at + 9);
            if (end < 0)
                return Content::incomplete;
            // CDATA is added as it stands, without replacing entities, so "&amp;" in it stays five
            // characters. It joins the text around it in the same field.
            if (field != Field::none && depth == 1)
                appendRaw(text, content.sliced(at + 9, end - at - 9), m_latin1);
            i = end + 3;
            continue;
        }
        if (startsWith(rest, "<?")) {
            const qsizetype end = find(content, "?>", at + 2);
            if (end < 0)
                return Content::incomplete;
            i = end + 2;
            continue;
        }
        qsizetype next = at + 1;
        char quote = 0;
        const qsizetype end = tagEnd(content, next, quote);
        // An unfinished tag is malformed and not incomplete here, because the slice ends at an end
        // tag and no valid tag can reach across that.
        if (end < 0 || rest.size() < 2)
            return fail(u"The guide has a malformed tag."_s), Content::malformed;
        if (rest[1] == '/') {
            const Bytes closing = nameAt(content.sliced(at + 2, end - at - 2));
            if (depth == 0 || closing != open[std::min(depth, 32) - 1] || closing.isEmpty()
                || !allSpace(content.sliced(at + 2 + closing.size(), end - at - 2 - closing.size())))
                return fail(u"The guide closes an element it did not open."_s), Content::malformed;
            // A field is handed over when the element that began it closes, not when one nested in
            // it does.
            if (depth == 1 && field != Field::none) {
                QString value = trimmedText(text);
                switch (field) {
                case Field::title: title.offer(std::move(value), fieldInWanted); break;
                case Field::subTitle: subTitle.offer(std::move(value), fieldInWanted); break;
                case Field::description: description.offer(std::move(value), fieldInWanted); break;
                case Field::category:
                    if (!value.isEmpty()) {
                        // Kept in both lists, so that all categories are still at hand if none is
                        // in the wanted language.
                        if (fieldInWanted)
                            wantedCategories.append(value);
                        categories.append(std::move(value));
                    }
                    break;
                case Field::episode:
                    if (value.isEmpty())
                        break;
                    // The first non-empty number of each system is kept. An "xmltv_ns" value
                    // without a usable season or episode leaves its place free for a later one.
                    if (fieldSystem == "onscreen") {
                        if (!onScreen)
                            onScreen = std::move(value);
                    } else if (fieldSystem == "xmltv_ns") {
                        if (!xmltvNs)
                            xmltvNs = fromXmltvNs(value);
                    } else if (!otherEpisode) {
                        otherEpisode = std::move(value);
                    }
                    break;
                case Field::displayName:
                    if (!value.isEmpty())
                        channel.displayNames.append(std::move(value));
                    break;
                case Field::none: break;
                }
                field = Field::none;
                text.clear();
            }
            --depth;
            i = end + 1;
            continue;
        }
        if (rest[1] == '!' || !isNameStart(rest[1]))
            return fail(u"The guide has a malformed tag."_s), Content::malformed;
        const Bytes child = nameAt(content.sliced(at + 1, end - at - 1));
        const bool childClosed = content[end - 1] == '/';
        const Bytes childAttributes = content.sliced(at + 1 + child.size(), end - at - 1 - child.size());
        Bytes lang, system, src;
        if (!forEachAttribute(childAttributes, [&](Bytes key, Bytes value) {
                if (key == "lang")
                    lang = value;
                else if (key == "system")
                    system = value;
                else if (key == "src")
                    src = value;
            }))
            return fail(u"The guide has a malformed attribute."_s), Content::malformed;
        // Only direct children are looked at, so an icon inside a rating, for example, doesn't
        // become the programme's own.
        if (depth == 0) {
            if (child == "icon") {
                if (!src.isEmpty()) {
                    QString icon = decode(src);
                    // The first icon whose address isn't empty is kept, and later ones don't
                    // replace it.
                    if (!icon.isEmpty()) {
                        if (programme && !entry.icon)
                            entry.icon = std::move(icon);
                        else if (!programme && !channel.icon)
                            channel.icon = std::move(icon);
                    }
                }
            } else if (!childClosed) {
                if (programme) {
                    field = child == "title"         ? Field::title
                            : child == "sub-title"   ? Field::subTitle
                            : child == "desc"        ? Field::description
                            : child == "category"    ? Field::category
                            : child == "episode-num" ? Field::episode
                                                     : Field::none;
                } else {
                    field = child == "display-name" ? Field::displayName : Field::none;
                }
                // Language and system stand on the start tag but are needed at the end tag, so
                // they are kept until then. fieldSystem is a view into the content, which doesn't
                // change while this method runs.
                fieldInWanted = field != Field::none && inWanted(lang);
                fieldSystem = system;
                text.clear();
            }
        }
        if (!childClosed) {
            if (depth < 32)
                open[depth] = child;
            else if (depth > 256)
                return fail(u"The guide nests elements too deeply."_s), Content::malformed;
            ++depth;
        }
        i = end + 1;
    }
    if (depth != 0)
        return fail(u"The guide leaves an element open."_s), Content::malformed;

    if (!programme) {
        channel.id = decode(channelRef);
        // A channel without an id can't be referred to by a programme, so it is passed over
        // without failing the guide.
        if (channel.id.isEmpty())
            return Content::ok;
        ++m_channels;
        if (m_handler.channel)
            m_handler.channel(std::move(channel));
        return Content::ok;
    }
    const std::optional<qint64> startMs = XmltvTime::parse(start);
    // Guides list a channel's programmes together: the same id is decoded once for a run of them.
    if (Bytes(m_lastChannelRaw.data(), qsizetype(m_lastChannelRaw.size())) != channelRef || m_lastChannel.isEmpty()) {
        m_lastChannelRaw.assign(channelRef.data(), size_t(channelRef.size()));
        m_lastChannel = decode(channelRef);
    }
    entry.channel = m_lastChannel;
    // One unusable programme doesn't spoil the guide: without a readable start or a channel it is
    // counted as skipped and reading goes on.
    if (!startMs || entry.channel.isEmpty()) {
        ++m_skipped;
        return Content::ok;
    }
    entry.startMs = *startMs;
    // A missing stop is not an error; the field stays empty and whoever takes the record has to
    // settle the end.
    entry.stopMs = stop.isEmpty() ? std::nullopt : XmltvTime::parse(stop);
    entry.title = title.best().value_or(QString());
    entry.subTitle = subTitle.best();
    entry.description = description.best();
    // One category in the wanted language is enough to leave out all the others. Duplicates go
    // afterwards, which keeps the first of each.
    entry.categories = wantedCategories.isEmpty() ? categories : wantedCategories;
    entry.categories.removeDuplicates();
    // The number meant for display comes first, then the one worked out from "xmltv_ns", then
    // whatever another system gave.
    entry.episode = onScreen ? onScreen : xmltvNs ? xmltvNs : otherEpisode;
    // Counted whether or not a handler takes it, so the reader can also run just to check and
    // count a guide.
    ++m_programmes;
    if (m_handler.programme)
        m_handler.programme(std::move(entry));
    return Content::ok;
}
