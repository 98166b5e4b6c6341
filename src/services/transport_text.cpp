/*
 * Turns Qt's network error codes into sentences for the user, and tells failures of the connection
 * itself from errors that an HTTP answer brought.
 */
#include "transport_text.h"

// Built from the error code alone: Qt's own error texts carry the whole request address, and
// with it the password.
QString transportText(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The server refused the connection.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The server was not found.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The connection to the server timed out.");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request was cancelled.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the server could not be made.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("The network is not available.");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("The server redirected the request too many times.");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("The server redirected the request to an insecure address.");
    default:
        // Codes without a sentence of their own keep their number, so that they can still be told
        // apart: a refusing proxy reads "Network error (101)."
        return QStringLiteral("Network error (%1).").arg(int(error));
    }
}

// Relies on how Qt numbers its errors: connection and proxy failures lie below 200, those about
// content, protocol and server above. TimeoutError (4) passes, ContentNotFoundError (203) does
// not.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && int(error) < 200;
}
