#pragma once

// Why a player's stream could not start or ended by a failure (MediaPlayer::Failure). Its own
// header, as the media layer tells it from the decoder library's network messages as well.
enum class PlayerFailure { none, notFound, refused, network, format };
