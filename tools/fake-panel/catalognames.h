#pragma once

#include <array>
#include <string_view>

// Word lists the generated catalogue is made of: languages with the prefixes panels put before names
// ("EN - ", "FR| ", "DE: "), topics, genres and title words in each language, brands, quality words
// (superscript forms too), people and programme titles. All names are invented.
namespace catalognames {

constexpr int topicCount = 7;
constexpr int genreCount = 6;

struct Language
{
    std::string_view code;
    std::string_view prefix;
    std::array<std::string_view, topicCount> topics;
    std::array<std::string_view, genreCount> genres;
    std::array<std::string_view, 5> titleStarts;
    std::array<std::string_view, 5> titleEnds;
};

extern const std::array<Language, 10> languages;
extern const std::array<std::string_view, 25> brands;
extern const std::array<std::string_view, 18> qualities;
extern const std::array<std::string_view, 20> firstNames;
extern const std::array<std::string_view, 20> lastNames;
extern const std::array<std::array<std::string_view, 6>, topicCount> programmes;
extern const std::array<std::string_view, 8> plotOpenings;
extern const std::array<std::string_view, 8> plotTurns;
extern const std::array<std::string_view, 6> episodeWords;

} // namespace catalognames
