#include "askparentalpin.h"

QCoro::Task<bool> askParentalPin(QPointer<Session> session, QPointer<DialogRequest> pinDialog)
{
    if (!session)
        co_return false;
    if (!session->settings().parental.pin || session->isParentalUnlocked())
        co_return true;
    if (!pinDialog)
        co_return false;
    auto asking = pinDialog->run();
    const QVariant answer = co_await std::move(asking);
    // The dialog only confirms a PIN that matched; anything else is a cancel.
    if (!session || answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return false;
    session->unlockParental();
    co_return true;
}
