// Arbitrary bytes as a connection's input, through the request parser with
// the server's limits and on into the form decoder, the way the HTTP front
// reads requests one after another.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "server/http/Form.h"

namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(16 * 1024);
        parser.body_limit(64 * 1024);
        // Eager parsing lets one put call go on from the header into the body.
        parser.eager(true);
        boost::beast::error_code ec;
        std::size_t used = 0;
        while (!parser.is_done() && used < input.size()) {
            const std::size_t n =
                parser.put(boost::asio::buffer(input.data() + used, input.size() - used), ec);
            // The whole rest of the input was offered, so a call that takes nothing would take
            // nothing again and the loop would not end.
            if (ec || n == 0) break;
            used += n;
        }
        // After an error or a cut-off request there is no known place where a next one starts, so
        // the run ends normally.
        if (ec || !parser.is_done()) return 0;
        const auto& request = parser.get();
        if (request.body().size() > 64 * 1024) std::abort();
        const auto target = request.target();
        std::multimap<std::string, std::string> params;
        const std::size_t question = target.find('?');
        // For "/a?x=1" the mark is at 2, so the slice starts at 3 and holds 6 - 2 - 1 = 3
        // characters, "x=1".
        if (question != boost::beast::string_view::npos)
            Korvane::Cryptsum::Server::Form::Parse(
                std::string_view(target.data() + question + 1, target.size() - question - 1),
                params);
        Korvane::Cryptsum::Server::Form::Parse(request.body(), params);
        // A finished request used at least one byte, so the input shrinks on each pass.
        input.remove_prefix(used);
    }
    return 0;
}
