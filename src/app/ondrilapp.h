#pragma once

#include "data/models/appsettings.h"
#include "l10n/applocale.h"
#include "state/session.h"
#include "ui/qmltask.h"

#include <QLocale>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppText;
class QJSEngine;
class QQmlEngine;

// The root of the program: owns the one Session (started at once, disposed with the root) and
// the language and look that follow its settings. QML reaches it as the singleton App of the
// engine it was made for. Event-loop thread only.
class OndrilApp : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(Session* session READ session CONSTANT)
    Q_PROPERTY(bool dark READ isDark NOTIFY frameChanged)
    Q_PROPERTY(QString connectingName READ connectingName NOTIFY sessionChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY sessionChanged)

public:
    // No default constructor on purpose: QML would make a second root of its own.
    OndrilApp(SessionOptions options, QLocale system);
    ~OndrilApp() override;

    // Makes this the engine's App and its texts the engine's Texts. Call before the engine builds
    // anything; the root must outlive the engine.
    void attach(QQmlEngine& engine);
    static OndrilApp* create(QQmlEngine* engine, QJSEngine*);

    Session* session() const { return m_session.get(); }
    AppText& texts() const { return *m_texts; }
    bool isDark() const { return m_dark; }
    // The playlist being connected, for "Connecting to {name}"; "your playlist" without one.
    QString connectingName() const;
    QString profileName() const;

    Q_INVOKABLE QCoro::QmlTask reconnect();

    // The interface language: the saved choice when it is one of ours, else the system's.
    static AppLocale languageFor(const AppSettings& settings, const QLocale& system);
    static bool isDarkFor(AppThemeMode mode, bool systemDark);

Q_SIGNALS:
    void frameChanged();
    void sessionChanged();

private:
    void followSettings();

    QLocale m_system;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<AppText> m_texts;
    bool m_dark = true;
};
