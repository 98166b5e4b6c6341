/*
 * Builds the whole JSON array in memory, each record worked out from its index alone, so the same
 * arguments give the same bytes on every run.
 */
#ifndef ZELVO_BENCH_CATALOGUE_ANSWER_H
#define ZELVO_BENCH_CATALOGUE_ANSWER_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// A catalogue answer of `count` records as a reseller panel sends them: long names in several
// scripts, numbers as texts, posters at `base`/posters/<n>.png (`posters` of them). `series`:
// the series list's keys (`series_id`, `cover`) in place of the movie list's.
inline QByteArray catalogueAnswer(const QString& base, int count, int posters,
                                  bool series = false) {
    static const QStringList titles{
        QStringLiteral("Ljeto na Savi"),          QStringLiteral("Kraj puta: Povratak kući"),
        QStringLiteral("Ночной поезд до Москвы"), QStringLiteral("Η τελευταία νύχτα"),
        QStringLiteral("Die Brücke am Fluss"),    QStringLiteral("الطريق إلى البيت"),
        QStringLiteral("Zvijezde nad Unom"),      QStringLiteral("The Last River Crossing")};
    // Five tags against eight titles: the pairs repeat only after 40 records. The empty tag leaves
    // the name starting with a space.
    static const QStringList tags{QStringLiteral("[4K]"), QStringLiteral("[HR PREVOD]"),
                                  QStringLiteral("ᴴᴰ"), QStringLiteral("|EX-YU|"), QString()};
    QByteArray json;
    // Widened before multiplying, as an int product would overflow past about 5.1 million records.
    // A longer answer still fits; the array just grows.
    json.reserve(qsizetype(count) * 420);
    json += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            json += ',';
        // For i = 9: the empty tag, the second title, number 2 and year 1979.
        const QString name = QStringLiteral("%1 %2 %3 (%4)")
                                 .arg(tags[i % tags.size()], titles[i % titles.size()])
                                 .arg(i / titles.size() + 1)
                                 .arg(1970 + i % 55);
        // Each arg() fills the lowest marker left, so the order of the calls matters, and a `base`
        // holding a percent sign and digit would take a later value. Names go in unescaped, so
        // titles and tags must stay free of quotes and backslashes. `posters` must not be 0, being
        // a divisor.
        json += QStringLiteral(R"({"num":%1,"name":"%2","stream_type":"%8","%9":%3,)"
                               R"("%10":"%4/posters/%5.png","rating":"7.%6","rating_5based":3.6,)"
                               R"("added":"1700000000","is_adult":"0","category_id":"%7",)"
                               R"("container_extension":"mkv","custom_sid":"","direct_source":""})")
                    .arg(i + 1)
                    .arg(name)
                    .arg(100000 + i)
                    .arg(base)
                    .arg(i % posters)
                    .arg(i % 10)
                    .arg(1 + i % 40)
                    .arg(series ? QStringLiteral("series") : QStringLiteral("movie"),
                         series ? QStringLiteral("series_id") : QStringLiteral("stream_id"),
                         series ? QStringLiteral("cover") : QStringLiteral("stream_icon"))
                    .toUtf8();
    }
    json += ']';
    return json;
}

#endif
