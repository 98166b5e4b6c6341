#pragma once

#include "failures.h"
#include "provider_record.h"
#include "zelvo_credentials.h"
#include "zelvo_session.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// A failure the provider client itself raises, with the message a page shows.
class XtreamApiException : public ZelvoFailure {
public:
    explicit XtreamApiException(QString message) : ZelvoFailure(std::move(message)) {}
    const QString& message() const { return text(); }
};

// The only client of the provider's player API: one GET of player_api.php per operation, one
// JSON answer each, nothing cached. Several requests may run at once. Time-outs, transport
// failures and undecodable answers throw TimeoutFailure, TransportFailure and FormatFailure;
// none of their texts carries the request address. A request cut short by close() throws
// CancelledFailure.
class XtreamApi : public QObject {
    Q_OBJECT
public:
    // Each covers the whole exchange, from connecting to the last byte of the body.
    struct TimeLimits {
        std::chrono::milliseconds signIn{15000};
        std::chrono::milliseconds other{20000};
    };

    // The largest answer read: real ones are a few MB, catalogues of 300k items about 110 MB.
    // A longer one fails as a format failure, and reading stops when it passes the limit.
    static constexpr qint64 defaultMaximumAnswerBytes = 256 * 1024 * 1024;

    explicit XtreamApi(QObject* parent = nullptr);
    explicit XtreamApi(TimeLimits limits, QObject* parent = nullptr);
    ~XtreamApi() override;

    // Tests try the limit with small answers.
    void setMaximumAnswerBytes(qint64 bytes) { m_maximumAnswerBytes = bytes; }

    QCoro::Task<ZelvoSession> login(ZelvoCredentials credentials);
    QCoro::Task<ProviderRecords> liveCategories(ZelvoCredentials credentials);
    QCoro::Task<ProviderRecords> liveStreams(ZelvoCredentials credentials,
                                             std::optional<QString> categoryId = {});
    QCoro::Task<ProviderRecords> vodCategories(ZelvoCredentials credentials);
    QCoro::Task<ProviderRecords> vodStreams(ZelvoCredentials credentials,
                                            std::optional<QString> categoryId = {});
    QCoro::Task<ProviderRecords> seriesCategories(ZelvoCredentials credentials);
    QCoro::Task<ProviderRecords> series(ZelvoCredentials credentials,
                                        std::optional<QString> categoryId = {});
    QCoro::Task<ProviderRecord> seriesInfo(ZelvoCredentials credentials, QString seriesId);
    QCoro::Task<ProviderRecord> vodInfo(ZelvoCredentials credentials, QString vodId);
    QCoro::Task<ProviderRecords> shortEpg(ZelvoCredentials credentials, QString streamId);

    // Ends every running request before it returns (each as cancelled), and every later one
    // at once; the client is not used again.
    void close();

private:
    struct Answer {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };

    // One running request's wait for its reply, which close() can end by itself.
    struct Wait;

    QCoro::Task<Answer> fetch(QUrl url, std::chrono::milliseconds limit);
    // An answer decoded after its client closed is dropped as one cut short.
    static void throwIfClosed(const QPointer<XtreamApi>& client);
    QCoro::Task<ProviderRecords> listAction(ZelvoCredentials credentials, QString action,
                                            QueryParameters parameters);
    QCoro::Task<ProviderRecord> mapAction(ZelvoCredentials credentials, QString action,
                                          QueryParameters parameters);

    TimeLimits m_limits;
    qint64 m_maximumAnswerBytes = defaultMaximumAnswerBytes;
    QNetworkAccessManager* m_network;
    QList<std::shared_ptr<Wait>> m_running;
    bool m_closed = false;
};
