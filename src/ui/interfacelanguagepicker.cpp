/*
 * Connects a language picker to the session's settings. Reads go straight to the session and the
 * AppLocale table, with no copy kept here; choose() writes through the session, and
 * Session::changed is passed on as changed() so that bindings read again.
 */
#include "ui/interfacelanguagepicker.h"

#include "core/zone.h"
#include "l10n/applocale.h"

using namespace Qt::StringLiterals;

InterfaceLanguagePicker::InterfaceLanguagePicker(QObject* parent) : QObject(parent) {}

void InterfaceLanguagePicker::setSession(Session* session)
{
    if (m_session == session)
        return;
    // Without this, a replaced session would go on triggering changed() here.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &Session::changed, this, &InterfaceLanguagePicker::changed);
    Q_EMIT changed();
}

QString InterfaceLanguagePicker::chosenCode() const
{
    if (!m_session || !m_session->settings().localeCode)
        return {};
    // A stored code that the table does not know reads as no choice.
    const std::optional<AppLocale> chosen = AppLocale::byCode(*m_session->settings().localeCode);
    return chosen ? chosen->code : QString();
}

QString InterfaceLanguagePicker::chosenName() const
{
    const QString code = chosenCode();
    // A non-empty code has already come out of the table, so the optional is dereferenced without
    // another check.
    return code.isEmpty() ? QString() : AppLocale::byCode(code)->nativeName;
}

QVariantList InterfaceLanguagePicker::languages() const
{
    QVariantList out;
    for (const AppLocale& locale : AppLocale::all())
        out.append(QVariantMap{{u"code"_s, locale.code},
                               {u"nativeName"_s, locale.nativeName},
                               {u"englishName"_s, locale.englishName}});
    return out;
}

void InterfaceLanguagePicker::choose(const QString& code)
{
    if (!m_session)
        return;
    AppSettings::Changes changes;
    if (code.isEmpty())
        changes.clearLocale = true;
    else
        changes.localeCode = code;
    // Not awaited, and no signal is emitted here: the picker updates when the session reports its
    // change.
    runDetached(m_session->updateSettings(m_session->settings().copyWith(changes)));
}
