/*
 * Wraps Qt's event delivery in a catch-all: a handler's exception is logged and its event reported
 * as unhandled.
 */
#include "app/ondrilapplication.h"

#include "core/zone.h"

OndrilApplication::OndrilApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

bool OndrilApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        logZoneError(std::current_exception());
        return false;
    }
}
