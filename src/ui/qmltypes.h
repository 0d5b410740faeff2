#pragma once

#include "state/session.h"

#include <QtQml/qqml.h>

// The session as a QML type, so screens can take it as a property and read Session.Phase.
struct SessionForeign
{
    Q_GADGET
    QML_FOREIGN(Session)
    QML_NAMED_ELEMENT(Session)
    QML_UNCREATABLE("The application root owns the one session")
};
