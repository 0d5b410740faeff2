/*
 * Builds the tool's answers as JSON and sends them to standard output. print(), error() and
 * usage() end in write() and flush(), so output follows one path, and the two failure functions
 * return the exit code.
 */
#include "output.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace Output {

void print(const boost::json::value& value)
{
    write(boost::json::serialize(value));
    write("\n");
    // Flushed after every value, so a reader on a pipe sees each line as it comes rather than when
    // the buffer fills.
    flush();
}

void write(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void flush()
{
    std::fflush(stdout);
}

boost::json::value text(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(utf8.constData(), std::size_t(utf8.size()));
}

boost::json::value text(const std::optional<QString>& value)
{
    // A missing value becomes null, which keeps it apart from an empty string.
    return value ? text(*value) : boost::json::value(nullptr);
}

int error(const Failure& failure)
{
    boost::json::object details;
    details["kind"] = text(failureKindName(failure.kind()));
    details["message"] = text(failure.message());
    details["key"] = text(failure.messageKey());
    print(boost::json::object{{"error", std::move(details)}});
    return 1;
}

int usage(const QString& problem)
{
    // The help goes to standard error, leaving the error object from error() alone on standard
    // output.
    std::fprintf(stderr,
                 "usage: ondril-cli parse-m3u FILE\n"
                 "       ondril-cli parse-listing --kind live|movie|series [--summary] FILE\n"
                 "       ondril-cli parse-xmltv FILE\n"
                 "       ondril-cli server-url TEXT\n"
                 "       ondril-cli title-tags TITLE...\n"
                 "       ondril-cli connect (--xtream URL --username USER | --m3u URL) --store DIR\n"
                 "                          [--load live,movie,series] [--force-refresh]\n"
                 "         (the password is read from standard input)\n");
    return error(Failure(FailureKind::unknown, problem));
}

} // namespace Output
