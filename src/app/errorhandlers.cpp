#include "app/errorhandlers.h"

#include "core/errortext.h"
#include "core/log.h"

#include <QQmlEngine>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void onTerminate()
{
    // Reached only when an exception escapes where nothing can catch it (a noexcept frame or a
    // foreign thread). The program cannot go on, but the reason is kept in the log and console.
    log().error(u"platform"_s, describeException(std::current_exception()), StackTrace::current(1));
    std::abort();
}

} // namespace

void installErrorHandlers()
{
    routeQtMessagesToLog();
    std::set_terminate(onTerminate);
}

void routeQmlWarningsToLog(QQmlEngine& engine)
{
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings) {
            if (warning.messageType() >= QtCriticalMsg || warning.description().contains(u"Error"_s))
                log().error(u"qt"_s, warning.toString(), StackTrace::current(1));
            else
                log().warn(u"qt"_s, warning.toString());
        }
    });
}
