#include "scenario.h"

#include <algorithm>
#include <boost/json.hpp>

namespace json = boost::json;

namespace {

bool readInt(const json::value& v, int& out)
{
    if (v.is_int64())
        out = static_cast<int>(v.as_int64());
    else if (v.is_uint64())
        out = static_cast<int>(v.as_uint64());
    else if (v.is_double())
        out = static_cast<int>(v.as_double());
    else
        return false;
    return true;
}

bool readInts(const json::value& v, const std::vector<std::pair<const char*, int*>>& fields, const char* what,
              std::string& error)
{
    if (!v.is_object()) {
        error = std::string(what) + " must be an object";
        return false;
    }
    for (const auto& member : v.as_object()) {
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const auto& f) { return member.key() == f.first; });
        if (field == fields.end() || !readInt(member.value(), *field->second)) {
            error = std::string("unknown or malformed ") + what + " key " + std::string(member.key());
            return false;
        }
    }
    return true;
}

std::string text(const json::value& v)
{
    return v.is_string() ? std::string(v.as_string()) : std::string();
}

} // namespace

const std::vector<std::string>& Scenario::knownQuirks()
{
    static const std::vector<std::string> quirks{"bom",
                                                 "crlf",
                                                 "comma_in_quotes",
                                                 "extgrp",
                                                 "no_url",
                                                 "invalid_utf8",
                                                 "lowercase_header",
                                                 "no_header",
                                                 "blank_lines",
                                                 "tvg_name_only",
                                                 "non_http",
                                                 "relative",
                                                 "no_final_newline"};
    return quirks;
}

bool Scenario::parse(const std::string& source, Scenario& out, std::string& error)
{
    boost::system::error_code code;
    const json::value root = json::parse(source, code);
    if (code) {
        error = "the scenario is not JSON: " + code.message();
        return false;
    }
    if (!root.is_object()) {
        error = "the scenario must be a JSON object";
        return false;
    }
    for (const auto& member : root.as_object()) {
        const std::string key(member.key());
        const json::value& v = member.value();
        if (key == "seed" && (v.is_int64() || v.is_uint64())) {
            out.seed = v.is_int64() ? static_cast<std::uint64_t>(v.as_int64()) : v.as_uint64();
        } else if (key == "sub_path" && v.is_string()) {
            std::string path = text(v);
            while (!path.empty() && path.front() == '/')
                path.erase(path.begin());
            while (!path.empty() && path.back() == '/')
                path.pop_back();
            out.subPath = path;
        } else if (key == "accounts" && v.is_array()) {
            out.accounts.clear();
            for (const auto& a : v.as_array()) {
                auto account = Account::fromJson(a, error);
                if (!account)
                    return false;
                out.accounts.push_back(*account);
            }
        } else if (key == "sizes") {
            auto& s = out.sizes;
            if (!readInts(v,
                          {{"live", &s.live},
                           {"vod", &s.vod},
                           {"series", &s.series},
                           {"live_categories", &s.liveCategories},
                           {"vod_categories", &s.vodCategories},
                           {"series_categories", &s.seriesCategories}},
                          "sizes", error))
                return false;
        } else if (key == "media") {
            auto& m = out.media;
            if (!readInts(v,
                          {{"live_loop_s", &m.liveLoopSeconds},
                           {"film_s", &m.filmSeconds},
                           {"episode_s", &m.episodeSeconds},
                           {"width", &m.width},
                           {"height", &m.height}},
                          "media", error))
                return false;
        } else if (key == "recorded" && v.is_string()) {
            out.recordedDir = text(v);
        } else if (key == "recorded" && v.is_object()) {
            for (const auto& r : v.as_object()) {
                if (r.key() == "dir")
                    out.recordedDir = text(r.value());
                else if (r.key() == "signin")
                    out.recordedSignIn = text(r.value()) == "recorded";
                else {
                    error = "unknown recorded key " + std::string(r.key());
                    return false;
                }
            }
        } else if (key == "images") {
            if (!readInts(v, {{"variety", &out.imageVariety}}, "images", error))
                return false;
            if (out.imageVariety < 0) {
                error = "images.variety is 0 or more";
                return false;
            }
        } else if (key == "gzip" && v.is_bool()) {
            out.gzip = v.as_bool();
        } else if (key == "chunked" && v.is_bool()) {
            out.chunked = v.as_bool();
        } else if (key == "https" && v.is_bool()) {
            out.https = v.as_bool();
        } else if (key == "json_unicode" && v.is_string()) {
            out.unicodeEscaped = text(v) != "raw";
        } else if (key == "api_content_type" && v.is_string()) {
            out.apiContentType = text(v);
        } else if (key == "episodes_form" && v.is_string()) {
            out.episodesForm = text(v);
            if (out.episodesForm != "mixed" && out.episodesForm != "object" && out.episodesForm != "list" &&
                out.episodesForm != "nested") {
                error = "episodes_form is one of mixed, object, list, nested";
                return false;
            }
        } else if (key == "playlists" && v.is_array()) {
            for (const auto& p : v.as_array()) {
                if (!p.is_object()) {
                    error = "a playlist must be an object";
                    return false;
                }
                Playlist list;
                for (const auto& f : p.as_object()) {
                    if (f.key() == "path")
                        list.path = text(f.value());
                    else if (f.key() == "file")
                        list.file = text(f.value());
                    else if (f.key() == "channels" && readInt(f.value(), list.channels))
                        continue;
                    else if (f.key() == "quirks" && f.value().is_array()) {
                        for (const auto& q : f.value().as_array()) {
                            const std::string quirk = text(q);
                            const auto& known = knownQuirks();
                            if (std::find(known.begin(), known.end(), quirk) == known.end()) {
                                error = "unknown playlist quirk " + quirk;
                                return false;
                            }
                            list.quirks.push_back(quirk);
                        }
                    } else {
                        error = "unknown or malformed playlist key " + std::string(f.key());
                        return false;
                    }
                }
                if (list.path.empty() || list.path.front() != '/') {
                    error = "a playlist needs a path beginning with /";
                    return false;
                }
                out.playlists.push_back(list);
            }
        } else if (key == "static" && v.is_array()) {
            for (const auto& s : v.as_array()) {
                if (!s.is_object() || !s.as_object().contains("prefix") || !s.as_object().contains("dir")) {
                    error = "a static entry needs prefix and dir";
                    return false;
                }
                out.staticDirs.push_back({text(s.at("prefix")), text(s.at("dir"))});
            }
        } else if (key == "faults" && v.is_array()) {
            for (const auto& f : v.as_array()) {
                auto fault = Fault::fromJson(f, error);
                if (!fault)
                    return false;
                out.faults.push_back(*fault);
            }
        } else if (key == "timezone" && v.is_string()) {
            out.timezone = text(v);
        } else if (key == "required_headers" && v.is_array()) {
            for (const auto& rule : v.as_array()) {
                if (!rule.is_object() || !rule.as_object().contains("path") ||
                    !rule.as_object().contains("headers") || !rule.at("headers").is_object()) {
                    error = "a required_headers entry needs path and a headers object";
                    return false;
                }
                RequiredHeaders required;
                required.path = text(rule.at("path"));
                for (const auto& h : rule.at("headers").as_object())
                    required.headers.emplace_back(std::string(h.key()), text(h.value()));
                out.requiredHeaders.push_back(std::move(required));
            }
        } else if (key == "comment") {
            continue;
        } else {
            error = "unknown or malformed scenario key " + key;
            return false;
        }
    }
    return true;
}
