/*
 * Derives what a loading view shows from a loadable and an optional progress value. Nothing
 * derived is stored: mode(), the caption and the fraction are worked out on each read, and
 * changed() tells bindings to read again. The caption key and the fraction apply only while mode()
 * is Waiting.
 */
#include "loadablestatus.h"

#include "data/repo/catalogloadprogress.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<CatalogLoadProgress> progressOf(const QVariant& value)
{
    if (!value.isValid() || !value.canConvert<CatalogLoadProgress>())
        return std::nullopt;
    return value.value<CatalogLoadProgress>();
}

} // namespace

LoadableStatus::LoadableStatus(QObject* parent) : QObject(parent) {}

void LoadableStatus::setLoadable(LoadableBase* loadable)
{
    if (m_loadable == loadable)
        return;
    if (m_loadable)
        disconnect(m_loadable, nullptr, this, nullptr);
    m_loadable = loadable;
    if (m_loadable)
        connect(m_loadable, &LoadableBase::changed, this, &LoadableStatus::changed);
    // Two signals, because the loadable property notifies through the first and the derived
    // properties through the second.
    Q_EMIT loadableChanged();
    Q_EMIT changed();
}

void LoadableStatus::setProgress(const QVariant& progress)
{
    m_progress = progress;
    Q_EMIT changed();
}

LoadableStatus::Mode LoadableStatus::mode() const
{
    if (!m_loadable)
        return Mode::Idle;
    // The order of these checks matters: a loadable that has a value shows its content even while
    // it reloads or after a failure, so only a first load waits.
    if (m_loadable->isLoading() && !m_loadable->hasValue())
        return Mode::Waiting;
    if (m_loadable->hasValue())
        return Mode::Content;
    if (!m_loadable->failure())
        return Mode::Idle;
    return Mode::Failed;
}

QString LoadableStatus::captionKey() const
{
    if (mode() != Mode::Waiting)
        return {};
    const auto progress = progressOf(m_progress);
    if (!progress)
        return {};
    // Downloading wins over the item count; with neither, the key stays empty.
    if (progress->downloading)
        return u"common.downloading"_s;
    if (progress->items > 0)
        return u"common.reading"_s;
    return {};
}

QVariantMap LoadableStatus::captionValues() const
{
    const auto progress = progressOf(m_progress);
    if (!progress)
        return {};
    return {{u"mb"_s, progress->megabytes()}, {u"count"_s, QString::number(progress->items)}};
}

double LoadableStatus::fraction() const
{
    const auto progress = progressOf(m_progress);
    if (mode() != Mode::Waiting || !progress)
        return -1;
    // Progress without a known fraction also gives -1.
    return progress->fraction().value_or(-1);
}
