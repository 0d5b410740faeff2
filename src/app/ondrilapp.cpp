/*
 * Builds the session and its texts, then derives the language, layout direction and darkness from
 * the settings again whenever the session reports a change. attach() stores the root as a property
 * on the engine, and create() reads it back when QML asks for the singleton, so attach() must come
 * first.
 */
#include "app/ondrilapp.h"

#include "core/zone.h"
#include "l10n/apptext.h"
#include "ui/uitexts.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace {

constexpr const char* appProperty = "_ondrilApp";

// Qt 6.4 has no colour-scheme hint; a dark system palette is the best sign of a dark desktop.
bool systemPrefersDark()
{
    // Lightness runs from 0 to 255: 127 counts as dark, 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

// The texts are built from the session's settings, so m_session must stay declared ahead of
// m_texts.
OndrilApp::OndrilApp(SessionOptions options, QLocale system)
    : m_system(std::move(system)),
      m_session(std::make_unique<Session>(std::move(options))),
      m_texts(std::make_unique<AppText>(languageFor(m_session->settings(), m_system)))
{
    // QML must not delete either object: the root belongs to whoever constructed it, the session
    // to m_session.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_session.get(), QQmlEngine::CppOwnership);
    connect(m_session.get(), &Session::changed, this, [this] {
        // Settings are applied before sessionChanged goes out, so a listener that reads
        // connectingName gets its text in the new language.
        followSettings();
        Q_EMIT sessionChanged();
    });
    followSettings();
    runDetached(m_session->start());
}

OndrilApp::~OndrilApp()
{
    m_session->dispose();
}

void OndrilApp::attach(QQmlEngine& engine)
{
    engine.setProperty(appProperty, QVariant::fromValue<QObject*>(this));
    UiTexts::provide(engine, *m_texts);
}

OndrilApp* OndrilApp::create(QQmlEngine* engine, QJSEngine*)
{
    return qobject_cast<OndrilApp*>(engine->property(appProperty).value<QObject*>());
}

QString OndrilApp::connectingName() const
{
    return m_session->profile() ? m_session->profile()->name : m_texts->text(QStringLiteral("failure.yourPlaylist"));
}

QString OndrilApp::profileName() const
{
    return m_session->profile() ? m_session->profile()->name : QString();
}

QCoro::QmlTask OndrilApp::reconnect()
{
    return qmlTask(m_session->reconnect());
}

AppLocale OndrilApp::languageFor(const AppSettings& settings, const QLocale& system)
{
    // A saved code that byCode() does not know falls through to the system language.
    if (settings.localeCode)
        if (std::optional<AppLocale> chosen = AppLocale::byCode(*settings.localeCode))
            return *chosen;
    return AppLocale::forSystem(system);
}

bool OndrilApp::isDarkFor(AppThemeMode mode, bool systemDark)
{
    switch (mode) {
    case AppThemeMode::dark:
        return true;
    case AppThemeMode::light:
        return false;
    case AppThemeMode::system:
        break;
    }
    return systemDark;
}

void OndrilApp::followSettings()
{
    const AppSettings& settings = m_session->settings();
    const AppLocale language = languageFor(settings, m_system);
    if (!(language == m_texts->locale()))
        m_texts->setLocale(language);
    QGuiApplication::setLayoutDirection(language.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const bool dark = isDarkFor(settings.themeMode, systemPrefersDark());
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT frameChanged();
    }
}
