/*
 * Runs findProviderSubtitles() over JSON values and compares the addresses and labels it finds, in
 * order. The table in find_data() is the rule book: which strings count as subtitle addresses,
 * where a label comes from and which finding wins. The other two tests use a captured answer
 * without subtitles and a value nested far deeper than recursion could be relied on to handle.
 */
#include "provider_subtitles.h"

#include <QTest>

#include <boost/json/parse.hpp>

using Subtitles = QList<ProviderSubtitle>;

namespace QTest {
// Lets a failed comparison print the entry. QTest frees the returned text with delete[], so it has
// to be a qstrdup() copy; the buffer of qPrintable() is gone after the statement.
template <> char* toString(const ProviderSubtitle& s) {
    return qstrdup(qPrintable(s.url + " | " + s.label));
}
} // namespace QTest

class TestProviderSubtitles : public QObject {
    Q_OBJECT
private slots:
    void find_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<Subtitles>("expected");
        const QString a = "http://s.test/a.srt";
        const QString b = "https://s.test/b.vtt";

        QTest::newRow("object with url and label, query kept")
            << R"({"url":"http://s.test/en.srt?token=x","label":"English"})"
            << Subtitles{{"http://s.test/en.srt?token=x", "English"}};
        QTest::newRow("file with lang") << R"({"file":"http://s.test/x.ass","lang":"de"})"
                                        << Subtitles{{"http://s.test/x.ass", "de"}};
        QTest::newRow("no label: the label it was reached with")
            << R"({"subs":{"src":"http://s.test/x.ssa"}})"
            << Subtitles{{"http://s.test/x.ssa", "subs"}};
        // The object yields its url first, with the language as label. The walk then goes through
        // the members in written order: src and file are labelled by their own keys, and url is
        // not listed twice.
        QTest::newRow("url before file before src")
            << R"({"src":"http://s.test/3.srt","file":"http://s.test/2.srt","url":"http://s.test/1.srt","language":"hr"})"
            << Subtitles{{"http://s.test/1.srt", "hr"},
                         {"http://s.test/3.srt", "src"},
                         {"http://s.test/2.srt", "file"}};
        // A null counts as absent for the address and for the label alike, so file and lang step
        // in.
        QTest::newRow("null url falls to file")
            << R"({"url":null,"file":"http://s.test/f.vtt","label":null,"lang":"sl"})"
            << Subtitles{{"http://s.test/f.vtt", "sl"}};
        // An empty string, unlike null, is a label and stops the search for another.
        QTest::newRow("empty label used unchanged") << R"({"url":"http://s.test/e.srt","label":""})"
                                                    << Subtitles{{"http://s.test/e.srt", ""}};
        QTest::newRow("numeric label in decimal") << R"({"url":"http://s.test/n.srt","label":2})"
                                                  << Subtitles{{"http://s.test/n.srt", "2"}};
        // List elements have no key of their own, so they take the key of the list.
        QTest::newRow("list under a key labelled by the key")
            << R"({"subtitles":["http://s.test/a.srt","https://s.test/b.vtt"]})"
            << Subtitles{{a, "subtitles"}, {b, "subtitles"}};
        // With no key on the way to it, an address gets the fixed label.
        QTest::newRow("bare address")
            << R"("http://s.test/a.srt")" << Subtitles{{a, "Provider subtitle"}};
        QTest::newRow("top-level list")
            << R"([1,"https://s.test/b.vtt"])" << Subtitles{{b, "Provider subtitle"}};
        QTest::newRow("extension in capitals qualifies")
            << R"(["http://s.test/A.SRT"])"
            << Subtitles{{"http://s.test/A.SRT", "Provider subtitle"}};
        // Letter case matters for the scheme, though not for the extension in the row above.
        QTest::newRow("scheme in capitals does not") << R"(["HTTP://s.test/a.srt"])" << Subtitles{};
        QTest::newRow("fragment after the extension does not")
            << R"(["http://s.test/a.srt#t"])" << Subtitles{};
        // The extension is looked for before the question mark: a.vtt passes despite x.mp4 in its
        // query, and v.mp4 fails despite x.srt.
        QTest::newRow("query naming another extension")
            << R"(["http://s.test/a.vtt?f=x.mp4","http://s.test/v.mp4?f=x.srt"])"
            << Subtitles{{"http://s.test/a.vtt?f=x.mp4", "Provider subtitle"}};
        QTest::newRow("prefix alone does not") << R"(["http"])" << Subtitles{};
        QTest::newRow("relative path does not") << R"(["/subs/a.srt"])" << Subtitles{};
        // An address is listed once. The one under "x" comes first, so its later label "late" is
        // dropped and it keeps the first place.
        QTest::newRow("first finding wins label and place")
            << R"({"x":"https://s.test/b.vtt","y":{"url":"http://s.test/a.srt","label":"L"},"z":{"url":"https://s.test/b.vtt","label":"late"}})"
            << Subtitles{{b, "x"}, {a, "L"}};
        QTest::newRow("candidate keeps its label over its own key")
            << R"({"url":"http://s.test/a.srt","label":"English","other":"http://s.test/a.srt"})"
            << Subtitles{{a, "English"}};
        QTest::newRow("object without an address still walked")
            << R"({"info":{"tracks":[{"name":"n","sub":"http://s.test/a.srt"}]}})"
            << Subtitles{{a, "sub"}};
        // A list under url is no address itself, but its elements get the object's label "Multi"
        // rather than the key "url".
        QTest::newRow("candidate list walked with the candidate label")
            << R"({"url":["http://s.test/a.srt"],"label":"Multi"})" << Subtitles{{a, "Multi"}};
        QTest::newRow("numbers, booleans, null, empties")
            << R"([1,2.5,true,null,{},[]])" << Subtitles{};
    }
    void find() {
        QFETCH(QString, json);
        QFETCH(Subtitles, expected);
        QCOMPARE(findProviderSubtitles(boost::json::parse(json.toStdString())), expected);
    }

    void realMovieInformationHasNone() {
        // The macro is a string literal that the compiler joins with the file name.
        QFile file(ZELVO_FIXTURES_DIR "/get_vod_info.fishit-capture.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(findProviderSubtitles(boost::json::parse(file.readAll().toStdString())).isEmpty());
    }

    // The walk keeps its own stack: a value as deep as memory allows must not crash it.
    void deepNestingIsSafe() {
        boost::json::value deep = "http://s.test/deep.srt";
        for (int i = 0; i < 200000; ++i) {
            boost::json::array wrapper;
            // Moving keeps each round cheap; a copy would go through all the levels built so far.
            wrapper.push_back(std::move(deep));
            deep = std::move(wrapper);
        }
        const auto found = findProviderSubtitles(deep);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].url, QStringLiteral("http://s.test/deep.srt"));
        // Tear the value down iteratively too.
        while (deep.is_array() && !deep.get_array().empty()) {
            // The inner value is taken out first, so the assignment frees only an emptied wrapper.
            // Destroying the whole value at once would nest 200,000 destructor calls.
            boost::json::value inner = std::move(deep.get_array()[0]);
            deep = std::move(inner);
        }
    }
};

QTEST_GUILESS_MAIN(TestProviderSubtitles)
#include "tst_provider_subtitles.moc"
