#include "services/settings/OpenURL.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <memory>

#include "engine/Browser.h"

bool OpenURL::IsWebAddress(const std::string& url) {
    // libcurl's parser: strict about schemes, hosts and stray characters, and the
    // same reading of an address as the game's own requests get.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool web = false;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string s = scheme;
        web = (s == "http" || s == "https") && host[0] != '\0';
    }
    curl_free(scheme);
    curl_free(host);
    return web;
}

bool OpenURL::OpenWebsite(const std::string& url) {
    if (!IsWebAddress(url)) {
        spdlog::warn("refused to open a link that is not a web address: \"{}\"", url);
        return false;
    }
    return engine::Browser::Current().Open(url);
}
