#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A finished answer for the writer: status, type, extra headers and a body shared rather than copied
// (a 300k listing is sent to many clients from one string).
struct Response
{
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
    // May be gzip-compressed when the client accepts it (API answers and playlists, never media).
    bool compressible = false;

    static Response text(int status, std::string contentType, std::string body)
    {
        Response r;
        r.status = status;
        r.contentType = std::move(contentType);
        r.body = std::make_shared<const std::string>(std::move(body));
        return r;
    }
    static Response json(std::string body, bool compressible = true)
    {
        Response r = text(200, "application/json", std::move(body));
        r.compressible = compressible;
        return r;
    }
    static Response shared(std::shared_ptr<const std::string> body, std::string contentType)
    {
        Response r;
        r.contentType = std::move(contentType);
        r.body = std::move(body);
        return r;
    }
};
