#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The generated catalogue: categories, channels, films, series with seasons and episodes, all made
// from the seed so any item can be built on its own (listings of 300k entries stay cheap). Items
// carry the shapes real panels vary in (ids as texts, ratings in several forms, nulls, separators).
class Catalog
{
public:
    enum class Kind
    {
        Live,
        Vod,
        Series
    };

    struct Category
    {
        std::string id;
        std::string name;
        int language = 0;
        int topic = 0;
    };
    struct Channel
    {
        std::int64_t id = 0;
        bool idAsText = false;
        int num = 0;
        std::string name;
        std::string streamType = "live";
        int category = 0;
        bool categoryNull = false;
        std::string epgId;
        int epgForm = 0; // 0 the id, 1 null, 2 empty text
        int archiveDays = 0;
        bool archiveDaysAsText = false;
        std::int64_t added = 0;
        int iconForm = 0; // 0 an address, 1 empty text, 2 null
        bool customSidNull = false;
        int topic = 0;
    };
    struct Film
    {
        std::int64_t id = 0;
        bool idAsText = false;
        int num = 0;
        std::string name;
        std::string title;
        int year = 0;
        int category = 0;
        int ratingForm = 0;
        double rating = 0;
        std::string extension;
        std::int64_t added = 0;
        int addedForm = 0; // 0 epoch text, 1 empty text, 2 no key (undated in the listing)
        int iconForm = 0;
        int language = 0;
        int genre = 0;
        std::string plot;
        std::string cast;
        std::string director;
    };
    struct Series
    {
        std::int64_t id = 0;
        int num = 0;
        std::string name;
        std::string title;
        int year = 0;
        int category = 0;
        int ratingForm = 0;
        double rating = 0;
        std::int64_t lastModified = 0;
        int modifiedForm = 0; // 0 epoch text, 1 empty text, 2 no key (undated in the listing)
        bool genreBlank = false;
        int backdropForm = 0; // 0 a list of one address, 1 [], 2 null, 3 empty text
        int language = 0;
        int genre = 0;
        std::string plot;
        std::string cast;
        std::string director;
    };
    struct Episode
    {
        std::int64_t id = 0;
        bool idAsText = true;
        int season = 0;
        int number = 0;
        bool numberAsText = true;
        std::string title;
        std::string extension;
        std::int64_t added = 0;
    };
    struct Season
    {
        int number = 0;
        std::vector<Episode> episodes;
    };

    struct Sizes
    {
        int live = 0, vod = 0, series = 0, liveCategories = 1, vodCategories = 1, seriesCategories = 1;
    };

    Catalog(std::uint64_t seed, Sizes sizes, std::string origin);

    const std::vector<Category>& categories(Kind kind) const;
    int count(Kind kind) const;

    Channel channel(int index) const;
    Film film(int index) const;
    Series series(int index) const;
    std::vector<Season> seasons(int seriesIndex) const;

    std::optional<int> channelIndex(std::int64_t streamId) const;
    std::optional<int> filmIndex(std::int64_t streamId) const;
    std::optional<int> seriesIndex(std::int64_t seriesId) const;
    // The series and the episode an episode id belongs to.
    std::optional<std::pair<int, Episode>> episode(std::int64_t episodeId) const;

    // Artwork addresses on this panel, e.g. origin + "/images/logo/1001.png".
    std::string imageUrl(std::string_view kind, std::int64_t id) const;
    // The name an artwork or a stream shows, or empty when the id is unknown.
    std::string nameFor(std::string_view kind, std::int64_t id) const;

    std::uint64_t seed() const { return m_seed; }
    const std::string& origin() const { return m_origin; }

private:
    Category makeCategory(Kind kind, int index) const;
    int categoryFor(Kind kind, int index, int count) const;
    std::string filmTitle(std::uint64_t stream, int index, int language) const;
    std::string people(std::uint64_t stream, int index, int howMany) const;
    std::string plot(std::uint64_t stream, int index) const;

    std::uint64_t m_seed;
    Sizes m_sizes;
    std::string m_origin;
    std::vector<Category> m_live;
    std::vector<Category> m_vod;
    std::vector<Category> m_series;
};
