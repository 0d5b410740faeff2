#pragma once

#include "state/session.h"
#include "ui/dialogrequest.h"

#include <QCoroTask>
#include <QPointer>

// The one PIN check before a guarded step (opening Settings, the parental screen, changing or
// removing the PIN): yes at once without a PIN or once the session is unlocked; otherwise the
// screen's PinDialog asks, and only a confirmed PIN unlocks the session and says yes. A missing
// dialog says no.
QCoro::Task<bool> askParentalPin(QPointer<Session> session, QPointer<DialogRequest> pinDialog);
