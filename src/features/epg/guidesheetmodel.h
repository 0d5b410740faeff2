#pragma once

#include "core/failure.h"
#include "data/models/channel.h"
#include "data/models/channelguide.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

class EpgController;

// The rows of a channel's full guide in the guide sheet: one per programme, with the day heading that
// comes before it (if any), its times and whether it is on air, finished or playable from catch-up.
// Asks the guide controller for the full guide when it is made; a retry keeps the failure until the new
// answer is there.
class GuideSheetModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the live screen's model")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariant failure READ failureValue NOTIFY stateChanged)
    Q_PROPERTY(QString channelName READ channelName CONSTANT)
    Q_PROPERTY(int nowRow READ nowRow NOTIFY stateChanged)
    // The interface language, for the date texts.
    Q_PROPERTY(QString localeCode READ localeCode WRITE setLocaleCode NOTIFY localeCodeChanged)

public:
    enum class State { Loading, Failed, Entries, NoEntries };
    Q_ENUM(State)

    enum Role
    {
        DayHeadingRole = Qt::UserRole + 1,
        StartTextRole,
        TitleRole,
        DescriptionRole,
        OnAirRole,
        FinishedRole,
        CatchupRole,
    };

    GuideSheetModel(Channel channel, EpgController* guides, QObject* parent = nullptr);
    ~GuideSheetModel() override;

    const Channel& channel() const { return m_channel; }
    State state() const;
    QVariant failureValue() const;
    QString channelName() const { return m_channel.name; }
    int nowRow() const;
    QString localeCode() const { return m_localeCode; }
    void setLocaleCode(const QString& code);
    // The programme at a row, when there is one.
    std::optional<Programme> programmeAt(int row) const;

    // Asks again, skipping the cache; the failure stays shown until the answer.
    Q_INVOKABLE void retry();
    QCoro::Task<void> load(bool forceRefresh);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void stateChanged();
    void localeCodeChanged();

private:
    Channel m_channel;
    QPointer<EpgController> m_guides;
    std::optional<ChannelGuide> m_guide;
    std::optional<Failure> m_failure;
    std::vector<bool> m_headings;
    QString m_localeCode = QStringLiteral("en");
    int m_generation = 0;
};
