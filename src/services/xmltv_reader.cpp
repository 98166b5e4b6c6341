/*
 * Parses a guide piece by piece: add() feeds the XML reader and drains the tokens it can complete,
 * and start, text and end tokens fill the current programme. The callback runs inside add(), at
 * the programme's end tag, so programmes already handed over stay so even when a later error
 * refuses the guide. The first error is final for both add() and finish(). Call finish() after the
 * last add(), as only it notices a guide that was cut short.
 */
#include "xmltv_reader.h"

#include "subtitle_language.h"

#include <QDateTime>

std::optional<qint64> xmltvTime(QStringView text) {
    text = text.trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    const QStringView stamp = text.first(digits);
    // Some guides leave out the space before the offset.
    const QStringView offset = text.sliced(digits).trimmed();
    // Twelve digits are a time without seconds, fourteen one with them.
    if (stamp.size() != 12 && stamp.size() != 14)
        return std::nullopt;
    // `stamp` holds ASCII digits only, so toInt() cannot fail here; a month 13 or an hour 24 is
    // caught by isValid() below.
    const auto number = [&](qsizetype at, qsizetype length) {
        return stamp.sliced(at, length).toInt();
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const int seconds = stamp.size() == 14 ? number(12, 2) : 0;
    const QTime time(number(8, 2), number(10, 2), seconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (!offset.isEmpty()) {
        if (offset.size() != 5 || (offset[0] != u'+' && offset[0] != u'-'))
            return std::nullopt;
        // Needed because toInt() accepts a sign: "++100" would otherwise pass as one hour.
        for (QChar c : offset.sliced(1))
            if (c < u'0' || c > u'9')
                return std::nullopt;
        const int hours = offset.sliced(1, 2).toInt();
        const int minutes = offset.sliced(3, 2).toInt();
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (offset[0] == u'-' ? -1 : 1);
    }
    // A positive offset means local time is ahead of UTC, so it is subtracted: 20:00 +0100 is
    // 19:00 UTC.
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - offsetSeconds;
}

XmltvReader::XmltvReader(std::function<void(GuideProgramme&&)> programme, QString preferredLanguage)
    : m_programme(std::move(programme)), m_language(std::move(preferredLanguage)) {
    // Beyond the five of XML itself, no entity is expanded (declared ones refuse the guide).
    m_xml.setEntityExpansionLimit(0);
}

// Keeps the first reason only. A non-empty m_error is also the mark of a broken guide, so `why`
// must never be empty.
void XmltvReader::fail(QString why) {
    if (m_error.isEmpty())
        m_error = std::move(why);
}

bool XmltvReader::add(QByteArrayView bytes) {
    if (!m_error.isEmpty())
        return false;
    m_xml.addData(bytes.toByteArray());
    // Counted before parsing, since any token completed in readTokens() sets it back to 0. Only
    // calls that complete none add up: two pieces of 3 MiB inside one unfinished tag make 6 MiB,
    // past the limit of 4.
    m_sinceToken += bytes.size();
    return readTokens();
}

// Input without any element fails here too, as no root ever closed.
bool XmltvReader::finish() {
    if (!m_error.isEmpty())
        return false;
    // The reader cannot be told that no more bytes come: what follows the root element (blank
    // lines) leaves it waiting for more, which is fine once that element has closed.
    if (!m_rootClosed) {
        fail(QStringLiteral("The guide ended before its end."));
        return false;
    }
    return true;
}

bool XmltvReader::readTokens() {
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        m_sinceToken = 0;
        switch (token) {
        // The DTD comes before the root element, so a refusal here happens before any programme is
        // handed over. A DTD that declares no entities passes.
        case QXmlStreamReader::DTD:
            if (!m_xml.entityDeclarations().isEmpty()) {
                fail(QStringLiteral("The guide declares entities; it is not read."));
                return false;
            }
            break;
        case QXmlStreamReader::EntityReference:
            // An entity the reader could not expand (declared outside the bytes): never read.
            fail(QStringLiteral("The guide refers to an entity outside it; it is not read."));
            return false;
        case QXmlStreamReader::StartElement:
            ++m_depth;
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            // The root is depth 1, so only its own end tag brings the depth to 0; a programme's
            // end inside it leaves the flag false.
            m_rootClosed = --m_depth == 0;
            break;
        case QXmlStreamReader::Characters:
            // One text can come as several tokens, so pieces are appended and the last is cut to
            // fit: with 4090 characters held, 6 of the next 10 are kept.
            if (m_field != Field::none && m_text.size() < textLimit)
                m_text +=
                    m_xml.text().first(std::min(m_xml.text().size(), textLimit - m_text.size()));
            break;
        default:
            break;
        }
    }
    // A premature end is the normal state between two calls of add(): the reader goes on once more
    // data is there. Other errors are final.
    if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        fail(QStringLiteral("The guide is not readable XML."));
        return false;
    }
    if (m_sinceToken > tokenLimit) {
        fail(QStringLiteral("The guide has an element too large to read."));
        return false;
    }
    return true;
}

// Outside a programme only a "programme" tag matters; inside one, only a title or description
// opens a field. While m_field is none, readTokens() drops the text.
void XmltvReader::startElement() {
    const QStringView name = m_xml.name();
    if (!m_inProgramme) {
        if (name != u"programme")
            return;
        m_inProgramme = true;
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const auto start = xmltvTime(attributes.value(QStringLiteral("start")));
        const auto stop = xmltvTime(attributes.value(QStringLiteral("stop")));
        m_current = {};
        m_current.channel = attributes.value(QStringLiteral("channel")).trimmed().toString();
        // A stop equal to the start is refused as well. An unreadable programme is still followed
        // to its end tag, where it is counted as skipped.
        m_readable = start && stop && *stop > *start && !m_current.channel.isEmpty();
        if (m_readable) {
            m_current.start = *start;
            m_current.stop = *stop;
        }
        // Without this reset the previous programme's title would keep this one's from being
        // taken.
        m_hasTitle = m_hasDescription = m_titlePreferred = m_descriptionPreferred = false;
        m_field = Field::none;
        return;
    }
    if (m_field != Field::none)
        return; // markup inside a title: its text counts, the element does not
    const bool title = name == u"title";
    if (!title && name != u"desc")
        return;
    m_fieldPreferred = isPreferred(m_xml.attributes().value(QStringLiteral("lang")));
    // The first one, or the preferred language's once it comes.
    const bool has = title ? m_hasTitle : m_hasDescription;
    const bool preferred = title ? m_titlePreferred : m_descriptionPreferred;
    // With titles in another language, the preferred one and the preferred one again, the first is
    // taken, the second replaces it and the third is passed over.
    if (has && (preferred || !m_fieldPreferred))
        return;
    m_field = title ? Field::title : Field::description;
    m_text.clear();
}

bool XmltvReader::isPreferred(QStringView language) {
    if (m_language.isEmpty() || language.isEmpty())
        return false;
    // Remembered verdicts stay right because m_language is set only in the constructor. Languages
    // past the sixteenth are matched anew each time, with no change in the result.
    for (const auto& [met, preferred] : std::as_const(m_languagesMet))
        if (met == language)
            return preferred;
    const bool preferred = subtitleLanguageMatches(m_language, language.toString(), {});
    if (m_languagesMet.size() < 16) // a hostile guide's thousand languages are not all kept
        m_languagesMet.append({language.toString(), preferred});
    return preferred;
}

// Ends of other elements, such as markup inside a title, match no branch and leave the field open.
void XmltvReader::endElement() {
    if (!m_inProgramme)
        return;
    const QStringView name = m_xml.name();
    if (m_field == Field::title && name == u"title") {
        m_current.title = m_text.trimmed();
        // Set even when the text is empty, so after an empty first title only a preferred one is
        // still taken.
        m_hasTitle = true;
        m_titlePreferred = m_fieldPreferred;
        m_field = Field::none;
    } else if (m_field == Field::description && name == u"desc") {
        m_current.description = m_text.trimmed();
        m_hasDescription = true;
        m_descriptionPreferred = m_fieldPreferred;
        m_field = Field::none;
    } else if (name == u"programme") {
        // Cleared before the early return below, so that the programme after a skipped one is
        // recognised.
        m_inProgramme = false;
        m_field = Field::none;
        if (!m_readable) {
            ++m_skipped;
            return;
        }
        // Raised before the callback runs, so programmes() already includes the one being handed
        // over.
        ++m_programmes;
        m_programme(std::move(m_current));
        m_current = {};
    }
}
