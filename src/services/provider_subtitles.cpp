/*
 * Collects subtitle links from a JSON answer whose shape is not known beforehand. Texts are tested
 * as addresses, while lists and objects only put their children on a stack, each with the label it
 * would be listed under. Whichever visit reaches an address first decides its label, so the order
 * of pushing matters.
 */
#include "provider_subtitles.h"

#include "provider_record.h"

#include <QSet>

#include <array>
#include <string_view>
#include <vector>

namespace {

bool isSubtitleAddress(std::string_view text) {
    if (!text.starts_with("http"))
        return false;
    // Without a '?', find() gives npos and substr() keeps the whole text. A name ending in
    // ".SRT?x=1" is cut to ".SRT" and then matches as ".srt".
    const std::string_view path = text.substr(0, text.find('?'));
    if (path.size() < 4)
        return false;
    // Lower-casing only ASCII suffices: no other letter lower-cases into one of these.
    std::array<char, 4> tail{};
    for (size_t i = 0; i < 4; ++i) {
        const char c = path[path.size() - 4 + i];
        tail[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    const std::string_view ending(tail.data(), tail.size());
    return ending == ".srt" || ending == ".vtt" || ending == ".ass" || ending == ".ssa";
}

const boost::json::value* firstPresent(const boost::json::object& object,
                                       std::initializer_list<std::string_view> keys) {
    // The order of `keys` is the order of preference.
    for (auto key : keys)
        if (const auto* v = recordValue(object, key))
            return v;
    return nullptr;
}

} // namespace

QList<ProviderSubtitle> findProviderSubtitles(const boost::json::value& value) {
    QList<ProviderSubtitle> found;
    QSet<QString> seen;

    // Depth-first with an explicit stack, so no answer is nested deeply enough to overflow the
    // machine stack. Items are pushed in reverse so that they are visited in document order.
    struct Visit {
        // Points into the caller's `value`, so it stays good while the stack grows and
        // reallocates.
        const boost::json::value* node;
        QString label;
    };
    std::vector<Visit> stack{{&value, QStringLiteral("Provider subtitle")}};
    while (!stack.empty()) {
        Visit visit = std::move(stack.back());
        stack.pop_back();
        const boost::json::value& node = *visit.node;

        if (node.is_string()) {
            const auto& s = node.get_string();
            if (isSubtitleAddress(std::string_view(s.data(), s.size()))) {
                QString url = QString::fromUtf8(s.data(), qsizetype(s.size()));
                if (!seen.contains(url)) {
                    seen.insert(url);
                    found.append({std::move(url), std::move(visit.label)});
                }
            }
        } else if (node.is_array()) {
            const auto& items = node.get_array();
            // Items take the list's own label: two addresses in a list under "subs" are both
            // labelled "subs".
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                stack.push_back({&*it, visit.label});
        } else if (node.is_object()) {
            const auto& object = node.get_object();
            for (auto it = object.end(); it != object.begin();) {
                --it;
                stack.push_back({&it->value(),
                                 QString::fromUtf8(it->key().data(), qsizetype(it->key().size()))});
            }
            // The address candidate is visited before the entries, with its own label.
            if (const auto* candidate = firstPresent(object, {"url", "file", "src"})) {
                const auto* label = firstPresent(object, {"label", "language", "lang"});
                // Pushed last, so popped first: {"label": "English", "url": X} lists X as
                // "English", and the later visit under the key "url" finds X in `seen`.
                stack.push_back({candidate, label ? textForm(*label) : visit.label});
            }
        }
    }
    return found;
}
