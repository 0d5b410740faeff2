#pragma once

class QQmlEngine;

// Last-resort handlers: Qt's messages and QML errors go to the log under "qt"; an exception that
// would terminate the program is logged under "platform" first.
void installErrorHandlers();

// QML warnings and errors of this engine go to the log under "qt" instead of standard error.
void routeQmlWarningsToLog(QQmlEngine& engine);
