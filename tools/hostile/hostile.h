#pragma once

#include <QByteArray>

#include <atomic>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// What a broken or hostile provider (or anyone on its plain-HTTP path) can send, for the fake
// provider of the tests and the demo provider's --hostile option.
namespace Hostile {

struct Kind {
    const char* name;
    const char* what;
};
// Every kind, in the order the demo provider lists them.
const std::vector<Kind>& kinds();
bool known(const std::string& kind);
// Kinds that change the programme guide (xmltv.php) alone.
bool forGuide(const std::string& kind);
// Kinds that change the streams rather than the API answers.
bool forStreams(const std::string& kind);

struct Context {
    std::string base;                            // this server, "http://127.0.0.1:<port>"
    std::string elsewhere;                       // a second server, for "redirect-away"
    const std::atomic<bool>* stopping = nullptr; // ends slow and endless bodies
};

// The answer of `kind` to an API request for `action` ("" is the sign-in).
void answerApi(const std::string& kind, const std::string& action, httplib::Response& res,
               const Context& context);
// The answer of `kind` to a request for the programme guide: a guide kind's own, or what the
// kind answers to any API request.
void answerGuide(const std::string& kind, httplib::Response& res, const Context& context);
// The answer of a stream kind for a stream whose real bytes are `media`.
void answerStream(const std::string& kind, const QByteArray& media, httplib::Response& res,
                  const Context& context);

} // namespace Hostile
