#include "pin_hash.h"

#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <optional>

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
// About a tenth of a second on a slow machine. Four digits are ten thousand guesses whatever the
// cost: the rounds only make reading them out of a copied preference file slow.
constexpr int rounds = 100000;
constexpr int saltBytes = 16;
constexpr int keyBytes = 32;
// A stored hash may ask for this many rounds at most: a damaged file must not hang the check.
constexpr int maxRounds = 10000000;

QByteArray derive(const QString& pin, const QByteArray& salt, int count) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, count,
                                              keyBytes);
}

// Compares all of both, so that the time taken tells nothing of where they differ.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

namespace PinHash {

bool isPin(const QString& text) {
    if (text.size() != 4)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString make(const QString& pin) {
    QByteArray salt(saltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          saltBytes / int(sizeof(quint32)));
    return scheme + u'$' + QString::number(rounds) + u'$' + QString::fromLatin1(salt.toBase64()) +
           u'$' + QString::fromLatin1(derive(pin, salt, rounds).toBase64());
}

namespace {
struct Parts {
    int rounds;
    QByteArray salt;
    QByteArray key;
};

std::optional<Parts> split(const QString& stored) {
    const QList<QStringView> parts = QStringView(stored).split(u'$');
    if (parts.size() != 4 || parts[0] != scheme)
        return std::nullopt;
    bool number = false;
    const int count = parts[1].toInt(&number);
    if (!number || count < 1 || count > maxRounds)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != keyBytes)
        return std::nullopt;
    return Parts{count, salt.decoded, key.decoded};
}
} // namespace

bool wellFormed(const QString& stored) {
    return split(stored).has_value();
}

bool matches(const QString& pin, const QString& stored) {
    const std::optional<Parts> parts = split(stored);
    return parts && sameBytes(derive(pin, parts->salt, parts->rounds), parts->key);
}

} // namespace PinHash
