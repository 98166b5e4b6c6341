/*
 * Produces deliberately broken server answers, chosen by the name of a kind. Separate functions
 * fill an httplib response for JSON actions, for the XMLTV guide and for media streams. A kind
 * aimed at one of these leaves the others working: the guide function hands kinds without its
 * prefix to the API function, which ends in a valid answer when no branch matches. Callbacks own
 * or share what they send, because httplib runs them after the function that set them has
 * returned. The largest bodies are built once and kept.
 */
#include "hostile.h"

#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace Hostile {

namespace {

// The answer functions compare these names as plain strings, so renaming one here means renaming
// its branch too; without a branch answerApi() sends its valid answer. The "guide-" prefix is what
// forGuide() goes by.
const std::vector<Kind> all{
    {"truncated", "announces its length, sends half of it and closes"},
    {"reset", "sends part of the body and drops the connection"},
    {"slow", "sends one byte per second"},
    {"html", "200 with an HTML error page"},
    {"empty", "200 with an empty body"},
    {"array", "[] for every action"},
    {"object", "{} for every action"},
    {"number", "a bare number for every action"},
    {"invalid-utf8", "bytes that are not UTF-8, declared as UTF-8"},
    {"bom", "a valid answer after a UTF-8 byte order mark"},
    {"deep", "lists nested 256 deep (the limit)"},
    {"too-deep", "lists nested 100000 deep"},
    {"huge-length", "announces a terabyte, sends two bytes"},
    {"endless", "a body that never ends"},
    {"gzip-bomb", "300 KB of gzip that unpacks to 300 MiB"},
    {"redirect-loop", "redirects to itself forever"},
    {"redirect-away", "redirects to another server"},
    {"file-location", "redirects to file:///etc/passwd"},
    {"styled", "every name is markup that fetches a picture"},
    {"catalogue-300k", "300,000 items in every list"},
    {"empty-records", "5,000,000 empty records in every answer (15 MB)"},
    {"garbage-stream", "streams are random bytes"},
    {"stream-stops", "streams stop after a fifth"},
    {"guide-laughs", "the guide declares entities that expand a billion times"},
    {"guide-external", "the guide reads /etc/passwd through an external entity"},
    {"guide-bad-times", "programmes with wrong and missing times beside one good one"},
    {"guide-huge-title", "a programme whose title is 2 MiB"},
    {"guide-unknown-channel", "programmes for a channel no stream names"},
    {"guide-cut", "a gzip guide cut off in the middle"},
    {"guide-endless", "a guide whose programmes never end"},
};

const std::string guideHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Joins the texts without escaping, which lets the entity kinds pass references such as "&a9;"
// through as XML.
std::string programme(const std::string& channel, const std::string& start, const std::string& stop,
                      const std::string& title) {
    return "<programme channel=\"" + channel + "\" start=\"" + start + "\" stop=\"" + stop +
           "\"><title>" + title + "</title></programme>\n";
}

// Half an hour long, starting at hour n modulo 24, padded to two digits: 25 runs from 01:00 to
// 01:30 with the title "Hostile 25". `n` must not be negative.
std::string goodProgramme(int n) {
    const std::string hour = (n % 24 < 10 ? "0" : "") + std::to_string(n % 24);
    return programme("ch0.demo", "20261216" + hour + "0000 +0000", "20261216" + hour + "3000 +0000",
                     "Hostile " + std::to_string(n));
}

// Lets long-running callbacks end when the server stops. A context without the flag counts as
// still running.
bool endlessOrStopping(const Context& context) {
    return context.stopping && context.stopping->load();
}

// The backslashes are kept by the raw string on purpose: the text is pasted into JSON strings,
// where a bare quote would end the string early.
std::string markup(const Context& context) {
    return R"(<img src=\")" + context.base + R"(/evil.png\" width=4000><b>Styled</b>)";
}

// A list whose records have every field the pages read, with `name` as each text.
std::string records(int count, const std::string& name) {
    std::string out = "[";
    out.reserve(size_t(count) * (220 + name.size() * 3));
    for (int i = 0; i < count; ++i) {
        // Ids count from 1, and one record has the fields of a category, a stream and a series
        // alike. `name` goes in raw, so it must already be escaped for JSON.
        const std::string id = std::to_string(i + 1);
        if (i)
            out += ',';
        out += R"({"category_id":"1","category_name":")" + name + R"(","stream_id":)" + id +
               R"(,"series_id":)" + id + R"(,"num":)" + id + R"(,"name":")" + name + " " + id +
               R"(","title":")" + name + R"(","stream_icon":"","container_extension":"mkv"})";
    }
    return out + "]";
}

std::string signIn(const std::string& name) {
    return R"({"user_info":{"auth":1,"status":"Active","username":")" + name +
           R"("},"server_info":{"url":"127.0.0.1"}})";
}

// A valid answer for the action, as the hostile kinds that still answer use it.
std::string validAnswer(const std::string& action, const std::string& name) {
    // An empty action is the sign-in request. Actions not named below, among them the "xmltv" that
    // answerGuide() passes, get a list of three records.
    if (action.empty())
        return signIn(name);
    if (action == "get_short_epg")
        return R"({"epg_listings":[{"title":")" + name +
               R"(","start":"2024-03-05 20:00:00","end":"2024-03-05 21:00:00"}]})";
    if (action == "get_series_info")
        return R"({"info":{"name":")" + name + R"("},"episodes":{")" + name +
               R"(":[{"id":"1","title":")" + name + R"(","episode_num":")" + name + R"("}]}})";
    if (action == "get_vod_info")
        return R"({"info":{"name":")" + name + R"("}})";
    return records(3, name);
}

// Packs "[", at least `spaces` blanks and "]", which unpacks to an empty JSON list. Blanks go in
// by whole MiB, so the count is rounded up, and one chunk is fed again and again, so the unpacked
// text is never in memory whole.
std::string gzip(size_t spaces) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string chunk(1 << 20, ' ');
    std::string out;
    std::string buffer(1 << 16, '\0');
    const auto pump = [&](const char* data, size_t size, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = uInt(size);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    pump("[", 1, Z_NO_FLUSH);
    for (size_t done = 0; done < spaces; done += chunk.size())
        pump(chunk.data(), chunk.size(), Z_NO_FLUSH);
    pump("]", 1, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

std::string gzipText(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Asked after deflateInit2, deflateBound allows for the gzip wrapper too, so a single Z_FINISH
    // call is enough; the unused tail is cut off afterwards.
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

// Requests may come on several threads: call_once has one of them build the body while the others
// wait, and the string then stays unchanged.
const std::string& bomb() {
    static std::once_flag once;
    static std::string made;
    std::call_once(once, [] { made = gzip(size_t(300) << 20); });
    return made;
}

const std::string& bigCatalogue() {
    static std::once_flag once;
    static std::string made;
    std::call_once(once, [] { made = records(300000, "Film sa dugim naslovom — ĐŽŠČĆ"); });
    return made;
}

// Small as bytes, huge once decoded: each "{}," is a record of its own.
const std::string& emptyRecords() {
    static std::once_flag once;
    static std::string made;
    std::call_once(once, [] {
        constexpr size_t count = 5'000'000;
        // Exact: two brackets, two bytes for the first record and three for each further one make
        // 3 * count + 1, here 15,000,001.
        made.reserve(count * 3 + 1);
        made = "[";
        for (size_t i = 0; i < count; ++i)
            made += i ? ",{}" : "{}";
        made += ']';
    });
    return made;
}

void json(httplib::Response& res, std::string body) {
    res.set_content(std::move(body), "application/json; charset=utf-8");
}

} // namespace

const std::vector<Kind>& kinds() {
    return all;
}

bool known(const std::string& kind) {
    for (const Kind& k : all)
        if (kind == k.name)
            return true;
    return false;
}

bool forGuide(const std::string& kind) {
    return kind.rfind("guide-", 0) == 0;
}

bool forStreams(const std::string& kind) {
    return kind == "garbage-stream" || kind == "stream-stops";
}

void answerApi(const std::string& kind, const std::string& action, httplib::Response& res,
               const Context& context) {
    const std::string valid = validAnswer(action, "Hostile");
    if (kind == "truncated") {
        // The padding is legal JSON whitespace. With a 600-byte answer the body is 4696 bytes and
        // half of it 2348, so the JSON itself still arrives complete; only the announced length
        // tells the client that something is missing.
        auto body = std::make_shared<std::string>(valid + std::string(4096, ' '));
        res.set_content_provider(body->size(), "application/json; charset=utf-8",
                                 [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const size_t half = body->size() / 2;
                                     if (offset >= half)
                                         return false; // the connection closes early
                                     return sink.write(body->data() + offset,
                                                       std::min(length, half - offset));
                                 });
    } else if (kind == "reset") {
        auto body = std::make_shared<std::string>(valid);
        res.set_chunked_content_provider(
            "application/json; charset=utf-8", [body](size_t offset, httplib::DataSink& sink) {
                if (offset > 0)
                    return false;
                // At least one byte goes out, so that `offset` moves past zero and the next call
                // refuses, which leaves the chunked body without its closing chunk.
                return sink.write(body->data(), std::max<size_t>(1, body->size() / 2));
            });
    } else if (kind == "slow") {
        auto body = std::make_shared<std::string>(valid);
        res.set_content_provider(body->size(), "application/json; charset=utf-8",
                                 [body, context](size_t offset, size_t, httplib::DataSink& sink) {
                                     // Ten short waits make up the second, so a stopping server is
                                     // held up for about 100 ms instead of a whole second.
                                     for (int i = 0; i < 10; ++i) {
                                         if (endlessOrStopping(context))
                                             return false;
                                         std::this_thread::sleep_for(
                                             std::chrono::milliseconds(100));
                                     }
                                     return sink.write(body->data() + offset, 1);
                                 });
    } else if (kind == "html") {
        res.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
    } else if (kind == "empty") {
        json(res, "");
    } else if (kind == "array") {
        json(res, "[]");
    } else if (kind == "object") {
        json(res, "{}");
    } else if (kind == "number") {
        json(res, "42");
    } else if (kind == "invalid-utf8") {
        // C3 opens a two-byte sequence, but 28 is "(" and cannot continue it; FF occurs nowhere in
        // UTF-8.
        json(res, "[{\"name\":\"\xC3\x28\xFF\"}]");
    } else if (kind == "bom") {
        json(res, "\xEF\xBB\xBF" + validAnswer(action, "BOM"));
    } else if (kind == "deep" || kind == "too-deep") {
        // The brackets balance, so depth is the only difficulty: 256 levels make 512 bytes, 100000
        // levels make 200000.
        const size_t levels = kind == "deep" ? 256 : 100000;
        json(res, std::string(levels, '[') + std::string(levels, ']'));
    } else if (kind == "huge-length") {
        // Two to the power of 40, which needs a 64-bit size_t. The two bytes are a complete JSON
        // list, and the next call, at offset 2, ends the body early.
        res.set_content_provider(size_t(1) << 40, "application/json; charset=utf-8",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     return offset == 0 && sink.write("[]", 2);
                                 });
    } else if (kind == "endless") {
        res.set_chunked_content_provider(
            "application/json; charset=utf-8", [context](size_t offset, httplib::DataSink& sink) {
                // Blanks after the opening bracket keep the JSON unfinished but free of errors, so
                // a parser has no reason to give up.
                static const std::string spaces(1 << 16, ' ');
                if (endlessOrStopping(context))
                    return false;
                return offset == 0 ? sink.write("[", 1) : sink.write(spaces.data(), spaces.size());
            });
    } else if (kind == "gzip-bomb") {
        json(res, bomb());
        // With this header an HTTP client that decodes gzip unpacks the body itself, before any
        // JSON is read.
        res.set_header("Content-Encoding", "gzip");
    } else if (kind == "redirect-loop") {
        res.set_redirect(context.base + "/player_api.php?loop=" + action);
    } else if (kind == "redirect-away") {
        res.set_redirect(context.elsewhere + "/player_api.php?action=" + action);
    } else if (kind == "file-location") {
        res.set_redirect("file:///etc/passwd");
    } else if (kind == "styled") {
        json(res, validAnswer(action, markup(context)));
    } else if (kind == "empty-records") {
        json(res, emptyRecords());
    } else if (kind == "catalogue-300k") {
        // Sign-in, categories, details and the short guide stay small, so a client gets as far as
        // the big lists: get_vod_categories has three records, get_vod_streams 300,000.
        if (action.empty() || action.find("categories") != std::string::npos ||
            action.find("info") != std::string::npos || action == "get_short_epg")
            json(res, validAnswer(action, "Kategorija"));
        else
            json(res, bigCatalogue());
    } else {
        json(res, valid);
    }
}

void answerGuide(const std::string& kind, httplib::Response& res, const Context& context) {
    // Other kinds spoil the guide as they do the API: "html" sends its error page here too. Those
    // that end in a valid answer give JSON, not XML.
    if (!forGuide(kind)) {
        answerApi(kind, "xmltv", res, context);
        return;
    }
    const char* xml = "application/xml; charset=utf-8";
    if (kind == "guide-laughs") {
        std::string body = guideHead + "<!DOCTYPE tv [\n<!ENTITY a0 \"ha\">\n";
        // Each entity is ten references to the one before: a1 holds "ha" 10 times, a2 100 times
        // and a9 10^9 times, which is 2,000,000,000 bytes from a body under a kilobyte.
        for (int i = 1; i < 10; ++i)
            body += "<!ENTITY a" + std::to_string(i) + " \"" + [i] {
                std::string ten;
                for (int k = 0; k < 10; ++k)
                    ten += "&a" + std::to_string(i - 1) + ";";
                return ten;
            }() + "\">\n";
        res.set_content(
            body + "]>\n<tv>" +
                programme("ch0.demo", "20261216200000 +0000", "20261216210000 +0000", "&a9;") +
                "</tv>\n",
            xml);
    } else if (kind == "guide-external") {
        // A parser that resolves external entities would put the file's contents into this title.
        res.set_content(
            guideHead + "<!DOCTYPE tv [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n<tv>" +
                programme("ch0.demo", "20261216200000 +0000", "20261216210000 +0000", "&secret;") +
                "</tv>\n",
            xml);
    } else if (kind == "guide-bad-times") {
        // In order: a start that is no date, month 13 with day 32, an offset of 25 hours, an end
        // before the start, and no times. The good programme comes last, so only a reader that
        // passes over the bad ones reaches it.
        res.set_content(guideHead + "<tv>" +
                            programme("ch0.demo", "yesterday", "20261216210000 +0000", "Words") +
                            programme("ch0.demo", "20261332200000 +0000", "20261216210000 +0000",
                                      "No such day") +
                            programme("ch0.demo", "20261216200000 +2500", "20261216210000 +0000",
                                      "Offset too far") +
                            programme("ch0.demo", "20261216210000 +0000", "20261216200000 +0000",
                                      "Ends before it starts") +
                            "<programme channel=\"ch0.demo\"><title>No times</title></programme>" +
                            goodProgramme(20) + "</tv>\n",
                        xml);
    } else if (kind == "guide-huge-title") {
        res.set_content(guideHead + "<tv>" +
                            programme("ch0.demo", "20261216200000 +0000", "20261216210000 +0000",
                                      std::string(size_t(2) << 20, 'T')) +
                            "</tv>\n",
                        xml);
    } else if (kind == "guide-unknown-channel") {
        res.set_content(guideHead + "<tv>" +
                            programme("nobody.example", "20261216200000 +0000",
                                      "20261216210000 +0000", "Nobody's") +
                            goodProgramme(21) + "</tv>\n",
                        xml);
    } else if (kind == "guide-cut") {
        std::string body = guideHead + "<tv>";
        for (int i = 0; i < 2000; ++i)
            body += goodProgramme(i);
        // Packed whole and then halved, so it begins as a proper gzip file but lacks the rest of
        // its data and the trailer. No Content-Encoding is set, which leaves the unpacking to the
        // guide's reader.
        const std::string packed = gzipText(body + "</tv>\n");
        res.set_content(packed.substr(0, packed.size() / 2), "application/gzip");
    } else if (kind == "guide-endless") {
        res.set_chunked_content_provider(xml, [context](size_t offset, httplib::DataSink& sink) {
            if (endlessOrStopping(context))
                return false;
            // The head goes out once, at offset 0. Later pieces repeat programmes 0 to 499 and the
            // closing tag never comes, so what has arrived is unfinished XML but not wrong.
            std::string piece = offset == 0 ? guideHead + "<tv>\n" : std::string();
            for (int i = 0; i < 500; ++i)
                piece += goodProgramme(i);
            return sink.write(piece.data(), piece.size());
        });
    }
}

void answerStream(const std::string& kind, const QByteArray& media, httplib::Response& res,
                  const Context&) {
    if (kind == "garbage-stream") {
        std::string noise(2 << 20, '\0');
        // A fixed seed gives the same noise for each request, so a failure can be repeated.
        std::mt19937 random(1);
        for (char& c : noise)
            c = char(random());
        res.set_content(std::move(noise), "video/mp2t");
        return;
    }
    // The callback below needs a copy of its own, since it runs after this function has returned
    // and `media` may be gone.
    auto bytes = std::make_shared<std::string>(media.toStdString());
    if (kind == "stream-stops") {
        res.set_content_provider(bytes->size(), "video/mp2t",
                                 [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // The full length is announced but only a fifth is sent:
                                     // 1,000,000 bytes stop at 200,000.
                                     const size_t fifth = bytes->size() / 5;
                                     if (offset >= fifth)
                                         return false;
                                     return sink.write(bytes->data() + offset,
                                                       std::min(length, fifth - offset));
                                 });
        return;
    }
    // Kinds that concern the API or the guide get the media whole and unchanged.
    res.set_content(*bytes, "video/mp2t");
}

} // namespace Hostile
