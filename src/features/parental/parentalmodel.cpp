/*
 * Reads the parental settings straight from the session and changes them through coroutines that
 * go through store(), which hands the session a full settings object. Changing or removing an
 * existing PIN asks for it first. The session, the dialogs or the model itself can go away during
 * an await, so they are tested again afterwards before they are used.
 */
#include "parentalmodel.h"

#include "askparentalpin.h"
#include "data/repo/userdatarepository.h"

ParentalModel::ParentalModel(QObject* parent) : QObject(parent) {}

void ParentalModel::setSession(Session* session)
{
    if (m_session == session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &Session::changed, this, &ParentalModel::changed);
    Q_EMIT sessionChanged();
    // Another session brings its own PIN state, switches and count, so the bindings read them all
    // again.
    Q_EMIT changed();
}

bool ParentalModel::hasPin() const
{
    return m_session && m_session->settings().parental.pin.has_value();
}

bool ParentalModel::lockFlagged() const
{
    return m_session && m_session->settings().parental.lockFlagged;
}

bool ParentalModel::lockSettings() const
{
    return m_session && m_session->settings().parental.lockSettings;
}

int ParentalModel::lockedCount() const
{
    if (!m_session || m_session->phase() != Session::Phase::Ready)
        return 0;
    // A SessionStateError raised in spite of the phase test counts as 0, so it does not escape
    // from a property read.
    try {
        return m_session->userData().lockedCategoryCount();
    } catch (const SessionStateError&) {
        return 0;
    }
}

// Works on a copy of the current settings and swaps in the parental part, so the other settings go
// back unchanged.
QCoro::Task<void> ParentalModel::store(ParentalControls parental)
{
    if (!m_session)
        co_return;
    AppSettings settings = m_session->settings();
    settings.parental = std::move(parental);
    auto updating = m_session->updateSettings(std::move(settings));
    co_await std::move(updating);
}

QCoro::Task<void> ParentalModel::setPinAsync()
{
    // Turns null if the model is destroyed while a dialog is open, so it must be tested after an
    // await before any member is touched.
    QPointer self = this;
    if (!m_session)
        co_return;
    if (hasPin()) {
        auto asking = askParentalPin(m_session, m_pinDialog);
        const bool allowed = co_await std::move(asking);
        if (!self || !allowed)
            co_return;
    }
    if (!m_newPinDialog || !m_session)
        co_return;
    auto entering = m_newPinDialog->run();
    const QVariant answer = co_await std::move(entering);
    if (!self || !m_session || answer.typeId() != QMetaType::QString)
        co_return;
    const QString pin = answer.toString();
    // The dialog checks this too; a PIN that could never be typed again must not be stored.
    if (!ParentalPin::isWellFormed(pin))
        co_return;
    // A local pointer, because the model may be gone once the settings are stored; the unlock then
    // needs no member.
    QPointer<Session> session = m_session;
    auto storing = store(session->settings().parental.copyWith({.pin = ParentalPin::create(pin)}));
    co_await std::move(storing);
    if (session)
        session->unlockParental();
}

QCoro::Task<void> ParentalModel::removePinAsync()
{
    QPointer self = this;
    if (!hasPin())
        co_return;
    auto asking = askParentalPin(m_session, m_pinDialog);
    const bool allowed = co_await std::move(asking);
    if (!self || !allowed || !m_session)
        co_return;
    QPointer<Session> session = m_session;
    auto storing = store(ParentalControls{});
    co_await std::move(storing);
    // The phase can change while the settings are being stored, so it is tested right before the
    // viewer's data is reached.
    if (session && session->phase() == Session::Phase::Ready)
        session->userData().clearCategoryLocks();
}

QCoro::Task<void> ParentalModel::setLockFlaggedAsync(bool on)
{
    // hasPin() is also false without a session, so m_session needs no test of its own below.
    if (!hasPin())
        co_return;
    auto storing = store(m_session->settings().parental.copyWith({.lockFlagged = on}));
    co_await std::move(storing);
}

QCoro::Task<void> ParentalModel::setLockSettingsAsync(bool on)
{
    if (!hasPin())
        co_return;
    auto storing = store(m_session->settings().parental.copyWith({.lockSettings = on}));
    co_await std::move(storing);
}
