#pragma once

#include "core/json/jsondocument.h"
#include "core/result.h"
#include "data/net/requestslots.h"
#include "data/playlistclient.h"
#include "data/xtream/xtreamaddress.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <chrono>
#include <memory>

struct HttpTransferEnd;

// Time limits per attempt and the retry pause of an Xtream client; tests shorten them.
struct XtreamTiming
{
    std::chrono::milliseconds signIn{15000};
    std::chrono::milliseconds request{25000};
    std::chrono::milliseconds seriesInfo{45000};
    std::chrono::milliseconds downloadHeaders{30000};
    // A listing body silent this long is given up: panels stream a listing steadily once they start,
    // and half a minute without a byte means the connection is dead.
    std::chrono::milliseconds downloadInactivity{30000};
    std::chrono::milliseconds retryBase{800};
};

// One request of the player API: its action (empty for the sign-in), further parameters, time limit.
struct XtreamCall
{
    QString action;
    QList<QPair<QString, QString>> parameters;
    std::chrono::milliseconds limit;
};

// The request machinery of one Xtream client: the network manager, the request slots, retries and
// the mapping of answers to failures. Shared with every running request, so a request that is
// still unwinding after its client was closed and deleted finds everything it touches alive.
// Requests are named in the log by host, port and action only, never by address or credentials.
class XtreamConnection : public QObject
{
    Q_OBJECT

public:
    XtreamConnection(XtreamAddress address, QString userAgent, XtreamTiming timing);
    ~XtreamConnection() override;

    // A JSON answer, with up to three attempts for failures that may pass on their own.
    static QCoro::Task<Result<JsonDocument>> requestJson(std::shared_ptr<XtreamConnection> self, XtreamCall call);
    // Streams the action's answer, gzip-compressed, into the file; one attempt.
    static QCoro::Task<Result<void>> download(std::shared_ptr<XtreamConnection> self, QString action,
                                              QString destination, DownloadProgress progress);

    void setConcurrency(int limit);
    int concurrency() const { return m_slots.limit(); }
    // Lets waiting requests go, cuts running ones and refuses new ones.
    void close();

    const XtreamAddress& address() const { return m_address; }
    // The panel's zone once the sign-in told it; catch-up starts are written in it.
    const std::optional<QTimeZone>& panelZone() const { return m_panelZone; }
    void setPanelZone(std::optional<QTimeZone> zone) { m_panelZone = std::move(zone); }
    const XtreamTiming& timing() const { return m_timing; }

Q_SIGNALS:
    void closing();

private:
    QCoro::Task<Result<JsonDocument>> attempt(const XtreamCall& call, const QString& label);
    Failure failureOf(const HttpTransferEnd& end, const QString& label, bool tlsAdvice) const;
    // Waits between attempts; cut short by close().
    QCoro::Task<void> pause(std::chrono::milliseconds wait);
    QNetworkRequest requestFor(const XtreamCall& call) const;
    QString labelOf(const QString& action) const;

    XtreamAddress m_address;
    QString m_userAgent;
    XtreamTiming m_timing;
    QNetworkAccessManager m_http;
    RequestSlots m_slots{2};
    bool m_closed = false;
    std::optional<QTimeZone> m_panelZone;
};
