/*
 * Checks two functions: foldedName, which reduces a channel name to a comparable form, and
 * rematch, which looks up stored channels in a newly ordered list. Both tests are table-driven:
 * each _data slot fills rows, and the slot of the same name runs once per row. Channel lists are
 * written as short text rows that items() turns into ItemIdentity values.
 */
#include "item_match.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// "id|epg|name" rows, as short as the cases need.
QList<ItemIdentity> items(const QStringList& rows) {
    QList<ItemIdentity> list;
    for (const QString& row : rows) {
        const QStringList parts = row.split(u'|');
        // value() gives an empty string for a part that is absent, so a short row is no
        // out-of-range access. An empty middle part, as in "2||Two", stands for no guide id.
        list.append({parts.value(0), parts.value(1), parts.value(2)});
    }
    return list;
}
} // namespace

// Finding the user's channels again in a list the provider renumbered.
class TestItemMatch : public QObject {
    Q_OBJECT
private slots:
    void namesFoldAlike_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("case and spacing") << u"Sport 1 HD"_s << u"SPORT1   hd"_s << true;
        QTest::newRow("accents") << u"Télé Süd"_s << u"Tele Sud"_s << true;
        QTest::newRow("punctuation") << u"DE: Sport-1"_s << u"DE Sport 1"_s << true;
        QTest::newRow("superscript tag") << u"Kino ᴴᴰ"_s << u"Kino HD"_s << true;
        QTest::newRow("tag in another place") << u"HD Kino"_s << u"Kino HD"_s << true;
        QTest::newRow("qualities stay apart") << u"Sport 1 HD"_s << u"Sport 1 FHD"_s << false;
        QTest::newRow("a tag or none") << u"Sport 1"_s << u"Sport 1 4K"_s << false;
        QTest::newRow("another number") << u"Sport 1"_s << u"Sport 2"_s << false;
        // Dropping spaces before looking for tags would turn both names into "bahd" and make them
        // equal, so tags have to be recognised while word boundaries still exist.
        QTest::newRow("a tag inside a word is no tag") << u"Bahd"_s << u"Ba HD"_s << false;
    }
    void namesFoldAlike() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Only equality is compared, so the exact folded text may change without breaking these
        // rows.
        QCOMPARE(foldedName(a) == foldedName(b), same);
    }

    void entriesAreFoundAgain_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("current");
        // One number per stored entry, in stored order: its index in the current list, or -1 for
        // no match.
        QTest::addColumn<QList<qsizetype>>("found");
        QTest::newRow("ids kept") << QStringList{u"1|a|One"_s, u"2|b|Two"_s}
                                  << QStringList{u"2|b|Two"_s, u"1|a|One"_s}
                                  << QList<qsizetype>{1, 0};
        QTest::newRow("ids changed: by guide id, then by name")
            << QStringList{u"1|a|One"_s, u"2||Two"_s}
            << QStringList{u"20||Two"_s, u"10|a|One renamed"_s} << QList<qsizetype>{1, 0};
        QTest::newRow("renamed and renumbered, no guide id: gone")
            << QStringList{u"1||One"_s} << QStringList{u"10||Uno"_s} << QList<qsizetype>{-1};
        QTest::newRow("a channel gone") << QStringList{u"1|a|One"_s, u"2|b|Two"_s}
                                        << QStringList{u"10|a|One"_s} << QList<qsizetype>{0, -1};
        QTest::newRow("two candidates: the first in the provider's order")
            << QStringList{u"1||Kids"_s} << QStringList{u"10||Kids"_s, u"11||KIDS"_s}
            << QList<qsizetype>{0};
        QTest::newRow("two stored, two candidates: each gets one")
            << QStringList{u"1||Kids"_s, u"2||Kids"_s} << QStringList{u"10||Kids"_s, u"11||Kids"_s}
            << QList<qsizetype>{0, 1};
        // Taking the first entry with the same guide id would give 0, the SD one; the name has to
        // decide between them.
        QTest::newRow("a guide id shared by qualities: the same quality")
            << QStringList{u"1|sport1.de|Sport 1 HD"_s}
            << QStringList{u"10|sport1.de|Sport 1 SD"_s, u"11|sport1.de|Sport 1 HD"_s}
            << QList<qsizetype>{1};
        // Both stored entries fit the single current one by guide id and name. Settling the
        // entries one by one would give {0, -1}, so id matches must be claimed before any looser
        // match is tried.
        QTest::newRow("an id still offered is its own, never another entry's")
            << QStringList{u"1|a|One"_s, u"2|a|One"_s} << QStringList{u"2|a|One"_s}
            << QList<qsizetype>{-1, 0};
        QTest::newRow("only a quality apart: not the same channel")
            << QStringList{u"1||Sport 1 HD"_s} << QStringList{u"10||Sport 1 FHD"_s}
            << QList<qsizetype>{-1};
        // Two empty names are equal, yet must not count as a match.
        QTest::newRow("no name to go by")
            << QStringList{u"1||"_s} << QStringList{u"10||"_s} << QList<qsizetype>{-1};
    }
    void entriesAreFoundAgain() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, current);
        QFETCH(QList<qsizetype>, found);
        QCOMPARE(rematch(items(stored), items(current)), found);
    }
};

QTEST_GUILESS_MAIN(TestItemMatch)
#include "tst_item_match.moc"
