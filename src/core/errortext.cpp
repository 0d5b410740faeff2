/*
 * Turns a held exception into text by rethrowing it, so that the catch clauses can sort it by
 * type, with a fixed text for a null pointer or an unlisted type.
 */
#include "core/errortext.h"

#include "core/failure.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

QString describeException(std::exception_ptr error)
{
    if (!error)
        return u"(no error)"_s;
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& text) {
        return text;
    } catch (const char* text) {
        return QString::fromUtf8(text);
    } catch (...) {
        return u"unknown exception"_s;
    }
}
