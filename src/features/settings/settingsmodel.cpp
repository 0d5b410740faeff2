/*
 * Feeds the Settings screen from the session's settings, profile and account, and sends each
 * change back to the session. Reads of the settings give a default or an empty answer when there
 * is no session. A change takes a copy of the current settings, alters one value and goes through
 * store(), which hands it to the session; the screen is refreshed by Session::changed, which runs
 * notify(). Session and dialogs are held by QPointer and can vanish during a co_await, so code
 * that needs them or the model afterwards checks again.
 */
#include "settingsmodel.h"

#include "appversion.h"
#include "choice.h"
#include "data/models/clock.h"
#include "data/models/serverurl.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "features/parental/askparentalpin.h"
#include "subscriptiontexts.h"
#include "ui/navigator.h"

#include <QQmlComponent>

using namespace Qt::StringLiterals;
using SettingPicker::Setting;

SettingsModel::SettingsModel(QObject* parent) : QObject(parent) {}

void SettingsModel::setSession(Session* session)
{
    if (m_session == session)
        return;
    // Drops every connection from the old session to this model, otherwise its changes would still
    // raise notify() here.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    // The session also notifies when the viewer's locked categories change.
    if (m_session)
        connect(m_session, &Session::changed, this, &SettingsModel::notify);
    // Both signals come after m_session is set, since their handlers read it; sessionChanged
    // covers only the session property, and changed the values derived from it.
    Q_EMIT sessionChanged();
    notify();
}

void SettingsModel::setLocaleCode(const QString& code)
{
    // An unknown code becomes English, so setting one while English is in use ends at the
    // comparison below with no signal.
    const AppLocale locale = AppLocale::byCode(code).value_or(AppLocale::english());
    if (locale == m_locale)
        return;
    m_locale = locale;
    notify();
}

void SettingsModel::notify()
{
    // Raised before the signal, so a binding that reads revision beside shownValue() finds a new
    // number and runs again.
    ++m_revision;
    Q_EMIT changed();
}

QString SettingsModel::text(const QString& key, const TextValues& values) const
{
    return AppText::lookup(m_locale, key, values);
}

bool SettingsModel::isReady() const
{
    return m_session && m_session->phase() == Session::Phase::Ready;
}

bool SettingsModel::hasPlaylist() const
{
    return m_session && m_session->profile().has_value();
}

QString SettingsModel::playlistName() const
{
    return hasPlaylist() ? m_session->profile()->name : QString();
}

QString SettingsModel::playlistAddress() const
{
    return hasPlaylist() ? ServerUrl::describe(m_session->profile()->baseUrl) : QString();
}

bool SettingsModel::subtitlesOn() const
{
    // Any mode but off counts as on; without a session the answer is false, whereas
    // subtitleShadow() then gives the default of AppSettings.
    return m_session && m_session->settings().subtitleMode != SubtitleMode::off;
}

bool SettingsModel::subtitleShadow() const
{
    return m_session ? m_session->settings().subtitleShadow : AppSettings().subtitleShadow;
}

namespace {

AppSettings settingsOf(const QPointer<Session>& session)
{
    return session ? session->settings() : AppSettings();
}

} // namespace

Preferences::ThemeMode SettingsModel::themeMode() const
{
    return Preferences::forQml<Preferences::ThemeMode>(settingsOf(m_session).themeMode);
}

Preferences::SubtitleMode SettingsModel::subtitleMode() const
{
    return Preferences::forQml<Preferences::SubtitleMode>(settingsOf(m_session).subtitleMode);
}

Preferences::SubtitleSize SettingsModel::subtitleSize() const
{
    return Preferences::forQml<Preferences::SubtitleSize>(settingsOf(m_session).subtitleSize);
}

Preferences::SubtitleBackground SettingsModel::subtitleBackground() const
{
    return Preferences::forQml<Preferences::SubtitleBackground>(settingsOf(m_session).subtitleBackground);
}

Preferences::DecodeMode SettingsModel::decodeMode() const
{
    return Preferences::forQml<Preferences::DecodeMode>(settingsOf(m_session).decodeMode);
}

Preferences::RefreshPolicy SettingsModel::refreshPolicy() const
{
    return Preferences::forQml<Preferences::RefreshPolicy>(settingsOf(m_session).refreshPolicy);
}

bool SettingsModel::hasSubscription() const
{
    // The M3U client stands in an always-active account of its own; only a panel reports one.
    return m_session && m_session->account() && m_session->profile()
           && m_session->profile()->kind == PlaylistKind::xtream;
}

QString SettingsModel::statusText() const
{
    // hasSubscription() has to come first: it proves that the session and the account dereferenced
    // here exist. The same holds for the next two texts.
    return hasSubscription() ? SubscriptionTexts::status(*m_session->account(), m_locale) : QString();
}

QString SettingsModel::expiryText() const
{
    return hasSubscription() ? SubscriptionTexts::expiry(*m_session->account(), Clock::now(), m_locale) : QString();
}

QString SettingsModel::connectionsText() const
{
    return hasSubscription() ? SubscriptionTexts::connections(*m_session->account(), m_locale) : QString();
}

QString SettingsModel::parentalSubtitle() const
{
    if (!m_session || !m_session->settings().parental.pin)
        return text(u"parental.subtitle"_s);
    // With a PIN set but the session not ready, the count shown is 0, because userData() is asked
    // only in the Ready phase.
    const int count = isReady() ? m_session->userData().lockedCategoryCount() : 0;
    return text(u"parental.lockedCount"_s, {{u"count"_s, m_locale.locale().toString(count)}});
}

QString SettingsModel::versionText() const
{
    return appVersionText.toString();
}

QString SettingsModel::shownValue(Setting setting) const
{
    return SettingPicker::shownValue(setting, settingsOf(m_session), m_locale);
}

QCoro::Task<void> SettingsModel::store(AppSettings settings)
{
    if (!m_session || settings == m_session->settings())
        co_return;
    auto updating = m_session->updateSettings(std::move(settings));
    co_await std::move(updating);
}

QCoro::Task<void> SettingsModel::chooseAsync(Setting setting)
{
    // The dialog can stay open while the model or the session goes away; this pointer lets the
    // code after the await notice a lost model.
    QPointer self = this;
    if (!m_session || !m_pickerDialog)
        co_return;
    auto picking = m_pickerDialog->run(SettingPicker::inputs(setting, m_session->settings(), m_locale));
    const QVariant answer = co_await std::move(picking);
    const std::optional<Choice> choice = Choice::fromAnswer(answer);
    // A cancelled picker changes nothing; an empty choice is a choice ("Stream default").
    if (!self || !m_session || !choice)
        co_return;
    // The choice is applied to the settings as they are now, not as they were when the picker
    // opened, so a change made in between is kept.
    auto storing = store(SettingPicker::apply(setting, m_session->settings(), choice->value));
    co_await std::move(storing);
}

QCoro::Task<void> SettingsModel::setSubtitlesOnAsync(bool on)
{
    if (!m_session)
        co_return;
    // Turning on sets preferred whatever the mode was; if it is preferred already, the copy is
    // equal and store() does nothing.
    auto storing = store(m_session->settings().copyWith({.subtitleMode = on ? SubtitleMode::preferred : SubtitleMode::off}));
    co_await std::move(storing);
}

QCoro::Task<void> SettingsModel::setSubtitleShadowAsync(bool on)
{
    if (!m_session)
        co_return;
    auto storing = store(m_session->settings().copyWith({.subtitleShadow = on}));
    co_await std::move(storing);
}

QCoro::Task<void> SettingsModel::clearCacheAsync()
{
    QPointer self = this;
    if (!isReady() || !m_session->hasCatalog())
        co_return;
    auto clearing = m_session->catalog().clearCache();
    co_await std::move(clearing);
    // Emitting touches the model, which may be gone by the time the cache is cleared.
    if (self)
        Q_EMIT cacheCleared();
}

QCoro::Task<void> SettingsModel::openParentalAsync()
{
    QPointer self = this;
    if (!m_session)
        co_return;
    auto asking = askParentalPin(m_session, m_pinDialog);
    const bool allowed = co_await std::move(asking);
    if (!self || !allowed || !m_session)
        co_return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto showing = navigator->show(Navigator::Page::Parental, {{u"session"_s, QVariant::fromValue(m_session.data())}});
    co_await std::move(showing);
}

QCoro::Task<void> SettingsModel::signOutAsync()
{
    if (!m_session)
        co_return;
    QPointer<Session> session = m_session;
    auto signingOut = session->signOut();
    co_await std::move(signingOut);
}
