/*
 * Holds the fields of a playlist form, checks them, and turns them into a profile that is signed
 * in with, saved and made the session's current one. Setters store the raw text and mark the field
 * as touched. The error getters run the shared check in errorFor but stay silent until the field
 * is touched or a submit was tried. submitAsync repeats those checks, builds the profile once,
 * then awaits sign-in, save and use in that order, stopping at a failed sign-in or save. Nearly
 * every change is announced through the single changed signal, so bindings reread all the form's
 * properties together.
 */
#include "features/login/playlistformmodel.h"

#include "core/zone.h"
#include "data/clientfor.h"
#include "data/models/serverurl.h"
#include "data/models/timeid.h"
#include "data/repo/profilerepository.h"
#include "state/session.h"

#include <QFileInfo>
#include <cmath>

using namespace Qt::StringLiterals;

PlaylistFormModel::PlaylistFormModel(QObject* parent) : QObject(parent) {}

void PlaylistFormModel::setSession(Session* session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

void PlaylistFormModel::edit(const Profile& profile)
{
    m_edited = profile;
    // Assigned directly because setM3u refuses any switch once m_edited is set.
    m_kind = profile.kind;
    m_name = profile.name;
    m_server = profile.baseUrl.toString();
    m_username = profile.username;
    m_password = profile.password;
    m_guide = profile.epgUrl ? profile.epgUrl->toString() : QString();
    Q_EMIT changed();
}

void PlaylistFormModel::editProfile(const QString& id)
{
    if (!m_session || !m_session->store())
        return;
    QPointer self = this;
    // The lambda captures nothing and takes its values as parameters, which the coroutine keeps in
    // its own frame; captures would die with the temporary lambda at the first suspension.
    runDetached([](QPointer<PlaylistFormModel> self, QString id) -> QCoro::Task<void> {
        auto task = self->m_session->profiles().byId(id);
        std::optional<Profile> profile = co_await std::move(task);
        // The form may be gone by the time the read finishes, and an unknown id leaves the fields
        // as they were.
        if (self && profile)
            self->edit(*profile);
    }(self, id));
}

void PlaylistFormModel::setM3u(bool m3u)
{
    const PlaylistKind kind = m3u ? PlaylistKind::m3u : PlaylistKind::xtream;
    // The kind is fixed while an existing playlist is edited.
    if (kind == m_kind || isEditing())
        return;
    m_kind = kind;
    // The typed text survives the switch, but the earlier verdicts go: the server field follows
    // different rules for each kind, so it must not show an error before it is touched again.
    m_failure.reset();
    m_account.reset();
    m_touched.clear();
    m_submitted = false;
    Q_EMIT changed();
}

void PlaylistFormModel::setName(const QString& text)
{
    // Not marked as touched, since a name has no check; buildProfile fills in a blank one.
    m_name = text;
    Q_EMIT changed();
}

void PlaylistFormModel::setServer(const QString& text)
{
    m_server = text;
    m_touched.insert(u"server"_s);
    // Only when both fields are empty, so a later change of the address never overwrites
    // credentials already entered.
    if (m_kind == PlaylistKind::xtream && m_username.isEmpty() && m_password.isEmpty()) {
        const std::optional<ParsedServer> parsed = ServerUrl::parse(text);
        if (parsed && parsed->hasCredentials()) {
            m_username = *parsed->username;
            m_password = *parsed->password;
            m_server = parsed->baseUrl.toString(QUrl::RemoveQuery);
        }
    }
    Q_EMIT changed();
}

void PlaylistFormModel::setUsername(const QString& text)
{
    m_username = text;
    m_touched.insert(u"username"_s);
    Q_EMIT changed();
}

void PlaylistFormModel::setPassword(const QString& text)
{
    m_password = text;
    m_touched.insert(u"password"_s);
    Q_EMIT changed();
}

void PlaylistFormModel::setGuide(const QString& text)
{
    m_guide = text;
    m_touched.insert(u"guide"_s);
    Q_EMIT changed();
}

std::optional<QUrl> PlaylistFormModel::playlistLink(const QString& text)
{
    // A playlist file on this computer (opened from the file manager or the command line); its
    // name may hold spaces and other characters a strict link may not.
    if (const QUrl local(text.trimmed(), QUrl::TolerantMode); local.isValid() && local.isLocalFile()
                                                              && !local.toLocalFile().isEmpty())
        return local;
    // Strict parsing refuses characters such as spaces, which the local file case above tolerates.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // Text without a scheme, such as "server/list.m3u", parses as a relative path with no host and
    // is refused here.
    if (text.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        return std::nullopt;
    return url;
}

// Returns the text key of the problem, or an empty string when the field passes, whether or not it
// was touched.
QString PlaylistFormModel::errorFor(const QString& field) const
{
    if (field == u"server"_s) {
        if (m_kind == PlaylistKind::m3u)
            return playlistLink(m_server) ? QString() : u"login.playlistUrlInvalid"_s;
        return ServerUrl::parse(m_server) ? QString() : u"login.serverInvalid"_s;
    }
    if (field == u"guide"_s)
        return m_kind != PlaylistKind::m3u || m_guide.trimmed().isEmpty() || playlistLink(m_guide)
                   ? QString()
                   : u"login.guideUrlInvalid"_s;
    // An M3U playlist has no credentials to check, so submitAsync can ask about all four fields
    // whatever the kind.
    if (m_kind == PlaylistKind::m3u)
        return {};
    if (field == u"username"_s)
        return m_username.trimmed().isEmpty() ? u"login.usernameRequired"_s : QString();
    // Not trimmed, unlike the username: spaces may belong to a password, and buildProfile keeps
    // them too.
    if (field == u"password"_s)
        return m_password.isEmpty() ? u"login.passwordRequired"_s : QString();
    return {};
}

QString PlaylistFormModel::serverError() const
{
    return m_submitted || m_touched.contains(u"server"_s) ? errorFor(u"server"_s) : QString();
}

QString PlaylistFormModel::usernameError() const
{
    return m_submitted || m_touched.contains(u"username"_s) ? errorFor(u"username"_s) : QString();
}

QString PlaylistFormModel::guideError() const
{
    return m_submitted || m_touched.contains(u"guide"_s) ? errorFor(u"guide"_s) : QString();
}

QString PlaylistFormModel::passwordError() const
{
    return m_submitted || m_touched.contains(u"password"_s) ? errorFor(u"password"_s) : QString();
}

std::optional<Profile> PlaylistFormModel::buildProfile() const
{
    std::optional<QUrl> base;
    if (m_kind == PlaylistKind::m3u) {
        base = playlistLink(m_server);
    } else if (std::optional<ParsedServer> parsed = ServerUrl::parse(m_server)) {
        base = parsed->baseUrl;
    }
    if (!base)
        return std::nullopt;
    // Unnamed: after the server, or after a local playlist file.
    const QString fallback = base->isLocalFile() ? QFileInfo(base->toLocalFile()).completeBaseName() : base->host();
    const QString name = m_name.trimmed().isEmpty() ? fallback : m_name.trimmed();
    const bool xtream = m_kind == PlaylistKind::xtream;
    // Only an M3U playlist takes a guide address; a panel names its own guide.
    const std::optional<QUrl> guide = xtream || m_guide.trimmed().isEmpty() ? std::nullopt : playlistLink(m_guide);
    if (m_edited) {
        Profile::Changes changes{.name = name, .baseUrl = *base};
        if (xtream) {
            changes.username = m_username.trimmed();
            changes.password = m_password;
        }
        Profile edited = m_edited->copyWith(changes);
        // Set outright, so that emptying the guide field also clears an address the playlist had
        // before.
        if (!xtream)
            edited.epgUrl = guide;
        return edited;
    }
    Profile profile;
    profile.id = TimeId::next();
    profile.name = name;
    profile.kind = m_kind;
    profile.baseUrl = *base;
    profile.username = xtream ? m_username.trimmed() : QString();
    profile.password = xtream ? m_password : QString();
    profile.epgUrl = guide;
    profile.createdAt = QDateTime::currentDateTime();
    return profile;
}

QCoro::Task<void> PlaylistFormModel::submitAsync()
{
    if (m_busy || !m_session)
        co_return;
    // Set before the checks so that untouched fields show their errors too.
    m_submitted = true;
    if (!errorFor(u"server"_s).isEmpty() || !errorFor(u"username"_s).isEmpty() || !errorFor(u"password"_s).isEmpty()
        || !errorFor(u"guide"_s).isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    const std::optional<Profile> profile = buildProfile();
    if (!profile) {
        m_failure = Failure(FailureKind::badResponse, u"That server address could not be understood."_s,
                            u"login.serverUnreadable"_s);
        Q_EMIT changed();
        co_return;
    }
    // Set before the first suspension, so a second submit during the sign-in returns at once; each
    // later exit with the form still alive has to reset it.
    m_busy = true;
    m_failure.reset();
    m_account.reset();
    Q_EMIT changed();

    QPointer self = this;
    std::unique_ptr<PlaylistClient> client = clientFor(*profile);
    auto signIn = client->authenticate();
    Result<AccountInfo> account = co_await std::move(signIn);
    // Closed before the check on the form, so the client is closed even when the form went away
    // meanwhile.
    client->close();
    if (!self)
        co_return;
    if (!account.isOk()) {
        m_busy = false;
        m_failure = account.failure();
        Q_EMIT changed();
        co_return;
    }
    // Published before saving, so the account summary stays visible even if the save then fails.
    m_account = account.value();
    Q_EMIT changed();
    auto saving = m_session->profiles().save(*profile);
    Result<void> saved = co_await std::move(saving);
    if (!self)
        co_return;
    if (!saved.isOk()) {
        m_busy = false;
        m_failure = saved.failure();
        Q_EMIT changed();
        co_return;
    }
    auto using_ = m_session->use(*profile);
    co_await std::move(using_);
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
    if (!m_firstRun)
        Q_EMIT closeRequested();
}

QString PlaylistFormModel::accountSummary() const
{
    return m_account ? summarize(*m_account, QDateTime::currentDateTimeUtc()) : QString();
}

QString PlaylistFormModel::summarize(const AccountInfo& account, const QDateTime& now)
{
    QStringList parts{u"Connected"_s};
    if (account.isTrial)
        parts << u"trial account"_s;
    if (account.expiresAt) {
        // Whole days, rounded down: 60 hours are 216000 s, which gives 2, while 20 hours give 0
        // and read as today.
        const qint64 days = now.secsTo(*account.expiresAt) / 86400;
        parts << (days < 1 ? u"expires today"_s : u"expires in %1 days"_s.arg(days));
    }
    if (account.maxConnections) {
        const qint64 n = *account.maxConnections;
        // The first arg fills %1 and the second %2, so 1 gives "1 connection" and 3 gives "3
        // connections".
        parts << u"%1 connection%2"_s.arg(n).arg(n == 1 ? QString() : u"s"_s);
    }
    return parts.join(u" · "_s);
}
