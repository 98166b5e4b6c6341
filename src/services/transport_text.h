#pragma once

#include <QNetworkReply>
#include <QString>

// What the user reads for a request that got no HTTP answer. Built from the error code alone:
// Qt's own error texts carry the whole request address, and with it the password.
QString transportText(QNetworkReply::NetworkError error);
// Whether the request failed before any HTTP answer (an HTTP status is not one of these).
bool isTransportError(QNetworkReply::NetworkError error);
