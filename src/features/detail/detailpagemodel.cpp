/*
 * Runs the life of a detail page: once a session and a record are both there, it makes the
 * subclass's loadable, listens to it and starts the fetch. Changes in the session, the loadable or
 * the viewer's data all lead to rebuild(), which clears the shared values, lets the subclass fill
 * them and then notifies once. The page therefore shows the record first and the details when they
 * arrive.
 */
#include "detailpagemodel.h"

#include "data/repo/userdatarepository.h"
#include "player/playable.h"

#include <QQmlComponent>
// After QQmlComponent: the navigator keeps pointers to components.
#include "ui/navigator.h"

using namespace Qt::StringLiterals;

DetailPageModel::DetailPageModel(QObject* parent) : QObject(parent) {}

DetailPageModel::~DetailPageModel()
{
    if (m_load)
        m_load->dispose();
}

void DetailPageModel::setSession(Session* session)
{
    // The first session stays for the page's whole life; a null one is ignored, so a later real
    // one is still accepted.
    if (m_session || !session)
        return;
    m_session = session;
    // The viewer's data may be another object after a session change, so the subscription moves
    // before the values are read again.
    connect(m_session, &Session::changed, this, [this] {
        followUserData();
        rebuild();
    });
    start();
    Q_EMIT sessionChanged();
}

bool DetailPageModel::canStart() const
{
    return m_session && m_session->phase() == Session::Phase::Ready && m_session->hasCatalog() && hasRecord();
}

void DetailPageModel::start()
{
    // Both the session and the record setter call this, in either order; the existing loadable
    // keeps the second call from fetching twice.
    if (m_load || !canStart())
        return;
    m_load = makeLoad();
    connect(m_load, &LoadableBase::changed, this, &DetailPageModel::rebuild);
    followUserData();
    // Fills the page from the record before the fetch begins.
    rebuild();
    m_load->reload(false);
}

void DetailPageModel::followUserData()
{
    UserDataRepository* data = userData();
    // The same repository keeps its one connection, so repeated session changes don't multiply the
    // rebuilds.
    if (data == m_userData)
        return;
    disconnect(m_userDataChanges);
    m_userData = data;
    if (data)
        m_userDataChanges = connect(data, &UserDataRepository::changed, this, &DetailPageModel::rebuild);
}

UserDataRepository* DetailPageModel::userData() const
{
    if (!m_session || m_session->phase() != Session::Phase::Ready || !m_session->hasCatalog())
        return nullptr;
    return &m_session->userData();
}

std::optional<ResumePoint> DetailPageModel::pointFor(const QString& key) const
{
    const UserDataRepository* data = userData();
    return data ? data->resumeFor(key) : std::nullopt;
}

bool DetailPageModel::loading() const
{
    // A loadable that has neither started nor failed counts as loading too, which leaves no gap
    // before the fetch reports itself.
    return m_load && !m_load->hasValue() && (m_load->isLoading() || !m_load->failure());
}

QVariant DetailPageModel::failure() const
{
    if (!m_load || m_load->hasValue() || m_load->isLoading() || !m_load->failure())
        return {};
    return QVariant::fromValue(*m_load->failure());
}

void DetailPageModel::retry()
{
    if (m_load)
        m_load->reload(true);
}

void DetailPageModel::toggleFavourite()
{
    UserDataRepository* data = userData();
    if (!data || !hasRecord())
        return;
    const MediaSnapshot item = snapshot();
    // Stored first, so the Home section can list the favourite.
    data->remember(item);
    data->toggleFavourite(item.kind, item.id);
    // The heart answers at once; the data's own notice comes a moment later.
    rebuild();
}

void DetailPageModel::rebuild()
{
    // fill() and snapshot() in the subclasses dereference the record, so nothing may run without
    // it.
    if (!hasRecord())
        return;
    // fill() appends facts and credits and sets progress only for a resumable item; without this
    // reset, entries would double and an old progress would stay.
    m_facts.clear();
    m_credits.clear();
    m_progress = -1;
    fill();
    const UserDataRepository* data = userData();
    const MediaSnapshot item = snapshot();
    m_favourite = data && data->isFavourite(item.kind, item.id);
    Q_EMIT changed();
}

void DetailPageModel::addFact(const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        m_facts.append(QVariantMap{{u"text"_s, text->trimmed()}});
}

void DetailPageModel::addCountFact(const QString& key, qsizetype count)
{
    m_facts.append(QVariantMap{{u"key"_s, key}, {u"count"_s, qlonglong(count)}});
}

void DetailPageModel::addCredits(const std::optional<QString>& director, const QStringList& cast)
{
    if (director && !director->trimmed().isEmpty())
        m_credits.append(QVariantMap{{u"key"_s, u"vod.director"_s}, {u"names"_s, director->trimmed()}});
    QStringList names;
    // The cut comes before the blank check, so a blank among the first eight names is not replaced
    // by the ninth.
    for (const QString& name : cast.mid(0, 8))
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    if (!names.isEmpty())
        m_credits.append(QVariantMap{{u"key"_s, u"vod.cast"_s}, {u"names"_s, names.join(u", "_s)}});
}

QCoro::Task<void> DetailPageModel::openPlayer(Playable playable)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QVariantMap inputs;
    inputs.insert(u"playable"_s, QVariant::fromValue(playable));
    auto shown = navigator->show(Navigator::Page::Player, std::move(inputs));
    co_await std::move(shown);
}
