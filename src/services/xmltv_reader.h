#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <functional>
#include <optional>

// One programme of a full guide, its times as instants (Unix seconds).
struct GuideProgramme {
    QString channel; // the guide's channel id: a live stream's "epg_channel_id"
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString description;
    bool operator==(const GuideProgramme&) const = default;
};

// A guide's time, "20261216200000 +0100": its own offset (the space before it optional),
// seconds optional; without an offset it is UTC. None for anything else (a wrong date, an offset
// beyond ±14 hours).
std::optional<qint64> xmltvTime(QStringView text);

// Reads an XMLTV guide as its bytes come (from the decompressor), handing over each programme
// when its element ends: it holds the element being read, never the document. A programme
// without a channel, a readable start or a stop after it is passed over (and counted). Entities
// are never expanded beyond XML's own five: a guide that declares any is refused, and nothing
// outside the bytes is ever read or fetched. A title or description is kept up to
// `textLimit` characters (the rest of a longer one is read and dropped); a tag or text that
// does not end within about `tokenLimit` bytes refuses the guide: memory stays bounded whatever
// the body.
class XmltvReader {
public:
    static constexpr qsizetype textLimit = 4096;
    static constexpr qsizetype tokenLimit = 4 << 20;

    // `preferredLanguage`, a subtitle language setting ("bcs", "en"; "auto" or empty for none):
    // a title or description in it ("hr", "sr", "bs" for "bcs") is taken over the first one.
    explicit XmltvReader(std::function<void(GuideProgramme&&)> programme,
                         QString preferredLanguage = {});

    // The next bytes; false once the guide is found broken (then error() says why).
    bool add(QByteArrayView bytes);
    // All bytes are in: false when the guide was broken or ended before its end.
    bool finish();
    const QString& error() const { return m_error; }
    qint64 programmes() const { return m_programmes; }
    qint64 skipped() const { return m_skipped; }

private:
    bool readTokens();
    void fail(QString why);
    void startElement();
    void endElement();
    bool isPreferred(QStringView language);

    std::function<void(GuideProgramme&&)> m_programme;
    QString m_language;
    // The languages met so far and whether each is the preferred one: guides use a few.
    QList<std::pair<QString, bool>> m_languagesMet;
    QXmlStreamReader m_xml;
    QString m_error;
    qint64 m_programmes = 0;
    qint64 m_skipped = 0;
    qint64 m_sinceToken = 0; // bytes added since the reader last completed a token
    int m_depth = 0;
    bool m_rootClosed = false;

    // The programme being read.
    enum class Field { none, title, description };
    bool m_inProgramme = false;
    bool m_readable = false; // its attributes made sense
    Field m_field = Field::none;
    bool m_fieldPreferred = false; // the text being read is in the preferred language
    bool m_titlePreferred = false, m_descriptionPreferred = false;
    bool m_hasTitle = false, m_hasDescription = false;
    QString m_text;
    GuideProgramme m_current;
};
