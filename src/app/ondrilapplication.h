#pragma once

#include <QGuiApplication>

// The application object. Every event passes through notify(), so an exception thrown from a slot,
// a timer or an input handler is caught here, logged under "zone", and the event loop goes on.
class OndrilApplication : public QGuiApplication
{
    Q_OBJECT

public:
    OndrilApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
