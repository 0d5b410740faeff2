#pragma once

#include "l10n/apptext.h"
#include "preferences.h"
#include "settingpicker.h"
#include "state/session.h"
#include "ui/dialogrequest.h"
#include "ui/qmltask.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The Settings tab: the active playlist, every preference with the label its tile shows, the
// subscription the provider reported, parental controls and storage. Keeps nothing of its own:
// each change goes to Session.updateSettings at once as a copy that differs in one value, and the
// screen redraws from the session. Texts are in the language given by `localeCode`.
class SettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // The interface language's code (Texts.code); the texts and dates follow it.
    Q_PROPERTY(QString localeCode READ localeCode WRITE setLocaleCode NOTIFY changed)
    // The screen's PickerDialog and PinDialog.
    Q_PROPERTY(DialogRequest* pickerDialog MEMBER m_pickerDialog NOTIFY dialogsChanged)
    Q_PROPERTY(DialogRequest* pinDialog MEMBER m_pinDialog NOTIFY dialogsChanged)
    // Increases on every change, for bindings over shownValue().
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(bool hasPlaylist READ hasPlaylist NOTIFY changed)
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY changed)
    Q_PROPERTY(QString playlistAddress READ playlistAddress NOTIFY changed)
    Q_PROPERTY(bool subtitlesOn READ subtitlesOn NOTIFY changed)
    Q_PROPERTY(bool subtitleShadow READ subtitleShadow NOTIFY changed)
    Q_PROPERTY(Preferences::ThemeMode themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(Preferences::SubtitleMode subtitleMode READ subtitleMode NOTIFY changed)
    Q_PROPERTY(Preferences::SubtitleSize subtitleSize READ subtitleSize NOTIFY changed)
    Q_PROPERTY(Preferences::SubtitleBackground subtitleBackground READ subtitleBackground NOTIFY changed)
    Q_PROPERTY(Preferences::DecodeMode decodeMode READ decodeMode NOTIFY changed)
    Q_PROPERTY(Preferences::RefreshPolicy refreshPolicy READ refreshPolicy NOTIFY changed)
    // The subscription section: shown for a provider that reported its account.
    Q_PROPERTY(bool hasSubscription READ hasSubscription NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // Empty when the provider gave no expiry or no connection limit.
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY changed)
    Q_PROPERTY(QString connectionsText READ connectionsText NOTIFY changed)
    // "Lock categories behind a PIN" without a PIN, else the viewer's count of locked categories.
    Q_PROPERTY(QString parentalSubtitle READ parentalSubtitle NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    explicit SettingsModel(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);
    QString localeCode() const { return m_locale.code; }
    void setLocaleCode(const QString& code);
    int revision() const { return m_revision; }

    bool hasPlaylist() const;
    QString playlistName() const;
    QString playlistAddress() const;
    bool subtitlesOn() const;
    bool subtitleShadow() const;
    Preferences::ThemeMode themeMode() const;
    Preferences::SubtitleMode subtitleMode() const;
    Preferences::SubtitleSize subtitleSize() const;
    Preferences::SubtitleBackground subtitleBackground() const;
    Preferences::DecodeMode decodeMode() const;
    Preferences::RefreshPolicy refreshPolicy() const;
    bool hasSubscription() const;
    QString statusText() const;
    QString expiryText() const;
    QString connectionsText() const;
    QString parentalSubtitle() const;
    QString versionText() const;

    // The label of the chosen option, as the setting's tile shows it.
    Q_INVOKABLE QString shownValue(SettingPicker::Setting setting) const;

    // Opens the setting's picker; a choice is stored at once, a cancel changes nothing.
    QCoro::Task<void> chooseAsync(SettingPicker::Setting setting);
    // The switch sets `preferred` or `off`; the chosen subtitle language stays either way.
    QCoro::Task<void> setSubtitlesOnAsync(bool on);
    QCoro::Task<void> setSubtitleShadowAsync(bool on);
    // Empties the playlist's cached listings, then says cacheCleared().
    QCoro::Task<void> clearCacheAsync();
    // Asks for the PIN when there is one and, when it is right, opens the parental screen.
    QCoro::Task<void> openParentalAsync();
    QCoro::Task<void> signOutAsync();

    Q_INVOKABLE QCoro::QmlTask choose(SettingPicker::Setting setting) { return qmlTask(chooseAsync(setting)); }
    Q_INVOKABLE QCoro::QmlTask setSubtitlesOn(bool on) { return qmlTask(setSubtitlesOnAsync(on)); }
    Q_INVOKABLE QCoro::QmlTask setSubtitleShadow(bool on) { return qmlTask(setSubtitleShadowAsync(on)); }
    Q_INVOKABLE QCoro::QmlTask clearCache() { return qmlTask(clearCacheAsync()); }
    Q_INVOKABLE QCoro::QmlTask openParental() { return qmlTask(openParentalAsync()); }
    Q_INVOKABLE QCoro::QmlTask signOut() { return qmlTask(signOutAsync()); }

Q_SIGNALS:
    void sessionChanged();
    void dialogsChanged();
    void changed();
    void cacheCleared();

private:
    QString text(const QString& key, const TextValues& values = {}) const;
    bool isReady() const;
    // Stores the settings unless they equal the current ones.
    QCoro::Task<void> store(AppSettings settings);
    void notify();

    QPointer<Session> m_session;
    QPointer<DialogRequest> m_pickerDialog;
    QPointer<DialogRequest> m_pinDialog;
    AppLocale m_locale = AppLocale::english();
    int m_revision = 0;
};
