#pragma once

// Why a player's stream could not start or ended by a failure (MediaPlayer::Failure). Its own
// header, as the media layer tells it from the decoder library's network messages as well.
enum class PlayerFailure { none, notFound, refused, network, format, engine };

#include <QString>

// In words for the user; empty for none.
inline QString playerFailureText(PlayerFailure failure) {
    switch (failure) {
    case PlayerFailure::none:
        return {};
    case PlayerFailure::notFound:
        return QStringLiteral("Not found on the provider's server.");
    case PlayerFailure::refused:
        return QStringLiteral("Refused by the provider.");
    case PlayerFailure::network:
        return QStringLiteral("The network connection failed.");
    case PlayerFailure::format:
        return QStringLiteral("The stream's format is not supported.");
    case PlayerFailure::engine:
        return QStringLiteral("The video engine could not be loaded. Install the program again.");
    }
    return {};
}
